/*
 * Limits how often calendars are built and keeps the finished ones within a budget of bytes. A
 * caller asks wait_ms, calls begin when it returns 0, and ends the build with keep or fail. m_kept
 * and m_order describe the same shares and m_bytes their total size, so the three must change
 * together. Nothing here locks, so calls must not overlap.
 */
#include "server/calendar_builds.h"

#include <algorithm>

namespace tavix::server {

// The pointer holds until keep replaces or drops this share's build.
const CalendarBuilds::Build* CalendarBuilds::find(const std::string& share) const
{
    const auto kept = m_kept.find(share);
    return kept == m_kept.end() ? nullptr : &kept->second.build;
}

void CalendarBuilds::forget_before(std::int64_t now)
{
    // A build made at 5'000 still counts at 14'999 and is over at 15'000.
    const auto is_over = [&](std::int64_t made) { return now - made >= pause_ms || now < made; };
    std::erase_if(m_made, [&](const auto& made) { return is_over(made.second); });
    for (auto& [owner, times] : m_owners)
        std::erase_if(times, is_over);
    std::erase_if(m_owners, [](const auto& owner) { return owner.second.empty(); });
}

std::int64_t CalendarBuilds::wait_ms(const std::string& share, const std::string& owner, std::int64_t now)
{
    forget_before(now);
    std::int64_t wait = 0;
    if (m_building.contains(share))
        wait = pause_ms;
    else if (const auto made = m_made.find(share); made != m_made.end())
        wait = made->second + pause_ms - now;
    // begin appends times in order, so the front is the oldest. With builds at 0, 2'000, 5'000 and
    // 7'000, an owner asking at 8'000 waits 2'000.
    if (const auto times = m_owners.find(owner); times != m_owners.end() && times->second.size() >= most_per_owner)
        wait = std::max(wait, times->second.front() + pause_ms - now);
    return wait;
}

void CalendarBuilds::begin(const std::string& share, const std::string& owner, std::int64_t now)
{
    forget_before(now);
    m_made[share] = now;
    m_owners[owner].push_back(now);
    m_building.insert(share);
}

const CalendarBuilds::Build& CalendarBuilds::keep(const std::string& share, Build build)
{
    m_building.erase(share);
    // The share's old build goes first, so that its bytes do not push out others.
    if (const auto kept = m_kept.find(share); kept != m_kept.end()) {
        m_bytes -= kept->second.build.body->size();
        m_order.erase(kept->second.place);
        m_kept.erase(kept);
    }
    // Stops when nothing is left, so a body larger than most_bytes is still kept, alone.
    while (!m_order.empty() && m_bytes + build.body->size() > most_bytes) {
        const auto oldest = m_kept.find(m_order.front());
        m_bytes -= oldest->second.build.body->size();
        m_kept.erase(oldest);
        m_order.pop_front();
    }
    m_bytes += build.body->size();
    const auto place = m_order.insert(m_order.end(), share);
    return m_kept.insert_or_assign(share, Kept{std::move(build), place}).first->second.build;
}

void CalendarBuilds::touch(const std::string& share)
{
    // Splicing moves the list node itself, so the stored `place` stays valid.
    if (const auto kept = m_kept.find(share); kept != m_kept.end())
        m_order.splice(m_order.end(), m_order, kept->second.place);
}

bool CalendarBuilds::hold()
{
    // Only a call that returned true may be matched by release, or the count falls short.
    if (m_held >= most_held)
        return false;
    ++m_held;
    return true;
}

} // namespace tavix::server
