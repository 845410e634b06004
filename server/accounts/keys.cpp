// The account key, which the server holds only in wrapped forms, and the password that wraps it.

#include "server/accounts/accounts.h"
#include "server/accounts/mail.h"
#include "server/items/item_table.h"
#include "server/routes.h"
#include "server/sharing/membership.h"

namespace tavix::server {

namespace {

/// Whatever was sealed with the old key can no longer be opened, and goes. The items and documents stay
/// until the sender's next sync replaces them; the items it leaves out are taken away for that alone, and come back
/// from the person's other devices that still hold them.
Outcome<void> replace_key(Call& call, const Account& account, const KeyBundle& keys)
{
    if (!keys.is_whole())
        return refuse("Give the whole key.");
    if (keys.kid == account.kid)
        return refuse("That isn't a new key.");
    withdraw_from_shares(call, account);
    call.db.run("UPDATE accounts SET kid = ?, public_key = '', private_key = '' WHERE id = ?", keys.kid, account.id);
    call.db.run("UPDATE passkeys SET kid = '', wrapped = '' WHERE account = ?", account.id);
    call.db.run("DELETE FROM retired_keys WHERE account = ?", account.id);
    call.db.run("DELETE FROM key_asks WHERE account = ?", account.id);
    note_old_key(call, account.id);
    call.signal(account.id);
    return {};
}

Reply key(Call& call)
{
    const auto account = TRY(confirm_password(call));
    const KeyBundle keys(call.body["keys"]);
    const bool replacing = call.flag("replace");

    // A whole bundle without "replace" is only an offer, for an account that has no key.
    if (keys.is_whole() && !replacing)
        return json::Object{{"keys", account.keys()}, {"made", false}};
    if (keys.wrapped.empty() && !keys.has_recovery())
        return refuse("Give your password and the key.");

    TRY(replacing ? replace_key(call, account, keys) : check_key_id(account, keys.kid));
    store_wraps(call, account, keys);
    if (keys.has_recovery())
        mail_notice(call, account.email, Notice::NewRecoveryCode);
    return json::Object{{"keys", own_account(call).keys()}, {"made", replacing}};
}

Reply change_password(Call& call)
{
    if (call.text("old").empty() || !is_verifier(call.text("key")))
        return refuse("Give your password and the new one.");
    // The same change sent again, after an answer that never came, finds the new password set already: it is done.
    auto [confirmed, is_set_already] = confirm_either_password(call, "old", "key");
    const auto account = TRY(std::move(confirmed));
    if (is_set_already)
        return {};
    const KeyBundle keys(call.body);
    if (keys.wrapped.empty())
        return refuse(
            "Update Tavix and unlock sync on this device first: the new password must lock the account's key.");
    TRY(check_key_id(account, keys.kid));
    set_verifier(call, account, call.text("key"));
    store_wraps(call, account, keys);
    return {};
}

} // namespace

Routes key_routes()
{
    return {{"key", {key}}, {"password", {change_password}}};
}

} // namespace tavix::server
