#include "server/sharing/share_views.h"

#include "server/sharing/shares.h"

#include <algorithm>

namespace tavix::server {

namespace {

/// A retired key goes out as the share of a label that no account has: it opens texts, seals none and is never shown.
constexpr std::uint64_t no_label = std::uint64_t{1} << 52;

void add_unless_empty(json::Object& record, std::string_view key, const std::string& text)
{
    if (!text.empty())
        record[key] = text;
}

std::string owner_name(Call& call, const Share& share)
{
    const auto owner = account_by_id(call, share.owner);
    return owner.name.empty() ? owner.email : owner.name;
}

json::Object person_record(Call& call, const Person& person)
{
    const auto account = find_account(call, person.email);
    // Anyone may list any address: the name of its account is the person's to give, by subscribing.
    json::Object record{
        {"email", person.email},
        {"name", account && person.has_joined() ? account->name : ""},
        {"joined", person.has_joined()},
        {"user", account.has_value()},
    };
    add_unless_empty(record, "pub", account ? account->public_key : "");
    add_unless_empty(record, "wrapped", person.wrapped);
    // The owner's devices offer it once the person has room for it.
    if (account && !account->public_key.empty() && person.wrapped.empty()) {
        if (const auto held = offer_held(call, person); held != NoOffer::None)
            record["held"] = held == NoOffer::UntilTheyAnswer ? "answers" : "hour";
    }
    return record;
}

json::Object share_record(Call& call, const Share& share)
{
    json::Array people;
    for (const auto& person : people_of(call, share))
        people.emplace_back(person_record(call, person));
    json::Object record{
        {"id", share.id},   {"label", share.label}, {"public", share.is_public}, {"mode", share.mode},
        {"key", share.key}, {"link", share.link},   {"meta", share.meta()},      {"people", std::move(people)},
    };
    add_unless_empty(record, "icsLink", share.feed_link);
    if (share.rekey_due)
        record["rekey"] = true;
    return record;
}

json::Object subscription_record(Call& call, const Person& place)
{
    const auto share = find_share(call, place.share).value();
    json::Object record{
        {"share", share.id},    {"owner", share.owner},   {"ownerName", owner_name(call, share)},
        {"mode", share.mode},   {"meta", share.meta()},   {"joined", place.has_joined()},
        {"rekey", place.rekey}, {"alerts", place.alerts},
    };
    add_unless_empty(record, "wrapped", place.wrapped);
    add_unless_empty(record, "key", place.key);
    add_unless_empty(record, "offer", place.offer);
    return record;
}

json::Object received_key(Call& call, const Person& place)
{
    const auto share = find_share(call, place.share).value();
    json::Object record{{"Id", share.id},
                        {"Key", place.key},
                        {"Mode", share.mode},
                        {"Owner", owner_name(call, share)},
                        {"Alerts", place.alerts}};
    if (!place.rekey) // else the name is sealed with a key that they do not have yet
        record["Meta"] = share.meta();
    return record;
}

} // namespace

Reply share_list(Call& call)
{
    const auto account = own_account(call);
    json::Array shares;
    for (const auto& share : shares_owned_by(call, account))
        shares.emplace_back(share_record(call, share));
    json::Array subscriptions;
    for (const auto& place : places_of(call, account)) {
        if (place.has_joined() || !place.wrapped.empty())
            subscriptions.emplace_back(subscription_record(call, place));
    }

    json::Object list{{"shares", std::move(shares)}, {"subs", std::move(subscriptions)}};
    if (!account.private_key.empty())
        list["me"] = json::Object{{"priv", account.private_key}};
    return list;
}

json::Array share_keys(Call& call, const Account& account)
{
    json::Array keys;
    for (const auto& share : shares_owned_by(call, account)) {
        keys.emplace_back(json::Object{{"Id", share.id},
                                       {"Key", share.key},
                                       {"Mode", share.mode},
                                       {"Label", share.label},
                                       {"Meta", share.meta()}});
    }
    for (const auto& place : places_of(call, account)) {
        if (place.has_joined())
            keys.emplace_back(received_key(call, place));
    }
    for (const auto& key : call.db.all<std::string>("SELECT key FROM retired_keys WHERE account = ?", account.id))
        keys.emplace_back(json::Object{{"Id", "retired"}, {"Key", key}, {"Mode", "view"}, {"Label", no_label}});
    return keys;
}

std::int64_t waiting_keys(Call& call, const Account& account)
{
    const auto offered = call.db.number(
        "SELECT count(*) FROM people WHERE email = ? AND wrapped != '' AND (key = '' OR rekey)", account.email);
    // People listed before they had a key pair get the share key from the owner's devices once they have one, and
    // those offered too many once they have room: each counts only from then, so that the count grows when the owner's
    // devices have someone to offer it to, which they hear of by that.
    const auto listed = call.db.all<Person>(
        "SELECT people.* FROM people JOIN shares ON people.share = shares.id JOIN accounts USING (email) "
        "WHERE shares.owner = ? AND NOT shares.public AND people.wrapped = '' AND public_key != ''",
        account.id);
    const auto to_wrap =
        std::ranges::count_if(listed, [&](const Person& person) { return offer_held(call, person) == NoOffer::None; });
    return offered + to_wrap;
}

} // namespace tavix::server
