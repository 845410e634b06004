#include "server/guesses.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace tavix::server {

namespace {

std::string pair_key(const std::string& subject, const std::string& guesser)
{
    return subject + '\n' + guesser;
}

} // namespace

Guesses::Verdict Guesses::admit(const Secret& secret, const Guesser& guesser, std::int64_t now, std::int64_t turn)
{
    if (guesser.known) {
        const auto* const own = find(m_owned, pair_key(secret.subject, guesser.id), now);
        return own && own->wrong >= most_per_device ? Verdict{Refuse{}} : Check{};
    }
    auto* all = m_tries.find(secret.subject, now);
    if (!all && m_tries.floor.wrong(now) >= paced_after)
        all = &m_tries.entry(secret.subject, now);
    if (!all || all->wrong < paced_after)
        return Check{};
    std::erase_if(all->given, [&](std::int64_t given) { return given + pace_ms <= now; });
    if (turn != 0 && turn <= now && std::ranges::find(all->given, turn) != all->given.end())
        return Check{};

    const auto at = std::max(now, all->next_turn);
    m_waits.erase(m_waits.begin(), m_waits.upper_bound(now));
    if (at - now > longest_wait_ms || (at != now && (turn != 0 || m_waits.size() >= most_waiting)))
        return Refuse{};
    all->next_turn = at + pace_ms;
    if (at == now)
        return Check{};
    m_waits.insert(at);
    all->given.push_back(at);
    return Wait{at};
}

void Guesses::add_wrong(const Secret& secret, const Guesser& guesser, std::int64_t now)
{
    count_wrong(m_tries.entry(secret.subject, now), now);
    if (guesser.known)
        count_wrong(owned(pair_key(secret.subject, guesser.id), now), now);
}

int Guesses::count(const std::string& subject, std::int64_t now, Kept kept)
{
    if (kept == Kept::Bounded)
        return m_counts.wrong(subject, now);
    const auto* const found = find(m_owned, subject, now);
    return found ? found->wrong : 0;
}

void Guesses::add(const std::string& subject, std::int64_t now, Kept kept, std::int64_t window)
{
    count_wrong(kept == Kept::Bounded ? m_counts.entry(subject, now) : owned(subject, now), now, window);
}

void Guesses::count_wrong(Entry& counted, std::int64_t now, std::int64_t window)
{
    if (counted.wrong++ == 0) {
        counted.opened = now;
        counted.window = window;
    }
}

Guesses::Entry* Guesses::find(Entries& entries, const std::string& key, std::int64_t now)
{
    const auto found = entries.find(key);
    if (found == entries.end())
        return nullptr;
    auto& entry = found->second;
    entry.wrong = entry.live_wrong(now);
    return &entry;
}

/// The entries that only accounts' own devices make are as many as the accounts, codes and devices that they guard,
/// so they only ever shed what no longer counts, each time that they have doubled.
Guesses::Entry& Guesses::owned(const std::string& key, std::int64_t now)
{
    if (auto* const found = find(m_owned, key, now)) {
        found->touched = now;
        return *found;
    }
    if (m_owned.size() >= m_owned_sweep) {
        std::erase_if(m_owned, [&](const auto& item) { return item.second.is_spent(now); });
        m_owned_sweep = std::max(most_entries, 2 * m_owned.size());
    }
    return m_owned[key] = {.touched = now};
}

/// A subject that counts from the floor goes on to what it holds next once the count that it took runs out.
Guesses::Entry* Guesses::Table::find(const std::string& key, std::int64_t now)
{
    auto* const found = Guesses::find(entries, key, now);
    if (found && found->born && found->wrong == 0)
        start_from_floor(*found, now);
    return found;
}

int Guesses::Table::wrong(const std::string& key, std::int64_t now)
{
    const auto* const found = find(key, now);
    return found ? found->wrong : floor.wrong(now);
}

/// A subject that the table lacks may have made way for others, so it starts where the floor stands.
Guesses::Entry& Guesses::Table::entry(const std::string& key, std::int64_t now)
{
    if (auto* const found = find(key, now)) {
        found->touched = now;
        return *found;
    }
    if (entries.size() >= most)
        make_room(now);
    auto& made = entries[key] = {.next_turn = floor.next_turn, .touched = now};
    start_from_floor(made, now);
    return made;
}

/// Takes the most that the floor holds, until that count ends.
void Guesses::Table::start_from_floor(Entry& counted, std::int64_t now)
{
    const auto wrong = floor.wrong(now);
    counted.born = wrong != 0; // once the floor is spent, so is all that made way before
    if (!counted.born)
        return;
    counted.wrong = wrong;
    counted.opened = now;
    counted.window = floor.steps.front().end - now;
}

/// Forgets what no longer counts and, when that leaves room for less than a tenth, makes way for those that hold the
/// fewest wrong tries, those touched longest ago first among equals, raising the floor to what they held. Each time
/// goes through the whole table, so each leaves room for a tenth.
void Guesses::Table::make_room(std::int64_t now)
{
    std::erase_if(entries, [&](const auto& item) { return item.second.is_spent(now); });
    const auto room = std::max<std::size_t>(1, most / 10);
    if (entries.size() + room <= most)
        return;
    using Rank = std::tuple<int, std::int64_t, Entries::iterator>;
    std::vector<Rank> ranks;
    ranks.reserve(entries.size());
    for (auto item = entries.begin(); item != entries.end(); ++item)
        ranks.emplace_back(item->second.live_wrong(now), item->second.touched, item);
    const auto cut = ranks.begin() + static_cast<std::ptrdiff_t>(entries.size() + room - most);
    std::ranges::nth_element(ranks, cut, [](const Rank& one, const Rank& other) {
        return std::tie(std::get<0>(one), std::get<1>(one)) < std::tie(std::get<0>(other), std::get<1>(other));
    });
    for (auto rank = ranks.begin(); rank != cut; ++rank) {
        raise_floor(std::get<2>(*rank)->second, now);
        entries.erase(std::get<2>(*rank));
    }
}

void Guesses::Table::raise_floor(const Entry& gone, std::int64_t now)
{
    floor.next_turn = std::max(floor.next_turn, gone.next_turn);
    if (gone.is_live(now))
        floor.raise(gone.wrong, gone.opened + gone.window);
}

int Guesses::Floor::wrong(std::int64_t now)
{
    const auto ended = std::ranges::find_if(steps, [&](const Step& step) { return step.end > now; });
    steps.erase(steps.begin(), ended);
    return steps.empty() ? 0 : steps.front().wrong;
}

void Guesses::Floor::raise(int wrong, std::int64_t end)
{
    const auto by_end = [](const Step& step) { return step.end; };
    const auto as_late = std::ranges::lower_bound(steps, end, {}, by_end);
    if (as_late != steps.end() && as_late->wrong >= wrong)
        return;
    const auto later = std::ranges::upper_bound(steps, end, {}, by_end);
    auto lower = later;
    while (lower != steps.begin() && std::prev(lower)->wrong <= wrong)
        --lower;
    steps.insert(steps.erase(lower, later), Step{wrong, end});
}

} // namespace tavix::server
