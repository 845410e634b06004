#pragma once

#include "server/call.h"

/// Two-step sign-in with an authenticator app: TOTP (RFC 6238) with SHA-1, six digits and 30 seconds.
namespace tavix::server {

bool has_two_step(Call& call, const std::string& account);

/// Accepts each code once.
Outcome<void> check_two_step(Call& call, const std::string& account, std::string_view code);

} // namespace tavix::server
