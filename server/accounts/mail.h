#pragma once

#include "server/call.h"

/// The server's e-mails, in the language that the request names. Each becomes a file in the mail folder.
namespace tavix::server {

enum class Notice {
    PasswordReset,       ///< With a reset code, which signed every device out.
    PasswordSetWithCode, ///< With a reset code on a signed-in device, whose other devices stay signed in.
    NewRecoveryCode,
    RecoveryCodeUsed,
};

Outcome<void> mail_sign_up_code(Call& call, std::string_view to, std::string_view code);
Outcome<void> mail_reset_code(Call& call, std::string_view to, std::string_view code);

/// Tells the owner of an account what was just done to it, if mail can be sent.
void mail_notice(Call& call, std::string_view to, Notice notice);

} // namespace tavix::server
