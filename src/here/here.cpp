/*
 * Runs in rounds driven by `tick`: each round first looks up the PC's country if that is due, then
 * refreshes the subscriptions that are due. A found place goes into the settings, while
 * `is_online` tells only how the last lookup went. The time of the next round and the last lookup
 * are kept between ticks without a lock, so they belong to the ticking thread.
 */
#include "here/here.h"

#include "base/log.h"
#include "calendars/http_client.h"
#include "calendars/subscriptions.h"
#include "desktop/session.h"
#include "here/trace.h"
#include "store/store.h"

namespace tavix::here {
namespace {

using namespace std::chrono_literals;

constexpr auto round_interval = 1min;
constexpr auto lookup_interval = 1h;
constexpr auto lookup_timeout = 10s;
constexpr std::size_t largest_trace = std::size_t{1024} * 1024;

} // namespace

Here::Here(std::string trace_url, const Clock& clock, store::Store& store, const desktop::Session& session,
           calendars::Subscriptions& subscriptions)
    : m_trace_url(std::move(trace_url))
    , m_clock(clock)
    , m_store(store)
    , m_session(session)
    , m_subscriptions(subscriptions)
{}

void Here::tick()
{
    // Before the first round `m_next_round` is empty, which no time is less than, so the first
    // tick goes through.
    if (!m_store.wake_calendars().take() && m_clock.steady() < m_next_round)
        return;

    if (is_lookup_due())
        look_up();
    m_subscriptions.refresh_due();
    // Counted from the end of the round, so a slow lookup doesn't eat into the pause.
    m_next_round = m_clock.steady() + round_interval;
}

bool Here::is_lookup_due() const
{
    // A changed PC zone makes a lookup due before the hour is over.
    return !m_last_lookup || m_clock.steady() - m_last_lookup->started >= lookup_interval ||
           m_session.zone_name() != m_last_lookup->pc_zone;
}

void Here::look_up()
{
    // Noted before the request, so a failed lookup also waits its hour.
    m_last_lookup = Lookup{m_clock.steady(), m_session.zone_name()};
    const auto place = find_place(m_last_lookup->pc_zone);
    if (place)
        remember(*place);
    else
        log::lib.info("here: offline");
    // Offline, the settings keep the last place found.
    m_online = place.has_value();
    m_subscriptions.announce();
}

std::optional<store::Spot> Here::find_place(const std::string& pc_zone) const
{
    const auto client = calendars::http_client(m_store, lookup_timeout);
    if (!client)
        return std::nullopt;
    const auto answer = client->send({.url = m_trace_url, .largest_answer = largest_trace});
    return answer ? place_from_trace(answer->body, pc_zone) : std::nullopt;
}

void Here::remember(const store::Spot& place)
{
    // Spares a settings write when an hourly lookup finds the same place.
    if (m_store.settings().online == place)
        return;
    log::here.info("here: {} ({})", place.country, place.zone);
    if (const auto saved = m_store.change_settings([&](store::Settings& settings) { settings.online = place; }); !saved)
        log::here.error("settings: {}", saved.error().text);
}

} // namespace tavix::here
