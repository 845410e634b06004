#pragma once

#include "base/result.h"

#include <optional>
#include <string>
#include <string_view>

namespace tavix::desktop {

/// What stands in the way of the keyring, for the caller to word for the user: a failure's text, or its start before
/// ": " and the desktop's own detail.
namespace keyring_failures {
inline constexpr std::string_view locked = "the keyring is locked";
inline constexpr std::string_view unavailable = "the keyring isn't available";
inline constexpr std::string_view no_answer = "the keyring didn't answer";
inline constexpr std::string_view not_kept = "the keyring didn't keep the key";
} // namespace keyring_failures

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
