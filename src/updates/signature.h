#pragma once

#include "base/result.h"

#include <string_view>

namespace tavix::updates {

/// Checks that `package` was signed with minisign by the owner of `public_key`. The key and the
/// signature are each the base64 text of the whole file that minisign writes for them.
Result<void> verify_signature(std::string_view package, std::string_view signature, std::string_view public_key);

} // namespace tavix::updates
