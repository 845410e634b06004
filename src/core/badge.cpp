#include "core/badge.h"

#include "core/occurrences.h"

#include <algorithm>

namespace tavix::core {

namespace {

/// Whether a start lies in the first `days` days from the PC's midnight of today; 0 days is any time.
bool is_near(const Item& item, DateTime start, std::uint32_t days, const Now& now)
{
    return days == 0 || start < to_item_zone(item, today(now), now) + days * seconds_per_day;
}

bool overdue_counts(std::int64_t seconds_overdue, const ReminderBadge& options)
{
    switch (options.overdue_for) {
    case OverdueFor::Less: return seconds_overdue < options.days * seconds_per_day;
    case OverdueFor::More: return seconds_overdue > options.days * seconds_per_day;
    case OverdueFor::Any: break;
    }
    return true;
}

bool reminder_counts(const Item& item, const Now& now, const ReminderBadge& options)
{
    if (item.status == Status::Snoozed) {
        return options.snoozed;
    }
    if (item.status == Status::Done) {
        return false;
    }
    const auto item_now = now_in_zone(item.zone, now);
    if (item.due > item_now) {
        return options.to_come && is_near(item, item.due, options.ahead, now);
    }
    return options.overdue && overdue_counts(item_now - item.due, options);
}

bool event_counts(const Item& item, const Now& now, const EventBadge& options)
{
    if (item.is_all_day() && !options.all_day) {
        return false;
    }
    const auto item_now = now_in_zone(item.zone, now);
    const auto span = next_occurrence(item, item_now);
    if (!span) {
        return false;
    }
    return span->start <= item_now ? options.now : options.to_come && is_near(item, span->start, options.ahead, now);
}

} // namespace

bool passes_badge_filter(const EventBadge& options, LabelId label, std::optional<CalendarId> calendar)
{
    if (calendar) {
        return std::ranges::find(options.calendars, *calendar) != options.calendars.end();
    }
    return std::ranges::find(options.leave, label) == options.leave.end();
}

bool is_due_for_badge(const Item& item, const Now& now, const ReminderBadge& reminders, const EventBadge& events)
{
    return item.is_event() ? event_counts(item, now, events) : reminder_counts(item, now, reminders);
}

} // namespace tavix::core
