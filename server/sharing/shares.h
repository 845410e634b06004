#pragma once

#include "server/accounts/accounts.h"
#include "server/items/stored_item.h"

namespace tavix::server {

/// Anyone who knows an address may offer it labels, from as many accounts as they like, and each offer waits in that
/// person's list of shares until they subscribe or decline. So many wait at most, which keeps the list one that the
/// person can read and answer, and so many are made in an hour, however often a label is offered again, since each
/// is announced on their devices. A label offered beyond that waits with its owner, whose devices offer it later.
inline constexpr std::int64_t most_offers_waiting = 100;
inline constexpr int most_offers_an_hour = 20;

/// A label whose items other accounts may subscribe to.
struct Share {
    std::string id, owner;
    std::int64_t label;
    bool is_public;
    std::string mode; ///< "view", "edit" or "add".
    std::string key, kid, link, name, color;
    std::string feed_hash, feed_key, feed_link;
    /// Someone was taken off it, who may still hold its key, and its owner's devices are yet to give it a new one.
    bool rekey_due;

    bool lets_members_edit() const { return mode != "view"; }
    bool lets_members_add() const { return mode == "add"; }

    /// Whether this account's item is live and in the share: the owner's by its label, a member's by "Share".
    bool holds(std::string_view account, const StoredItem& item) const;

    json::Object meta() const { return {{"Name", name}, {"Color", color}}; }
};

/// Someone whom a share is offered to, or who has joined it.
struct Person {
    std::string share, email, wrapped, key;
    bool rekey, alerts;
    std::string offer; ///< Tells the offer to them from another, since the key that it wraps changes with each re-key.

    bool has_joined() const { return !key.empty(); }
};

std::optional<Share> find_share(Call& call, std::string_view id);
std::vector<Share> shares_owned_by(Call& call, const Account& account);

/// The shares that the account owns or has joined.
std::vector<Share> shares_open_to(Call& call, const Account& account);

std::optional<Person> find_person(Call& call, std::string_view share, std::string_view email);
std::vector<Person> people_of(Call& call, const Share& share);

/// Why a person who has not subscribed may not be offered a share's key now.
enum class NoOffer {
    None,
    UntilTheyAnswer, ///< Too many offers wait for them.
    ForAnHour,       ///< Too many were made to them lately.
};

NoOffer offer_held(Call& call, const Person& person);

/// Tells the owners of labels held for the person, once their answer to the offer as it was (`person`) made room for
/// one, so that their devices offer it.
void offer_room_made(Call& call, const Person& person);

/// Notes the share's key handed to a person who has not subscribed, which their devices announce.
void count_offer(Call& call, const Person& person);

/// The account's places in other people's shares: those offered to it or subscribed to, not listings alone.
std::vector<Person> places_of(Call& call, const Account& account);

/// The accounts that hold the share's items: the owner and those who have joined.
std::vector<std::string> holders_of(Call& call, const Share& share);

} // namespace tavix::server
