// The ways to a new password for someone who has forgotten theirs.

#include "server/accounts/codes.h"
#include "server/accounts/key_asks.h"
#include "server/accounts/mail.h"
#include "server/accounts/sessions.h"
#include "server/accounts/two_step.h"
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
    const CodeSlot slot{Purpose::Reset, email};
    const auto account = find_account(call, email);
    const Mailbox mailbox{.stands = account.has_value(),
                          .is_known = !call.session.id.empty() || is_known_device(call, account)};
    TRY(check_pause(call, slot, mailbox));
    // An address without an account is held to the same pauses, but keeps nothing longer: strangers may name any. It
    // takes the same steps, its mail written and thrown away, so that neither the answer nor its time tells which it
    // is. The code goes to the mailbox of whoever asked from here: their try at it skips the turns of strangers' tries.
    const auto code = account ? issue_reset_code(call, email, call.asker()) : note_asked(call, slot);
    TRY(mail_reset_code(call, email, code, account ? Delivery::Send : Delivery::Rehearse));
    count_mail(call, slot, mailbox);
    return {};
}

/// A reset code used stays known this long, so that the same reset sent again finds itself done.
constexpr std::chrono::minutes used_reset_life{60};

/// The account that a reset is for, and whether this very reset was made already.
struct ResetAsk {
    Account account;
    bool is_made = false;
};

/// The account whose reset code the body gives, with a new password. The code stays until it is used. The same reset
/// sent again, after an answer that never came, finds its code used for the password that it sets: that is no wrong
/// try, and changes nothing more.
Outcome<ResetAsk> check_reset_code(Call& call, const std::string& email)
{
    const auto code = normal_code(call.text("code"));
    if (email.empty() || code.empty() || !is_verifier(call.text("key")))
        return refuse("Give the reset code and a new password.");
    const auto account = find_account(call, email);
    const CodeSlot slot{Purpose::Reset, email};
    const CodeSlot used{Purpose::UsedReset, email};
    // An address without an account is looked up as far, so that the answer's time tells nothing of which it is.
    const bool asked_for_code = asked_for(call, slot);
    const bool asked_for_used = asked_for(call, used);
    const bool is_known = is_known_device(call, account) || (account && (asked_for_code || asked_for_used));
    bool is_made = false;
    const auto is_right = [&] {
        const bool is_code = is_slot_code(call, slot, code);
        const bool is_used = is_slot_code(call, used, code);
        if (!account)
            return false;
        if (is_code)
            return true;
        is_made = is_used && crypto::equal_secrets(hash_of(call.text("key")), account->verifier_hash);
        return is_made;
    };
    TRY(call.guess({reset_guesses(call, email)}, is_known, is_right,
                   "That reset code isn't right for this email, or it was used or ran out."));
    return ResetAsk{*account, is_made};
}

/// Uses the reset code up for the new password.
void set_password(Call& call, const Account& account, Notice notice)
{
    const auto code = normal_code(call.text("code"));
    const auto asker = redeem_code(call, {Purpose::Reset, account.email}, code);
    store_code(call, {Purpose::UsedReset, account.email}, code, used_reset_life, asker.value_or(""));
    set_verifier(call, account, call.text("key"));
    mail_notice(call, account.email, notice);
}

/// A mailed code alone gets no further than the second step of two-step sign-in, which the mailbox does not
/// give. Whoever resets signs every device out, since one of them may have been stolen. The account key stays
/// wrapped under the old password until a device that holds it signs in again and wraps it anew.
Reply reset(Call& call)
{
    const auto [account, is_made] = TRY(check_reset_code(call, normal_email(call.text("email"))));
    if (!TRY(passes_two_step(call, account.id)))
        return json::Object{{"twostep", true}};
    // Made already, it signs out nobody who has signed in with the new password since.
    if (is_made)
        return sign_in(call, account);
    set_password(call, account, Notice::PasswordReset);
    sign_everyone_out(call, account.id);
    return sign_in(call, account);
}

/// A session is no second step: its token may have been stolen, and the mailbox with it. The other devices stay
/// signed in.
Reply reset_while_signed_in(Call& call)
{
    const auto [account, is_made] = TRY(check_reset_code(call, own_account(call).email));
    TRY(check_second_step(call, account));
    if (is_made)
        return {};
    set_password(call, account, Notice::PasswordSetWithCode);
    note_reset(call, account.id);
    if (const KeyBundle keys(call.body["keys"]); !keys.wrapped.empty()) {
        TRY(check_key_id(account, keys.kid));
        store_wraps(call, account, keys);
    }
    return {};
}

/// A recovery made stays known this long, so that the same recovery sent again finds itself done.
constexpr std::chrono::minutes used_recovery_life{60};

/// Whether the body's proof is of a recovery code that a recovery used for the password in `verifier_key`, while the
/// recovery code that it made is still the account's: the same recovery sent again, after an answer that never came.
/// It looks for that recovery at an address without an account too, which finds none in the same time.
bool is_recovery_made(Call& call, std::string_view email, const std::optional<Account>& account,
                      std::string_view verifier_key)
{
    const auto made = code_payload(call, {Purpose::UsedRecovery, email}, call.text("proof"));
    const auto verifier = call.text(verifier_key);
    return made && account && crypto::equal_secrets(*made, account->recovery_hash) && !verifier.empty() &&
           crypto::equal_secrets(hash_of(verifier), account->verifier_hash);
}

/// First hands out the key under the recovery code; called again, takes it back under a new password and code. The
/// first call sends the new password ahead in "newkey", so that a recovery sent again is handed the key under the
/// password it set, since the code it used opens nothing any more. Sent again, it stores the recovery code made
/// this time, which is the one shown, and signs nobody out who signed in with the new password since, nor mails.
Reply recover(Call& call)
{
    constexpr auto incomplete = "Give your email, the recovery code and a new password.";
    const auto email = normal_email(call.text("email"));
    if (email.empty() || call.text("proof").empty())
        return refuse(incomplete);
    const auto account = find_account(call, email);
    const bool is_opening = call.body["key"].is_null();
    bool is_made = false;
    TRY(check_recovery_code(call, email, account, [&](const std::optional<Account>& stored) {
        is_made = is_recovery_made(call, email, stored, is_opening ? "newkey" : "key");
        return is_made;
    }));
    if (is_opening && is_made)
        return json::Object{{"kid", account->kid}, {"wrapped", account->wrapped}};
    if (is_opening)
        return json::Object{{"kid", account->kid}, {"rwrapped", account->rwrapped}};

    const KeyBundle keys(call.body["keys"]);
    if (!is_verifier(call.text("key")) || !keys.is_whole())
        return refuse(incomplete);
    if (keys.kid != account->kid)
        return refuse("That isn't the account's key.");
    set_verifier(call, *account, call.text("key"));
    store_wraps(call, *account, keys);
    store_code(call, {Purpose::UsedRecovery, email}, call.text("proof"), used_recovery_life, hash_of(keys.recovery));
    if (!is_made) {
        mail_notice(call, email, Notice::RecoveryCodeUsed);
        sign_everyone_out(call, account->id);
    }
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
