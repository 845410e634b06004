// What the owner of a label does with its share.

#include "server/routes.h"
#include "server/sharing/membership.h"
#include "server/sharing/share_views.h"

#include <algorithm>
#include <set>

namespace tavix::server {

namespace {

constexpr auto malformed = "That isn't a share.";

// Anyone who knows an address may offer it labels, and what each offer holds goes into that person's list of shares:
// the key wrapped to their public key (some 170 characters) and the label's sealed name and colour. Each is held to
// what the program makes, with room to spare, so that offers cannot make someone's list huge.
constexpr std::size_t longest_wrap = 1024;
constexpr std::size_t longest_sealed_name = 4096; ///< A name of some 3,000 letters of English, or 1,000 of Chinese.
constexpr std::size_t longest_color = 64;

Outcome<Share> own_share(Call& call)
{
    const auto share = find_share(call, call.text("id"));
    if (!share || share->owner != call.session.account)
        return refuse("That label isn't shared.", Status::NotFound);
    return *share;
}

Outcome<Person> listed_person(Call& call, const Share& share)
{
    const auto person = find_person(call, share.id, normal_email(call.text("email")));
    if (!person)
        return refuse("That person isn't listed.", Status::NotFound);
    return *person;
}

/// The owner's device gives the share a new key once it hears that they are off, in this answer or, when that was
/// lost, in a later list, so that what they kept of the key opens nothing new.
void take_off(Call& call, const Share& share, const Person& person)
{
    remove_person(call, share, person);
    call.db.run("UPDATE shares SET rekey_due = 1 WHERE id = ?", share.id);
}

/// Stores what the body has sealed: the owner's copy of the key, the link and the label's name.
Outcome<void> store_seals(Call& call, const Share& share)
{
    const auto& meta = call.body["meta"];
    if (call.text("key").empty() || call.text("kid").empty() || call.text("link").empty() ||
        !meta["Name"].as_string() || meta["Name"].text().size() > longest_sealed_name ||
        meta["Color"].text().size() > longest_color)
        return refuse(malformed);
    call.db.run("UPDATE shares SET key = ?, kid = ?, link = ?, name = ?, color = ? WHERE id = ?", call.text("key"),
                call.text("kid"), call.text("link"), meta["Name"].text(), meta["Color"].text(), share.id);
    signal_share(call, share);
    return {};
}

void set_wrap(Call& call, const Person& person, std::string_view wrapped)
{
    call.db.run("UPDATE people SET wrapped = ? WHERE share = ? AND email = ?", wrapped, person.share, person.email);
}

/// Hands a person the share key under their public key.
void store_wrap(Call& call, const Person& person, std::string_view wrapped)
{
    count_offer(call, person);
    set_wrap(call, person, wrapped);
    if (const auto account = find_account(call, person.email))
        call.signal(account->id);
    call.signal(call.session.account); // the owner's other devices show the person as offered it now
}

Outcome<void> check_change(Call& call, const Share& share, std::int64_t label)
{
    if (share.owner != call.session.account)
        return refuse(malformed, Status::Forbidden);
    if (share.label != label)
        return refuse("That share is another label's.", Status::Conflict);
    if (share.kid != call.text("kid")) // only a re-key may change the key, since it alone tells the members
        return refuse("This device's key doesn't open that share: unlock sync first.", Status::Conflict);
    return {};
}

Reply share_label(Call& call)
{
    const auto id = call.text("id");
    const auto mode = call.text("mode");
    const auto label = call.body["label"].as_int().value_or(-1);
    if (!is_id(id) || label < 0 || (mode != "view" && mode != "edit" && mode != "add"))
        return refuse(malformed);
    if (label == 0 && mode != "view")
        return refuse("Default is shared to view only");

    const bool is_public = call.flag("public");
    if (const auto existing = find_share(call, id)) {
        TRY(check_change(call, *existing, label));
        const bool closes = existing->is_public && !is_public;
        for (const auto& person : people_of(call, *existing)) {
            if (closes && person.has_joined())
                take_off(call, *existing, person);
        }
        // Its key was in a link that anyone could have seen, whether or not they subscribed.
        call.db.run("UPDATE shares SET public = ?, mode = ?, rekey_due = rekey_due OR ? WHERE id = ?", is_public, mode,
                    closes, id);
    } else if (call.db.run("INSERT OR IGNORE INTO shares (id, owner, label, public, mode, key, kid, link, name, color) "
                           "VALUES (?, ?, ?, ?, ?, '', '', '', '', '')",
                           id, call.session.account, label, is_public, mode) == 0) {
        return refuse("That label is shared already.", Status::Conflict);
    }
    TRY(store_seals(call, TRY(own_share(call))));
    return share_list(call);
}

Reply rekey(Call& call)
{
    const auto share = TRY(own_share(call));
    const auto* wraps = call.body["wrapped"].as_array();
    if (!wraps || share.kid == call.text("kid"))
        return refuse("That isn't a new key.");
    if (std::ranges::any_of(*wraps,
                            [](const json::Value& wrap) { return wrap["wrapped"].text().size() > longest_wrap; }))
        return refuse(malformed);
    TRY(store_seals(call, share));
    retire_key(call, share.owner, share.key);
    call.db.run("UPDATE shares SET rekey_due = 0 WHERE id = ?", share.id);

    // An offer that waits for the person's answer stays in their list under the new key, however many they were
    // offered lately: the bounds keep new offers waiting, and never take back one made. It is the same offer, which
    // their devices have announced: it counts for nothing more, and they fetch its new key when they subscribe. Others
    // held wait with the owner, whose devices offer them the new key later.
    std::set<std::string, std::less<>> offered;
    for (const auto& person : people_of(call, share)) {
        if (!person.has_joined() && !person.wrapped.empty())
            offered.insert(person.email);
    }
    call.db.run("UPDATE people SET wrapped = '', rekey = (key != '') WHERE share = ?", share.id);
    for (const auto& wrap : *wraps) {
        const auto person = find_person(call, share.id, normal_email(wrap["email"].text()));
        if (person && offered.contains(person->email))
            set_wrap(call, *person, wrap["wrapped"].text());
        else if (person && offer_held(call, *person) == NoOffer::None)
            store_wrap(call, *person, wrap["wrapped"].text());
    }
    if (call.text("ics").empty())
        call.db.run("UPDATE shares SET feed_hash = '', feed_key = '', feed_link = '' WHERE id = ?", share.id);
    else
        call.db.run("UPDATE shares SET feed_key = ? WHERE id = ?", call.text("ics"), share.id);
    return share_list(call);
}

Reply set_feed(Call& call)
{
    const auto share = TRY(own_share(call));
    const auto feed = call.text("ics");
    if (feed.empty() != call.text("wrapped").empty() || feed.empty() != call.text("link").empty())
        return refuse("That isn't a calendar address.");
    call.db.run("UPDATE shares SET feed_hash = ?, feed_key = ?, feed_link = ? WHERE id = ?",
                feed.empty() ? "" : hash_of(feed), call.text("wrapped"), call.text("link"), share.id);
    return share_list(call);
}

Reply add_person(Call& call)
{
    const auto share = TRY(own_share(call));
    const auto email = normal_email(call.text("email"));
    if (email.empty())
        return refuse("Give an email.");
    if (email == own_account(call).email)
        return refuse("That's your own email.");
    if (call.db.run("INSERT OR IGNORE INTO people (share, email, offer) VALUES (?, ?, ?)", share.id, email,
                    random_id()) > 0)
        call.signal(share.owner); // the owner's other devices list them
    return share_list(call);
}

Reply wrap(Call& call)
{
    const auto share = TRY(own_share(call));
    if (call.text("wrapped").empty() || call.text("wrapped").size() > longest_wrap)
        return refuse("Give the email and the wrapped key.");
    // The owner's open devices all hear of a new key pair at once. The first wrap stands, so that the person is
    // offered the label once.
    const auto person = TRY(listed_person(call, share));
    if (!person.wrapped.empty())
        return {};
    if (const auto held = offer_held(call, person); held != NoOffer::None) {
        return refuse(held == NoOffer::UntilTheyAnswer
                          ? "Too many labels wait for their answer: it's offered to them once they subscribe to or "
                            "decline some (their Settings, Labels)."
                          : "Many labels were offered to them in the last hour: your Tavix offers this one after that.",
                      Status::Conflict);
    }
    store_wrap(call, person, call.text("wrapped"));
    return {};
}

Reply remove(Call& call)
{
    const auto share = TRY(own_share(call));
    take_off(call, share, TRY(listed_person(call, share)));
    return share_list(call);
}

Reply stop(Call& call)
{
    stop_share(call, TRY(own_share(call)));
    return share_list(call);
}

} // namespace

Routes owner_routes()
{
    return {
        {"share/list", {share_list}}, {"share/share", {share_label}}, {"share/rekey", {rekey}},
        {"share/ics", {set_feed}},    {"share/person", {add_person}}, {"share/wrap", {wrap}},
        {"share/remove", {remove}},   {"share/stop", {stop}},
    };
}

} // namespace tavix::server
