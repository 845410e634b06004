#pragma once

#include "server/call.h"

/// The server's e-mails, in the language that the request names. Each becomes a file in the mail folder.
namespace tavix::server {

enum class Notice { PasswordReset, NewRecoveryCode, RecoveryCodeUsed };

Outcome<void> mail_sign_up_code(Call& call, std::string_view to, std::string_view code);
Outcome<void> mail_reset_code(Call& call, std::string_view to, std::string_view code);

/// Tells the owner of an account what was just done to it, if mail can be sent.
void mail_notice(Call& call, std::string_view to, Notice notice);

} // namespace tavix::server
