#include "server/accounts/codes.h"

#include "base/text.h"

namespace tavix::server {

namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds pause_between_mails = 1min;
constexpr std::chrono::milliseconds mail_window = 1h;
constexpr int most_mails_in_window = 5;

/// Keyed, because six digits could be found from a plain hash in a moment.
std::string keyed_hash(const Call& call, std::string_view code)
{
    return crypto::to_hex(crypto::hmac_sha256(call.server_key.bytes(), code));
}

std::string random_symbols(std::string_view alphabet, std::size_t count)
{
    const auto unbiased_below = 256 - 256 % alphabet.size();
    std::string symbols;
    while (symbols.size() < count) {
        if (const auto byte = static_cast<unsigned char>(crypto::random_bytes(1)[0]); byte < unbiased_below)
            symbols += alphabet[byte % alphabet.size()];
    }
    return symbols;
}

std::string new_reset_code()
{
    return random_symbols("23456789ABCDEFGHJKLMNPQRSTUVWXYZ", 12);
}

std::string grouped_reset_code(std::string_view code)
{
    return fmt::format("{}-{}-{}", code.substr(0, 4), code.substr(4, 4), code.substr(8));
}

} // namespace

void store_code(Call& call, CodeSlot slot, std::string_view code, std::chrono::minutes life, std::string_view payload)
{
    call.db.run("INSERT OR REPLACE INTO codes VALUES (?, ?, ?, ?, ?, ?)", std::to_underlying(slot.purpose),
                slot.subject, keyed_hash(call, code), payload, call.now, call.after(life));
}

std::optional<std::string> redeem_code(Call& call, CodeSlot slot, std::string_view code)
{
    auto payload = code_payload(call, slot, code);
    if (payload)
        call.db.run("DELETE FROM codes WHERE purpose = ? AND subject = ?", std::to_underlying(slot.purpose),
                    slot.subject);
    return payload;
}

bool is_slot_code(Call& call, CodeSlot slot, std::string_view code)
{
    return code_payload(call, slot, code).has_value();
}

std::optional<std::string> code_payload(Call& call, CodeSlot slot, std::string_view code)
{
    struct Stored {
        std::string hash;
        std::string payload;
    };
    const auto stored = call.db.one<Stored>("SELECT hash, payload FROM codes WHERE purpose = ? AND subject = ?",
                                            std::to_underlying(slot.purpose), slot.subject);
    if (!stored || !crypto::equal_secrets(stored->hash, keyed_hash(call, code)))
        return std::nullopt;
    return stored->payload;
}

std::optional<std::int64_t> code_made(Call& call, CodeSlot slot)
{
    return call.db.one<std::int64_t>("SELECT made FROM codes WHERE purpose = ? AND subject = ?",
                                     std::to_underlying(slot.purpose), slot.subject);
}

bool asked_for(Call& call, CodeSlot slot)
{
    const auto guesser = call.guesser();
    const auto asker = call.db.one<std::string>("SELECT payload FROM codes WHERE purpose = ? AND subject = ?",
                                                std::to_underlying(slot.purpose), slot.subject);
    return !guesser.empty() && asker && crypto::equal_secrets(*asker, guesser);
}

/// The codes of both purposes go to one mailbox.
std::string mails_to(CodeSlot slot)
{
    return fmt::format("mails {}", slot.subject);
}

Guesses::Kept kept_for(Mailbox mailbox)
{
    // The mails of addresses with an account are few (as many as the accounts, and the sign-ups that the server lets
    // begin) and kept whole, so that no flood of asks gets a person mailed more. The others go in the bounded table,
    // which lowers none of them: were the accounts' counts there too, enough asks at addresses without one would
    // hold every account's codes for an hour.
    return mailbox.stands ? Guesses::Kept::Always : Guesses::Kept::Bounded;
}

Outcome<void> check_pause(Call& call, CodeSlot slot, Mailbox mailbox)
{
    if (const auto made = code_made(call, slot); made && call.now - *made < pause_between_mails.count())
        return refuse("A code was sent a moment ago: wait a minute before asking for another.", Status::TooOften);
    if (!mailbox.is_known && call.guesses.count(mails_to(slot), call.now, kept_for(mailbox)) >= most_mails_in_window)
        return refuse("Several codes were sent to this address in the last hour: try again in an hour.",
                      Status::TooOften);
    return {};
}

void count_mail(Call& call, CodeSlot slot, Mailbox mailbox)
{
    call.guesses.add(mails_to(slot), call.now, kept_for(mailbox), mail_window.count());
}

std::string issue_sign_up_code(Call& call, std::string_view email)
{
    auto code = random_symbols("0123456789", 6);
    store_code(call, {Purpose::SignUp, email}, code, 10min, call.asker());
    return code;
}

std::string issue_reset_code(Call& call, std::string_view email, std::string_view asker)
{
    const auto code = new_reset_code();
    store_code(call, {Purpose::Reset, email}, code, 1h, asker);
    return grouped_reset_code(code);
}

std::string note_asked(Call& call, CodeSlot slot)
{
    // No code hashes to an empty text.
    call.db.run("INSERT OR REPLACE INTO codes VALUES (?, ?, '', ?, ?, ?)", std::to_underlying(slot.purpose),
                slot.subject, call.asker(), call.now, call.after(pause_between_mails));
    return grouped_reset_code(new_reset_code());
}

std::string reset_guesses(Call& call, std::string_view email)
{
    // Only the operator's codes name nobody who asked; what an address without an account keeps is no code.
    const auto by_operator = call.db.one<std::int64_t>(
        "SELECT made FROM codes WHERE purpose = ? AND subject = ? AND payload = '' AND hash != ''",
        std::to_underlying(Purpose::Reset), email);
    return by_operator ? fmt::format("reset {} from the operator at {}", email, *by_operator)
                       : fmt::format("reset {}", email);
}

std::string password_guesses(std::string_view email)
{
    return fmt::format("password {}", email);
}

std::string recovery_guesses(std::string_view email)
{
    return fmt::format("recovery {}", email);
}

std::string normal_code(std::string_view typed)
{
    auto code = text::ascii_upper(typed);
    std::erase_if(code, [](char symbol) { return !text::is_digit(symbol) && (symbol < 'A' || symbol > 'Z'); });
    return code;
}

} // namespace tavix::server
