#pragma once

#include "base/result.h"

#include <optional>
#include <string>
#include <string_view>

namespace tavix::desktop {

/// Protects bytes so that only the present user of this computer can read them again.
class Secrets {
public:
    virtual ~Secrets() = default;

    virtual Result<std::string> protect(std::string_view secret) = 0;

    /// The secret, or none for bytes that this user can never open (damaged, or someone else's).
    /// An error means "not now", as with a locked keyring: the bytes must be kept.
    virtual Result<std::optional<std::string>> unprotect(std::string_view bytes) = 0;
};

} // namespace tavix::desktop
