/*
 * Creates accounts and signs people in by email and password, and tells clients whether the server
 * sends mail. Both handlers take the same normalised email and verifier, and end in the shared
 * `sign_in`, which makes the session or answers with a ticket at the device limit. Where mail is
 * configured, signing up takes two calls: the first mails a code, the second brings it back in
 * "verify" and makes the account.
 */
#include "server/accounts/codes.h"
#include "server/accounts/mail.h"
#include "server/accounts/sessions.h"
#include "server/accounts/two_step.h"
#include "server/routes.h"

namespace tavix::server {

namespace {

Reply config(Call& call)
{
    return json::Object{{"mail", call.config.mail.has_value()}, {"turnstile", ""}};
}

Outcome<std::string> email_with_password(const Call& call)
{
    auto email = normal_email(call.text("email"));
    if (email.empty() || !is_verifier(call.text("key")))
        return refuse("Give your email and password.");
    return email;
}

/// Anyone may sign up any address, made up or not, and each would cost a mail and a code, or an account where no
/// mail is sent: the sign-ups of all together are few.
constexpr auto sign_ups = "sign-ups";

Outcome<void> check_sign_up_room(Call& call)
{
    // With a limit of 3, a count of 2 lets the third sign-up through, and a count of 3 refuses the
    // fourth.
    if (call.guesses.count(sign_ups, call.now, Guesses::Kept::Always) >= call.config.sign_ups)
        return refuse("Too many sign-ups just now: try again in a few minutes.", Status::TooOften);
    return {};
}

void count_sign_up(Call& call)
{
    call.guesses.add(sign_ups, call.now, Guesses::Kept::Always);
}

Reply send_sign_up_code(Call& call, const std::string& email)
{
    const CodeSlot slot{Purpose::SignUp, email};
    TRY(check_pause(call, slot, {}));
    TRY(check_sign_up_room(call));
    // A mail that fails returns here, before either count below, so it uses up neither the room
    // nor the pause.
    TRY(mail_sign_up_code(call, email, issue_sign_up_code(call, email)));
    count_sign_up(call);
    count_mail(call, slot, {});
    return json::Object{{"verify", true}};
}

Outcome<void> check_sign_up_code(Call& call, const std::string& email, std::string_view code)
{
    const CodeSlot slot{Purpose::SignUp, email};
    // Checked ahead of the guess, so that a try with no code to match isn't taken as a wrong one.
    if (!code_made(call, slot))
        return refuse("That code can't be used any more: send a new one.", Status::Forbidden);
    // Unlike a reset code's, asking for it proves nothing: anyone may sign up any address, again and again from a
    // new device, so every try takes its turn.
    return call.guess(
        {"sign-up " + email}, false, [&] { return redeem_code(call, slot, code).has_value(); },
        "That code isn't right: check the email Tavix sent.");
}

Reply sign_up(Call& call)
{
    const auto email = TRY(email_with_password(call));
    const KeyBundle keys(call.body["keys"]);
    if (!keys.is_whole())
        return refuse("Give the whole key.");
    // Comes before the mail branch, so that an address already taken is sent no code.
    if (find_account(call, email))
        return refuse("There's an account with that email: sign in.", Status::Conflict);

    if (call.config.mail) {
        const auto code = normal_code(call.text("verify"));
        if (code.empty())
            return send_sign_up_code(call, email);
        TRY(check_sign_up_code(call, email, code));
    } else {
        // With mail, the sign-up was counted when its code was sent; without, it is counted here,
        // once.
        TRY(check_sign_up_room(call));
        count_sign_up(call);
    }

    const auto id = crypto::random_uuid();
    call.db.run("INSERT INTO accounts (id, email, name, verifier_hash, kid, wrapped, rwrapped, recovery_hash) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                id, email, call.name("name"), hash_of(call.text("key")), keys.kid, keys.wrapped, keys.rwrapped,
                hash_of(keys.recovery));
    mail_notice(call, email, Notice::NewRecoveryCode);
    return sign_in(call, account_by_id(call, id), {{"made", true}});
}

Reply sign_in_with_password(Call& call)
{
    const auto email = TRY(email_with_password(call));
    const auto account = find_account(call, email);
    const auto sent = hash_of(call.text("key"));
    TRY(call.guess(
        {password_guesses(email)}, is_known_device(call, account),
        [&] { return account && crypto::equal_secrets(sent, account->verifier_hash); },
        "That email and password don't match."));

    if (!TRY(passes_two_step(call, account->id)))
        return json::Object{{"twostep", true}};
    return sign_in(call, *account);
}

} // namespace

Routes sign_in_routes()
{
    return {
        {"config", {config, Access::Anyone}},
        {"signup", {sign_up, Access::Anyone}},
        {"signin", {sign_in_with_password, Access::Anyone}},
    };
}

} // namespace tavix::server
