#include "server/accounts/mail.h"

#include "base/base64.h"
#include "base/clock.h"
#include "base/text.h"
#include "labels/translate.h"

#include <cctz/time_zone.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

namespace tavix::server {

namespace {

using labels::tr;
using labels::trf;

/// The server answers one request at a time, so each may set the process's language.
void speak_language_of(const Call& call)
{
    labels::set_current_language(language_from_code(call.text("lang")).value_or(Language::English));
}

/// A header's text as every mail reader takes it: as it is when it is plain ASCII, else as words of
/// UTF-8 in base64, each of whole characters and at most 75 long, on lines of their own.
std::string header_text(std::string_view text)
{
    const auto printable = [](char byte) { return byte >= ' ' && byte <= '~'; };
    if (std::ranges::all_of(text, printable))
        return std::string(text);
    constexpr std::size_t bytes_per_word = 45; // 60 characters of base64
    const auto continues_character = [&](std::size_t at) {
        return (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
    };
    std::vector<std::string> words;
    while (!text.empty()) {
        auto size = std::min(text.size(), bytes_per_word);
        while (size < text.size() && size > 1 && continues_character(size))
            --size;
        words.push_back(fmt::format("=?UTF-8?B?{}?=", base64::encode(text.substr(0, size))));
        text.remove_prefix(size);
    }
    return text::join(words, "\n ");
}

/// Whether the text is one or more atoms joined by single full stops, each of letters, digits, the marks that
/// an address may hold unquoted, or UTF-8 beyond ASCII.
bool is_dot_atom(std::string_view text)
{
    constexpr std::string_view marks = "!#$%&'*+-/=?^_`{|}~";
    const auto is_atom_byte = [&](char byte) {
        const auto code = static_cast<unsigned char>(byte);
        return std::isalnum(code) || code >= 0x80 || marks.find(byte) != std::string_view::npos;
    };
    return std::ranges::all_of(text::split(text, '.'), [&](std::string_view atom) {
        return !atom.empty() && std::ranges::all_of(atom, is_atom_byte);
    });
}

/// The address as the one mailbox that a header's reader takes it for. Commas, colons, brackets and the like in it
/// would make a list, a group or a comment of it, and so mail other addresses: a local part that holds them is
/// quoted. A domain cannot be, and one that holds them is no place that mail can go to.
std::optional<std::string> mailbox_of(std::string_view address)
{
    const auto at = address.rfind('@');
    if (at == std::string_view::npos || !is_dot_atom(address.substr(at + 1)))
        return std::nullopt;
    const auto local = address.substr(0, at);
    if (is_dot_atom(local))
        return std::string(address);
    std::string quoted = "\"";
    for (const char byte : local) {
        if (static_cast<unsigned char>(byte) < ' ' || byte == '\x7f')
            return std::nullopt;
        if (byte == '"' || byte == '\\')
            quoted += '\\';
        quoted += byte;
    }
    return fmt::format("{}\"{}", quoted, address.substr(at));
}

/// When a mail was written, as its Date header says it (RFC 5322) and every mail reader shows it on its own clock:
/// "Wed, 03 Mar 2027 13:02:03 +0000". The names are the standard's own, whatever the language.
std::string mail_date(std::int64_t unix_milliseconds)
{
    constexpr std::array<std::string_view, 7> weekdays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    constexpr std::array<std::string_view, 12> months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const auto time = cctz::convert(from_unix_ms(unix_milliseconds), cctz::utc_time_zone());
    const auto weekday = (static_cast<int>(cctz::get_weekday(cctz::civil_day(time))) + 1) % 7; // from Sunday
    return fmt::format("{}, {:02} {} {} {:02}:{:02}:{:02} +0000", weekdays.at(weekday), time.day(),
                       months.at(time.month() - 1), time.year(), time.hour(), time.minute(), time.second());
}

Outcome<void> send(const Call& call, std::string_view to, std::string_view subject, std::string_view text,
                   Delivery delivery = Delivery::Send)
{
    const auto mailbox = mailbox_of(to);
    if (!mailbox)
        return refuse("Give an email.");
    const auto message = fmt::format("Date: {}\nTo: {}\nSubject: {}\nMIME-Version: 1.0\nContent-Type: text/plain; "
                                     "charset=utf-8\nContent-Transfer-Encoding: 8bit\n\n{}\n",
                                     mail_date(call.now), *mailbox, header_text(subject), text);
    const auto name = fmt::format("{}{}-{}.eml", delivery == Delivery::Rehearse ? "." : "", call.now, random_id());
    const auto written = files::replace(call.config.mail.value() / name, message);
    if (written)
        return {};
    server_log.error("mail: {}", written.error().text);
    return refuse("Couldn't send the email: try again in a few minutes.", Status::Failed);
}

struct Wording {
    std::string subject;
    std::string text;
};

/// The notice in the current language, telling when what it tells of was done: a time in UTC.
Wording wording_of(Notice notice, std::string_view time)
{
    constexpr std::string_view zone = "UTC";
    switch (notice) {
    case Notice::PasswordReset:
        return {
            std::string(tr("Your Tavix password was reset")),
            trf("Your Tavix password was reset {0} ({1} time) with a reset code, and every device was signed out: sign "
                "them in again with the new password. Sync stays locked on the device that was reset until another "
                "one that had it unlocked signs in again, or approves it (Settings, Sync).\n\nNot you? Set a new "
                "password at once with Forgot your password?, which signs out whoever did it.",
                time, zone)};
    case Notice::PasswordSetWithCode:
        return {std::string(tr("Your Tavix password was reset")),
                trf("Your Tavix password was reset {0} ({1} time) with a reset code. Your other devices stay signed "
                    "in: one of them can approve the new device to unlock its sync (Settings, Sync).\n\nNot you? "
                    "Sign out the devices you don't know in Profile, Signed-in devices, and set a new password with "
                    "Forgot your password?.",
                    time, zone)};
    case Notice::NewRecoveryCode:
        return {
            std::string(tr("A new Tavix recovery code")),
            trf("A new recovery code was made for your Tavix account {0} ({1} time). Tavix doesn't keep it and can't "
                "send it: it's the one shown to you then. Keep it in your password manager with your Tavix "
                "password.\n\nDidn't save it? Make another in Profile, Recovery code (the one before stops working).",
                time, zone)};
    case Notice::RecoveryCodeUsed:
        return {
            std::string(tr("Your Tavix recovery code was used")),
            trf("Your Tavix recovery code set a new password {0} ({1} time), and every device was signed out: sign "
                "them in again with the new password. The code no longer works: a new one was made and shown "
                "then.\n\nNot "
                "you? Set a new password at once with Forgot your password?, which signs out whoever did it, and then "
                "make a new recovery code in Profile, Recovery code, so that the one they saw stops working.",
                time, zone)};
    }
    std::unreachable();
}

} // namespace

bool RehearsalSweep::step(std::size_t most)
{
    std::error_code unreadable;
    if (!m_next)
        m_next.emplace(m_folder, unreadable);
    auto& next = *m_next;
    for (std::size_t looked = 0; !unreadable && next != std::filesystem::directory_iterator() && looked < most;
         ++looked) {
        // A file written meanwhile is taken by this sweep or the next; one that stays is taken with the next.
        if (const auto name = next->path().filename().string(); name.starts_with('.') && name.ends_with(".eml"))
            (void)files::remove(next->path());
        next.increment(unreadable);
    }
    if (!unreadable && next != std::filesystem::directory_iterator())
        return true;
    m_next.reset();
    return false;
}

Outcome<void> mail_sign_up_code(Call& call, std::string_view to, std::string_view code)
{
    speak_language_of(call);
    return send(call, to, trf("Your Tavix code: {0}", code),
                trf("Type this code in Tavix to finish making your account: {0}\n\nIt works for 10 minutes. If you "
                    "didn't ask for it, someone typed your email by mistake: you can ignore this email.",
                    code));
}

Outcome<void> mail_reset_code(Call& call, std::string_view to, std::string_view code, Delivery delivery)
{
    speak_language_of(call);
    return send(call, to, trf("Your Tavix reset code: {0}", code),
                trf("To set a new password, type this code in Tavix's Forgot your password?: {0}\n\nIt works for an "
                    "hour. If you didn't ask for it, you can ignore this email: your password stays as it is.",
                    code),
                delivery);
}

void mail_notice(Call& call, std::string_view to, Notice notice)
{
    if (!call.config.mail)
        return;
    speak_language_of(call);
    const auto time = cctz::format("%Y-%m-%d %H:%M", from_unix_ms(call.now), cctz::utc_time_zone());
    const auto [subject, text] = wording_of(notice, time);
    (void)send(call, to, subject, text); // what it tells of is done, whether or not it goes
}

} // namespace tavix::server
