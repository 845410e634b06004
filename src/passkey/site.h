#pragma once

#include "base/build_settings.h"

#include <string>
#include <string_view>

namespace tavix::passkey {

/// The site that passkeys of a sync server belong to: its host, or the web domain when the host lies under that.
/// Empty when the address has no host. The pages' `passkeySite` follows the same rule.
std::string site_of(std::string_view server, std::string_view web_domain = build_settings::web_domain);

} // namespace tavix::passkey
