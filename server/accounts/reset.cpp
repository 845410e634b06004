// The ways to a new password for someone who has forgotten theirs.

#include "server/accounts/codes.h"
#include "server/accounts/key_asks.h"
#include "server/accounts/mail.h"
#include "server/accounts/sessions.h"
#include "server/routes.h"

namespace tavix::server {

namespace {

/// Answers alike whether or not the address has an account.
Reply send_reset_code(Call& call)
{
    const auto email = call.session.id.empty() ? normal_email(call.text("email")) : own_account(call).email;
    if (email.empty())
        return refuse("Give an email.");
    if (!call.config.mail)
        return refuse("Couldn't send the email: try again in a few minutes.", Status::Failed);
    TRY(check_pause(call, {Purpose::Reset, email}));
    const auto code = issue_reset_code(call, email);
    if (find_account(call, email))
        TRY(mail_reset_code(call, email, code));
    return {};
}

/// Sets the password that the body gives, if its reset code is this address's.
Outcome<Account> reset_password(Call& call, const std::string& email)
{
    const auto code = normal_code(call.text("code"));
    if (email.empty() || code.empty() || !is_verifier(call.text("key")))
        return refuse("Give the reset code and a new password.");
    const auto account = find_account(call, email);
    TRY(call.guess(
        "reset " + email, [&] { return account && redeem_code(call, {Purpose::Reset, email}, code); },
        "That reset code isn't right for this email, or it was used or ran out."));

    set_verifier(call, *account, call.text("key"));
    note_reset(call, account->id);
    mail_notice(call, email, Notice::PasswordReset);
    return *account;
}

/// The account key stays wrapped under the old password, until a device that holds it wraps it anew.
Reply reset(Call& call)
{
    return sign_in(call, TRY(reset_password(call, normal_email(call.text("email")))));
}

Reply reset_while_signed_in(Call& call)
{
    const auto account = TRY(reset_password(call, own_account(call).email));
    if (const KeyBundle keys(call.body["keys"]); !keys.wrapped.empty()) {
        TRY(check_key_id(account, keys.kid));
        store_wraps(call, account, keys);
    }
    return {};
}

/// First hands out the key under the recovery code; called again, takes it back under a new password and code.
Reply recover(Call& call)
{
    constexpr auto incomplete = "Give your email, the recovery code and a new password.";
    const auto email = normal_email(call.text("email"));
    if (email.empty() || call.text("proof").empty())
        return refuse(incomplete);
    const auto account = find_account(call, email);
    const auto proof = hash_of(call.text("proof"));
    TRY(call.guess(
        "recovery " + email, [&] { return account && crypto::equal_secrets(proof, account->recovery_hash); },
        "That recovery code isn't right for this email."));
    if (call.body["key"].is_null())
        return json::Object{{"kid", account->kid}, {"rwrapped", account->rwrapped}};

    const KeyBundle keys(call.body["keys"]);
    if (!is_verifier(call.text("key")) || !keys.is_whole())
        return refuse(incomplete);
    if (keys.kid != account->kid)
        return refuse("That isn't the account's key.");
    set_verifier(call, *account, call.text("key"));
    store_wraps(call, *account, keys);
    mail_notice(call, email, Notice::RecoveryCodeUsed);
    return sign_in(call, account_by_id(call, account->id));
}

} // namespace

Routes reset_routes()
{
    return {
        {"resetcode", {send_reset_code, Access::Either}},
        {"reset", {reset, Access::Anyone}},
        {"newpassword", {reset_while_signed_in}},
        {"recover", {recover, Access::Anyone}},
    };
}

} // namespace tavix::server
