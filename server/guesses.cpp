#include "server/guesses.h"

#include <algorithm>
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
    auto& entries = table(secret.stands);
    if (secret.stands && guesser.known) {
        const auto* const own = find(entries, pair_key(secret.subject, guesser.id), now);
        return own && own->wrong >= most_per_device ? Verdict{Refuse{}} : Check{};
    }
    auto* const all = find(entries, secret.subject, now);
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
    auto& entries = table(secret.stands);
    count_wrong(entries, secret.subject, now);
    if (secret.stands && guesser.known)
        count_wrong(entries, pair_key(secret.subject, guesser.id), now);
}

int Guesses::count(const std::string& subject, std::int64_t now, Kept kept)
{
    const auto* const found = find(table(kept == Kept::Always), subject, now);
    return found ? found->wrong : 0;
}

void Guesses::add(const std::string& subject, std::int64_t now, Kept kept, std::int64_t window)
{
    count_wrong(table(kept == Kept::Always), subject, now, window);
}

void Guesses::count_wrong(std::map<std::string, Entry>& entries, const std::string& key, std::int64_t now,
                          std::int64_t window)
{
    auto& counted = entry(entries, key, now);
    if (counted.wrong++ == 0) {
        counted.opened = now;
        counted.window = window;
    }
}

Guesses::Entry* Guesses::find(std::map<std::string, Entry>& entries, const std::string& key, std::int64_t now)
{
    const auto found = entries.find(key);
    if (found == entries.end())
        return nullptr;
    auto& entry = found->second;
    if (entry.wrong != 0 && now - entry.opened >= entry.window)
        entry.wrong = 0;
    return &entry;
}

/// Forgets what no longer counts and, when that is not enough, the tenth that was touched longest ago.
void Guesses::make_room(std::map<std::string, Entry>& entries, std::int64_t now)
{
    std::erase_if(entries, [&](const auto& item) { return item.second.is_spent(now); });
    if (entries.size() < m_most_others)
        return;
    std::vector<std::int64_t> times;
    times.reserve(entries.size());
    for (const auto& [key, entry] : entries)
        times.push_back(entry.touched);
    const auto cut = times.begin() + static_cast<std::ptrdiff_t>(times.size() / 10);
    std::ranges::nth_element(times, cut);
    std::erase_if(entries, [&](const auto& item) { return item.second.touched <= *cut; });
}

/// The entries of secrets that stand are as many as the accounts, codes and devices that they guard, so they
/// only ever shed what no longer counts, each time that they have doubled.
Guesses::Entry& Guesses::entry(std::map<std::string, Entry>& entries, const std::string& key, std::int64_t now)
{
    if (auto* const found = find(entries, key, now)) {
        found->touched = now;
        return *found;
    }
    if (&entries == &m_others && entries.size() >= m_most_others)
        make_room(entries, now);
    if (&entries == &m_standing && entries.size() >= m_standing_sweep) {
        std::erase_if(entries, [&](const auto& item) { return item.second.is_spent(now); });
        m_standing_sweep = std::max(most_entries, 2 * entries.size());
    }
    return entries[key] = {.touched = now};
}

} // namespace tavix::server
