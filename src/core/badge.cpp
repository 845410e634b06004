#include "core/badge.h"

#include "core/due.h"
#include "core/occurrences.h"

#include <algorithm>

namespace tavix::core {

namespace {

bool overdue_counts(std::int64_t seconds_overdue, const ReminderBadge& options)
{
    switch (options.overdue_for) {
    case OverdueFor::Less: return seconds_overdue < options.days * seconds_per_day;
    case OverdueFor::More: return seconds_overdue > options.days * seconds_per_day;
    case OverdueFor::Any: break;
    }
    return true;
}

} // namespace

bool passes_badge_filter(const EventBadge& options, LabelId label, std::optional<CalendarId> calendar)
{
    if (calendar) {
        return std::ranges::find(options.calendars, *calendar) != options.calendars.end();
    }
    return std::ranges::find(options.leave, label) == options.leave.end();
}

bool BadgeClock::counts(const Item& item)
{
    return item.is_event() ? event_counts(item) : reminder_counts(item);
}

const BadgeClock::Reading& BadgeClock::reading_of(const Item& item)
{
    const auto known = std::ranges::find(m_readings, item.zone, &Reading::zone);
    if (known != m_readings.end()) {
        return *known;
    }
    return m_readings.emplace_back(item.zone, now_in_zone(item.zone, m_now), to_item_zone(item, today(m_now), m_now));
}

bool BadgeClock::reminder_counts(const Item& item)
{
    if (item.status == Status::Snoozed) {
        return m_reminders.snoozed;
    }
    if (item.status == Status::Done) {
        return false;
    }
    const auto item_now = reading_of(item).now;
    const auto ring = due_ring(item, item.due, m_now.pc_zone);
    if (!ring.has_come(item_now, m_now.instant)) {
        return m_reminders.to_come && is_near(item, ring.time, m_reminders.ahead);
    }
    return m_reminders.overdue && overdue_counts(item_now - ring.time, m_reminders);
}

bool BadgeClock::event_counts(const Item& item)
{
    if (item.is_all_day() && !m_events.all_day) {
        return false;
    }
    const auto item_now = reading_of(item).now;
    // Nothing starts before the first occurrence, so a series that begins beyond the days counted needs no walk. Its
    // reading can lie ahead though it has begun, in an hour that the clock shows twice.
    const auto first_ahead =
        item.due > item_now && item.zone.value_or(m_now.pc_zone).instant_of(item.due) > m_now.instant;
    if (first_ahead && !(m_events.to_come && is_near(item, item.due, m_events.ahead))) {
        return false;
    }
    const auto occurrence = unended_occurrence_at(item, item_now, m_now.pc_zone, m_now.instant);
    if (!occurrence) {
        return false;
    }
    // On now by the moment, which a reading in an hour that the clock shows twice does not tell.
    const auto span = running_span(item, *occurrence, m_now.pc_zone);
    return running_moments(item, *occurrence, m_now.pc_zone).start <= m_now.instant
               ? m_events.now
               : m_events.to_come && is_near(item, span.start, m_events.ahead);
}

bool BadgeClock::is_near(const Item& item, DateTime start, std::uint32_t days)
{
    return days == 0 || start < reading_of(item).midnight + days * seconds_per_day;
}

} // namespace tavix::core
