#pragma once

#include "base/result.h"
#include "desktop/secrets.h"

#include <optional>
#include <string>
#include <string_view>

namespace tavix::store {

/// The form in which a secret stands in a data file: "dpapi:" and the protected bytes in base64. The empty
/// secret stays empty.
Result<std::string> protect_secret(desktop::Secrets& secrets, std::string_view secret);

/// The secret, or none when it can never be opened here. A text without the prefix is the secret itself.
/// An error means that it cannot be opened just now.
Result<std::optional<std::string>> unprotect_secret(desktop::Secrets& secrets, std::string_view stored);

} // namespace tavix::store
