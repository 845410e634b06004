#include "server/accounts/sessions.h"
#include "server/accounts/two_step.h"
#include "server/routes.h"
#include "server/sharing/membership.h"

namespace tavix::server {

namespace {

Reply profile(Call& call)
{
    if (const auto& name = call.body["name"]; !name.is_null()) {
        if (!name.as_string())
            return refuse("A name is text.");
        call.db.run("UPDATE accounts SET name = ? WHERE id = ?", call.name("name"), call.session.account);
        call.signal(call.session.account);
    }
    const auto account = own_account(call);
    return json::Object{{"name", account.name}, {"twostep", has_two_step(call, account.id)}, {"devices", most_devices}};
}

/// With two-step sign-in on, the password alone deletes nothing: the second step, or the recovery code in its
/// place, must come with it.
Reply delete_account(Call& call)
{
    const auto account = TRY(confirm_password(call));
    TRY(check_second_step(call, account));
    withdraw_from_shares(call, account);
    call.db.run("DELETE FROM people WHERE email = ?", account.email);
    call.db.run("DELETE FROM codes WHERE subject IN (?, ?)", account.email, account.id);
    note_deleted_account(call, account.id);
    call.db.run("DELETE FROM accounts WHERE id = ?", account.id);
    call.signal(account.id);
    return {};
}

} // namespace

Routes profile_routes()
{
    return {{"profile", {profile}}, {"delete", {delete_account}}};
}

} // namespace tavix::server
