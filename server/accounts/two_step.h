#pragma once

#include "server/call.h"

/// Two-step sign-in with an authenticator app: TOTP (RFC 6238) with SHA-1, six digits and 30 seconds.
namespace tavix::server {

bool has_two_step(Call& call, const std::string& account);

/// Accepts each code once.
Outcome<void> check_two_step(Call& call, const std::string& account, std::string_view code);

/// Whether the sender passed the second step that the account may ask for: true without two-step sign-in or
/// with the right code in the body's "twostep", false when the body has no code.
Outcome<bool> passes_two_step(Call& call, const std::string& account);

} // namespace tavix::server
