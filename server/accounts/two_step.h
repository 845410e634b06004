#pragma once

#include "server/accounts/accounts.h"

/// Two-step sign-in with an authenticator app: TOTP (RFC 6238) with SHA-1, six digits and 30 seconds.
namespace tavix::server {

bool has_two_step(Call& call, const std::string& account);

/// Accepts each code once.
Outcome<void> check_two_step(Call& call, const std::string& account, std::string_view code);

/// With two-step sign-in on, checks the second step that must come with a change to what guards the account: the
/// code of the app in the body's "twostep", or the proof of the recovery code in its place.
Outcome<void> check_second_step(Call& call, const Account& account);

/// Whether the sender passed the second step that the account may ask for: true without two-step sign-in or
/// with the right code in the body's "twostep", false when the body has no code.
Outcome<bool> passes_two_step(Call& call, const std::string& account);

} // namespace tavix::server
