#include "server/sharing/membership.h"

#include "server/sharing/copies.h"

namespace tavix::server {

void retire_key(Call& call, const std::string& account, std::string_view sealed_key)
{
    call.db.run("INSERT OR IGNORE INTO retired_keys VALUES (?, ?)", account, sealed_key);
    call.db.run("DELETE FROM retired_keys WHERE account = ?1 AND rowid NOT IN "
                "(SELECT rowid FROM retired_keys WHERE account = ?1 ORDER BY rowid DESC LIMIT ?2)",
                account, most_retired_keys);
}

void remove_person(Call& call, const Share& share, const Person& person)
{
    call.db.run("DELETE FROM people WHERE share = ? AND email = ?", share.id, person.email);
    call.signal(share.owner); // their devices list the share's people
    offer_room_made(call, person);
    // A listing that was never offered is nowhere on the person's devices, and anyone may make and take back one.
    const auto member = find_account(call, person.email);
    if (!member || (!person.has_joined() && person.wrapped.empty()))
        return;
    if (person.has_joined()) {
        take_back_copies(call, share, member->id);
        retire_key(call, member->id, person.key);
    }
    call.signal(member->id);
}

void stop_share(Call& call, const Share& share)
{
    for (const auto& person : people_of(call, share))
        remove_person(call, share, person);
    retire_key(call, share.owner, share.key);
    call.db.run("DELETE FROM shares WHERE id = ?", share.id);
    call.signal(share.owner);
}

void withdraw_from_shares(Call& call, const Account& account)
{
    // The owners of labels offered to it or subscribed to show its standing, which changes here.
    for (const auto& owner : call.db.all<std::string>(
             "SELECT DISTINCT owner FROM shares JOIN people ON people.share = shares.id WHERE people.email = ?",
             account.email))
        call.signal(owner);
    for (const auto& share : shares_open_to(call, account)) {
        if (share.owner == account.id)
            stop_share(call, share);
        else
            take_back_copies(call, share, account.id);
    }
    // An account made later for the address is offered them anew.
    call.db.run(
        "UPDATE people SET wrapped = '', key = '', rekey = 0, offer = lower(hex(randomblob(16))) WHERE email = ?",
        account.email);
}

void signal_share(Call& call, const Share& share)
{
    for (const auto& holder : holders_of(call, share))
        call.signal(holder);
}

} // namespace tavix::server
