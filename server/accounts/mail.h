#pragma once

#include "server/call.h"

#include <filesystem>
#include <optional>

/// The server's e-mails, in the language that the request names. Each becomes a file in the mail folder.
namespace tavix::server {

enum class Notice {
    PasswordReset,       ///< With a reset code, which signed every device out.
    PasswordSetWithCode, ///< With a reset code on a signed-in device, whose other devices stay signed in.
    NewRecoveryCode,
    RecoveryCodeUsed,
};

/// Whether a mail goes, or is only written, to be thrown away later: what the server answers an address without an
/// account takes the same steps, and so the same time, as its answer to one with it. Its file is written under a
/// hidden name, which no program that sends the folder's mail takes, and removed later with the others, since
/// removing it at once would make that answer the slower one.
enum class Delivery { Send, Rehearse };

/// Removes the files of the mails that were only written, a few at a time: a flood of asks at made-up addresses leaves
/// tens of thousands of them a minute, and removing them all at once kept every request waiting meanwhile.
class RehearsalSweep {
public:
    explicit RehearsalSweep(files::Path folder)
        : m_folder(std::move(folder))
    {}

    /// Looks at up to `most` files of the folder, going on from where the last call stopped, or from its start once a
    /// sweep is over, and removes those of mails that were only written. Gives whether the sweep goes on.
    bool step(std::size_t most);

private:
    files::Path m_folder;
    std::optional<std::filesystem::directory_iterator> m_next; ///< Where the sweep under way goes on.
};

Outcome<void> mail_sign_up_code(Call& call, std::string_view to, std::string_view code);
Outcome<void> mail_reset_code(Call& call, std::string_view to, std::string_view code,
                              Delivery delivery = Delivery::Send);

/// Tells the owner of an account what was just done to it, if mail can be sent.
void mail_notice(Call& call, std::string_view to, Notice notice);

} // namespace tavix::server
