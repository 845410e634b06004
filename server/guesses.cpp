#include "server/guesses.h"

#include <algorithm>
#include <vector>

namespace tavix::server {

namespace {

std::string pair_key(const std::string& subject, const std::string& client)
{
    return subject + '\n' + client;
}

} // namespace

Guesses::Verdict Guesses::admit(const std::string& subject, const std::string& client, std::int64_t now,
                                std::int64_t turn)
{
    if (const auto* own = find(pair_key(subject, client), now)) {
        if (own->wrong >= most_per_client)
            return Refuse{};
        if (own->known != 0)
            return Check{};
    }
    auto* const all = find(subject, now);
    if (!all || all->wrong < paced_after || (turn != 0 && turn <= now))
        return Check{};

    const auto at = std::max(now, all->next_turn);
    if (at - now > longest_wait_ms)
        return Refuse{};
    all->next_turn = at + pace_ms;
    if (at == now)
        return Check{};
    return Wait{at};
}

void Guesses::add_wrong(const std::string& subject, const std::string& client, std::int64_t now)
{
    add(subject, now);
    add(pair_key(subject, client), now);
}

int Guesses::count(const std::string& subject, std::int64_t now)
{
    const auto* const found = find(subject, now);
    return found ? found->wrong : 0;
}

void Guesses::add(const std::string& subject, std::int64_t now)
{
    auto& counted = entry(subject, now);
    if (counted.wrong++ == 0)
        counted.opened = now;
}

void Guesses::add_right(const std::string& subject, const std::string& client, std::int64_t now)
{
    entry(pair_key(subject, client), now).known = now;
}

void Guesses::forget(const std::string& subject)
{
    const auto prefix = subject + '\n';
    m_entries.erase(subject);
    for (auto at = m_entries.lower_bound(prefix); at != m_entries.end() && at->first.starts_with(prefix);)
        at = m_entries.erase(at);
}

Guesses::Entry* Guesses::find(const std::string& key, std::int64_t now)
{
    const auto found = m_entries.find(key);
    if (found == m_entries.end())
        return nullptr;
    auto& entry = found->second;
    if (entry.wrong != 0 && now - entry.opened >= window_ms)
        entry.wrong = 0;
    if (entry.known != 0 && now - entry.known >= known_ms)
        entry.known = 0;
    return &entry;
}

/// Forgets what no longer counts and, when that is not enough, the tenth that was touched longest ago.
void Guesses::make_room(std::int64_t now)
{
    std::erase_if(m_entries, [&](const auto& item) {
        const auto& [opened, wrong, next_turn, known, touched] = item.second;
        return (wrong == 0 || now - opened >= window_ms) && next_turn <= now && (known == 0 || now - known >= known_ms);
    });
    if (m_entries.size() < most_entries)
        return;
    std::vector<std::int64_t> times;
    times.reserve(m_entries.size());
    for (const auto& [key, entry] : m_entries)
        times.push_back(entry.touched);
    const auto cut = times.begin() + static_cast<std::ptrdiff_t>(times.size() / 10);
    std::ranges::nth_element(times, cut);
    std::erase_if(m_entries, [&](const auto& item) { return item.second.touched <= *cut; });
}

Guesses::Entry& Guesses::entry(const std::string& key, std::int64_t now)
{
    if (auto* const found = find(key, now)) {
        found->touched = now;
        return *found;
    }
    if (m_entries.size() >= most_entries)
        make_room(now);
    return m_entries[key] = {.touched = now};
}

} // namespace tavix::server
