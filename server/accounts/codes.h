#pragma once

#include "server/call.h"

/// Secrets that work once and for a short time. A new one replaces the last of its purpose and subject.
namespace tavix::server {

/// Stored by number.
enum class Purpose { SignUp, Reset, Ticket, PasskeyCreation, PasskeySignIn, UsedReset, UsedRecovery };

struct CodeSlot {
    Purpose purpose;
    std::string_view subject;
};

void store_code(Call& call, CodeSlot slot, std::string_view code, std::chrono::minutes life,
                std::string_view payload = "");

/// Uses the code up and gives what was stored with it; nothing when it is not the slot's code.
std::optional<std::string> redeem_code(Call& call, CodeSlot slot, std::string_view code);

/// Whether the code is the slot's, leaving it to be used.
bool is_slot_code(Call& call, CodeSlot slot, std::string_view code);

/// What was stored with the slot's code, leaving it; nothing when it is not the slot's code.
std::optional<std::string> code_payload(Call& call, CodeSlot slot, std::string_view code);

/// When the slot's code was made, while it still works.
std::optional<std::int64_t> code_made(Call& call, CodeSlot slot);

/// Whether the sender is the one who asked for the slot's code (Call::asker).
bool asked_for(Call& call, CodeSlot slot);

/// The address that a code is asked for, as far as the pace of its mails goes.
struct Mailbox {
    bool stands = true;    ///< It has an account, or is sent a code for one; else only answered as though it were.
    bool is_known = false; ///< The sender is a device that the address's account has let in.
};

/// Refuses to mail one address a second code within a minute, or more than a few within an hour unless a device
/// of its account asks: anyone may ask for a code for any address, and whoever reads that mailbox would get them
/// all.
Outcome<void> check_pause(Call& call, CodeSlot slot, Mailbox mailbox);

/// Counts a code mailed to the address, or an ask answered as though one had been.
void count_mail(Call& call, CodeSlot slot, Mailbox mailbox);

/// Six digits, for the sender to type.
std::string issue_sign_up_code(Call& call, std::string_view email);

/// Three groups of four symbols, for `asker` to type (Call::asker), or anyone when that is empty.
std::string issue_reset_code(Call& call, std::string_view email, std::string_view asker);

/// Keeps the address from asking again within the pause, as a code does, without a code that anyone could use. Gives
/// a text shaped as a reset code, which nothing stores, for the mail that is written and thrown away in its place.
std::string note_asked(Call& call, CodeSlot slot);

/// The subject under which wrong reset codes for the address are counted. A code that the operator handed out has
/// counts of its own from its start: strangers cannot make one, and the operator's command runs beside the server,
/// whose counts it cannot reach.
std::string reset_guesses(Call& call, std::string_view email);

/// The subject under which wrong passwords for the address are counted.
std::string password_guesses(std::string_view email);

/// The subject under which wrong recovery codes for the address are counted.
std::string recovery_guesses(std::string_view email);

/// A typed code without its blanks and hyphens, in capitals.
std::string normal_code(std::string_view typed);

} // namespace tavix::server
