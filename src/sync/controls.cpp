#include "sync/controls.h"

#include <algorithm>
#include <utility>

namespace tavix::sync {

namespace {

constexpr std::chrono::milliseconds longest_hold = std::chrono::minutes{5};
constexpr std::chrono::minutes live_report_lasts{3};

} // namespace

std::string_view log_name(How how)
{
    constexpr std::array names{"Both", "Device", "Account"};
    return names[std::to_underlying(how)];
}

std::optional<store::Replaced> replaced_side(How how)
{
    switch (how) {
    case How::Device: return store::Replaced::Device;
    case How::Account: return store::Replaced::Account;
    case How::Both: break;
    }
    return std::nullopt;
}

How way_of(store::Replaced side)
{
    return side == store::Replaced::Device ? How::Device : How::Account;
}

Controls::Controls(const Clock& clock)
    : m_clock(clock)
{}

void Controls::ask(How how)
{
    const std::scoped_lock lock(m_mutex);
    // A replacement that the person chose is made with the sync asked for meanwhile, by them or by the program (a
    // page that read new shares, a sync that failed): taken for an ordinary one, it would merge the data that they
    // chose to replace, perhaps another account's, into this one.
    if (how != How::Both || m_ask.value_or(How::Both) == How::Both)
        m_ask = how;
    m_asked.raise();
}

std::optional<How> Controls::take_ask()
{
    const std::scoped_lock lock(m_mutex);
    return std::exchange(m_ask, std::nullopt);
}

void Controls::give_back(How how)
{
    const std::scoped_lock lock(m_mutex);
    // A replacement that failed still waits to be made, as when it was asked: only a newer replacement takes its
    // place.
    if (!m_ask || (how != How::Both && *m_ask == How::Both))
        m_ask = how;
}

void Controls::check_sign_in(std::optional<std::string> token)
{
    const std::scoped_lock lock(m_mutex);
    m_sign_in_to_check = std::move(token);
}

std::optional<std::string> Controls::sign_in_to_check() const
{
    const std::scoped_lock lock(m_mutex);
    return m_sign_in_to_check;
}

void Controls::hold(std::int64_t milliseconds)
{
    m_hold_until = milliseconds > 0 ? m_clock.now_ms() + std::min(milliseconds, longest_hold.count()) : 0;
}

void Controls::report_live(bool up)
{
    const std::scoped_lock lock(m_mutex);
    m_live_report = up ? std::optional(m_clock.steady()) : std::nullopt;
}

bool Controls::is_live() const
{
    const std::scoped_lock lock(m_mutex);
    return m_live_report && m_clock.steady() - *m_live_report < live_report_lasts;
}

} // namespace tavix::sync
