/*
 * Keeps one sealed secret per account in the two_step table and checks the six-digit codes made
 * from it and the clock. A client calls set_up, which stores a new secret and shows it in base32,
 * then turn_on, which wants a first code. After that has_two_step is true and the check functions
 * ask for a code. Codes are tested by take_code inside call.guess, under one name per account, so
 * wrong tries count together.
 */
#include "server/accounts/two_step.h"

#include "base/base64.h"
#include "server/accounts/accounts.h"
#include "server/accounts/codes.h"
#include "server/accounts/sessions.h"
#include "server/routes.h"

namespace tavix::server {

namespace {

constexpr std::int64_t step_ms = 30'000;
constexpr std::size_t secret_bytes = 20;
constexpr auto already_on = "Two-step sign-in is on already.";

std::string base32(std::string_view bytes)
{
    std::string text;
    std::uint32_t bits = 0;
    int count = 0;
    for (const char byte : bytes) {
        bits = bits << 8 | static_cast<unsigned char>(byte);
        // Each five bits make a letter, and the rest wait in the low end of `bits`: 0x48 gives
        // 01001, the letter J, and leaves 000 for the next byte.
        for (count += 8; count >= 5; count -= 5)
            text += "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567"[bits >> (count - 5) & 31];
    }
    return text; // twenty bytes leave no bits over
}

std::string code_at(std::string_view secret, std::int64_t step)
{
    std::string counter;
    for (int shift = 56; shift >= 0; shift -= 8)
        counter += static_cast<char>(step >> shift);
    const auto digest = crypto::hmac_sha1(secret, counter);
    std::uint32_t number = 0;
    // The low four bits of the last byte say where to read: a digest ending in 0x5A is read at
    // bytes 10 to 13. The largest offset, 15, still fits the 20 bytes.
    for (const char byte : digest.substr(digest.back() & 0x0F, 4))
        number = number << 8 | static_cast<unsigned char>(byte);
    return fmt::format("{:06}", (number & 0x7FFF'FFFF) % 1'000'000);
}

/// Allows for a clock that is one step off either way.
bool take_code(Call& call, const std::string& account, std::string_view code)
{
    struct Row {
        std::string secret;
        std::int64_t last_step;
    };
    const auto row = call.db.one<Row>("SELECT secret, last_step FROM two_step WHERE account = ?", account);
    const auto secret = row ? call.server_key.open(base64::decode(row->secret).value_or("")) : std::nullopt;
    if (!secret)
        return false;
    const auto current = call.now / step_ms;
    // Starts after the last step used, so that no code works twice. At step 100 with last_step 100
    // only 101 is tried; with last_step 90, it is 99, 100 and 101.
    for (auto step = std::max(current - 1, row->last_step + 1); step <= current + 1; ++step) {
        if (crypto::equal_secrets(code_at(*secret, step), code))
            return call.db.run("UPDATE two_step SET last_step = ? WHERE account = ?", step, account) == 1;
    }
    return false;
}

Reply set_up(Call& call)
{
    const auto account = TRY(confirm_password(call));
    if (has_two_step(call, account.id))
        return refuse(already_on, Status::Conflict);
    const auto secret = crypto::random_bytes(secret_bytes);
    // Replaces a secret that was set up but not turned on; columns not named here take the table's
    // defaults.
    call.db.run("INSERT OR REPLACE INTO two_step (account, secret) VALUES (?, ?)", account.id,
                base64::encode(call.server_key.seal(secret)));
    return json::Object{{"secret", base32(secret)}, {"issuer", "Tavix"}};
}

Reply turn_on(Call& call)
{
    const auto& account = call.session.account;
    if (has_two_step(call, account))
        return refuse(already_on, Status::Conflict);
    // Finds out whether set_up has run, as no row means no secret. The row is active before the
    // code is checked, but a wrong code refuses the call, and a refusal keeps no changes.
    if (call.db.run("UPDATE two_step SET active = 1 WHERE account = ?", account) == 0)
        return refuse("Start again: Turn on, then your password.");
    TRY(call.guess(
        {"two-step " + account}, true, [&] { return take_code(call, account, normal_code(call.text("code"))); },
        "That code isn't right: type the one your app shows now."));
    return {};
}

/// The password alone does not turn it off: the second step that it guards must come too.
Reply turn_off(Call& call)
{
    const auto account = TRY(confirm_password(call));
    TRY(check_second_step(call, account));
    call.db.run("DELETE FROM two_step WHERE account = ?", account.id);
    return {};
}

} // namespace

bool has_two_step(Call& call, const std::string& account)
{
    return call.db.number("SELECT active FROM two_step WHERE account = ?", account) != 0;
}

Outcome<void> check_two_step(Call& call, const std::string& account, std::string_view code)
{
    return call.guess(
        {"two-step " + account}, is_known_device(call, account), [&] { return take_code(call, account, code); },
        "That code isn't right, or it was used already: type the one your app shows now.");
}

Outcome<bool> passes_two_step(Call& call, const std::string& account)
{
    if (!has_two_step(call, account))
        return true;
    const auto code = normal_code(call.text("twostep"));
    // Returns before check_two_step, so a request without a code does not count as a wrong try.
    if (code.empty())
        return false;
    TRY(check_two_step(call, account, code));
    return true;
}

Outcome<void> check_second_step(Call& call, const Account& account)
{
    if (!has_two_step(call, account.id))
        return {};
    if (!call.text("proof").empty())
        return check_recovery_code(call, account.email, account);
    // Reached only without a recovery proof, which takes precedence over a code sent beside it.
    const auto code = normal_code(call.text("twostep"));
    if (code.empty())
        return refuse("Type the code your authenticator app shows, or your recovery code.", Status::Forbidden);
    return check_two_step(call, account.id, code);
}

Routes two_step_routes()
{
    return {{"twostep/setup", {set_up}}, {"twostep/on", {turn_on}}, {"twostep/off", {turn_off}}};
}

} // namespace tavix::server
