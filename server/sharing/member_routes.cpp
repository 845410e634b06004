// What an account does with the shares of others.

#include "server/routes.h"
#include "server/sharing/copies.h"
#include "server/sharing/membership.h"
#include "server/sharing/share_views.h"

namespace tavix::server {

namespace {

constexpr auto not_shared = "That label isn't shared any more.";

Outcome<Person> own_place(Call& call)
{
    const auto place = find_person(call, call.text("id"), own_account(call).email);
    if (!place)
        return refuse(not_shared, Status::NotFound);
    return *place;
}

Reply set_key_pair(Call& call)
{
    if (call.text("pub").empty() || call.text("priv").empty())
        return refuse("Give the key pair.");
    if (call.db.run("UPDATE accounts SET public_key = ?, private_key = ? WHERE id = ? AND public_key = ''",
                    call.text("pub"), call.text("priv"), call.session.account) == 0)
        return refuse("This account has a key pair already.", Status::Conflict);
    // Those who listed this address can wrap their labels' keys to it now, and their devices do at their next sync.
    for (const auto& owner :
         call.db.all<std::string>("SELECT DISTINCT owner FROM shares JOIN people ON people.share = shares.id "
                                  "WHERE people.email = ? AND people.wrapped = '' AND NOT shares.public",
                                  own_account(call).email))
        call.signal(owner);
    return {};
}

/// Without a key, hands over the one that the owner wrapped. With it, subscribes.
Reply join(Call& call)
{
    const auto account = own_account(call);
    const auto share = find_share(call, call.text("id"));
    if (!share || share->owner != call.text("owner"))
        return refuse(not_shared, Status::NotFound);
    if (share->owner == account.id)
        return refuse("That's your own label.");

    const auto place = find_person(call, share->id, account.email);
    const bool has_key = !call.text("key").empty();
    if (!place && !share->is_public)
        return refuse("That label is shared with other people only: ask its owner to add your email.",
                      Status::Forbidden);
    if (!has_key && place && !place->wrapped.empty())
        return json::Object{{"wrapped", place->wrapped}};
    if (!has_key && !share->is_public)
        return refuse("Its owner's Tavix hasn't sent you its key yet: it does when it next opens.", Status::Conflict);
    if (!has_key || !crypto::equal_secrets(call.text("kid"), share->kid))
        return refuse("That link is out of date (its label has a new one): ask its owner for the link again.",
                      Status::Forbidden);

    call.db.run(
        "INSERT INTO people (share, email, key) VALUES (?1, ?2, ?3) ON CONFLICT DO UPDATE SET key = ?3, rekey = 0",
        share->id, account.email, call.text("key"));
    if (!place || !place->has_joined())
        hand_out_copies(call, *share, account.id);
    if (place)
        offer_room_made(call, *place);
    call.signal(account.id);
    // The owner's devices show who has subscribed, and otherwise have nothing to fetch that would tell them.
    call.signal(share->owner);
    return share_list(call);
}

/// Stores the member's own copy of the key that a re-key brought.
Reply take_new_key(Call& call)
{
    const auto place = TRY(own_place(call));
    if (call.text("key").empty())
        return refuse("Give the key.");
    if (place.rekey) { // else another of their devices was first
        retire_key(call, call.session.account, place.key);
        call.db.run("UPDATE people SET key = ?, rekey = 0 WHERE share = ? AND email = ?", call.text("key"), place.share,
                    place.email);
        call.signal(call.session.account);
        call.signals_sender = true;
    }
    return {};
}

Reply leave(Call& call)
{
    const auto place = TRY(own_place(call));
    remove_person(call, find_share(call, place.share).value(), place);
    return share_list(call);
}

Reply set_alerts(Call& call)
{
    const auto place = TRY(own_place(call));
    call.db.run("UPDATE people SET alerts = ? WHERE share = ? AND email = ?", call.flag("on"), place.share,
                place.email);
    call.signal(call.session.account);
    return share_list(call);
}

} // namespace

Routes member_routes()
{
    return {
        {"share/keypair", {set_key_pair}}, {"share/join", {join}},         {"share/key", {take_new_key}},
        {"share/leave", {leave}},          {"share/alerts", {set_alerts}},
    };
}

} // namespace tavix::server
