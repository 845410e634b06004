/*
 * Answers which shares, people and items belong together, and whether a person may be offered a
 * share's key now. A row of people is only listed while `wrapped` and `key` are both empty,
 * offered once `wrapped` is set, and joined once `key` is set; the queries tell these apart by
 * those two columns. Rows are read by position, so the columns of each table must stay in the
 * order of the members of Share and Person.
 */
#include "server/sharing/shares.h"

namespace tavix::server {

bool Share::holds(std::string_view account, const StoredItem& item) const
{
    if (!item.is_live())
        return false;
    if (account != owner)
        return item.received_from() == id;
    // An item without a label belongs to the share of label 0. One received from another share is
    // left out, even when its label matches.
    const auto& item_label = item.data.get("Label");
    return item.received_from().empty() && (item_label.is_null() ? label == 0 : item_label == label);
}

std::optional<Share> find_share(Call& call, std::string_view id)
{
    return call.db.one<Share>("SELECT * FROM shares WHERE id = ?", id);
}

std::vector<Share> shares_owned_by(Call& call, const Account& account)
{
    return call.db.all<Share>("SELECT * FROM shares WHERE owner = ? ORDER BY rowid", account.id);
}

std::vector<Share> shares_open_to(Call& call, const Account& account)
{
    return call.db.all<Share>(
        "SELECT * FROM shares WHERE owner = ? OR id IN (SELECT share FROM people WHERE email = ? AND key != '')",
        account.id, account.email);
}

std::optional<Person> find_person(Call& call, std::string_view share, std::string_view email)
{
    return call.db.one<Person>("SELECT * FROM people WHERE share = ? AND email = ?", share, email);
}

std::vector<Person> people_of(Call& call, const Share& share)
{
    return call.db.all<Person>("SELECT * FROM people WHERE share = ? ORDER BY rowid", share.id);
}

namespace {

constexpr std::chrono::milliseconds offer_window = std::chrono::hours(1);

std::string offers_to(const Person& person)
{
    return fmt::format("offers {}", person.email);
}

} // namespace

NoOffer offer_held(Call& call, const Person& person)
{
    if (person.has_joined())
        return NoOffer::None;
    // With 100 offers unanswered the next is held; with 99 it may go out. Offers from all owners
    // count together, since the query goes by address alone.
    if (call.db.number("SELECT count(*) FROM people WHERE email = ? AND wrapped != '' AND key = ''", person.email) >=
        most_offers_waiting)
        return NoOffer::UntilTheyAnswer;
    if (call.guesses.count(offers_to(person), call.now, Guesses::Kept::Always) >= most_offers_an_hour)
        return NoOffer::ForAnHour;
    return NoOffer::None;
}

// Call this after the answer is stored, with the person as read before it. Only the step from 100
// waiting offers to 99 signals the owners; a further answer, leaving 98, signals nobody.
void offer_room_made(Call& call, const Person& person)
{
    if (person.has_joined() || person.wrapped.empty() ||
        call.db.number("SELECT count(*) FROM people WHERE email = ? AND wrapped != '' AND key = ''", person.email) !=
            most_offers_waiting - 1)
        return;
    for (const auto& owner : call.db.all<std::string>(
             "SELECT DISTINCT owner FROM shares JOIN people ON people.share = shares.id "
             "WHERE people.email = ? AND people.wrapped = '' AND people.key = '' AND NOT shares.public",
             person.email))
        call.signal(owner);
}

void count_offer(Call& call, const Person& person)
{
    // Only an account's devices announce offers, and its counts are few enough to keep: one for each account that was
    // offered a label lately.
    if (!person.has_joined() && find_account(call, person.email))
        call.guesses.add(offers_to(person), call.now, Guesses::Kept::Always, offer_window.count());
}

// The partial index people_offered_or_joined has this same condition. SQLite uses it only where
// the query implies that condition, so change both together.
std::vector<Person> places_of(Call& call, const Account& account)
{
    return call.db.all<Person>("SELECT * FROM people WHERE email = ? AND (wrapped != '' OR key != '') ORDER BY rowid",
                               account.email);
}

std::vector<std::string> holders_of(Call& call, const Share& share)
{
    auto holders = call.db.all<std::string>(
        "SELECT accounts.id FROM people JOIN accounts USING (email) WHERE share = ? AND key != ''", share.id);
    holders.push_back(share.owner);
    return holders;
}

} // namespace tavix::server
