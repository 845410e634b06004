#pragma once

#include "core/clocks.h"
#include "core/item.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// Which items the count on the program's icon includes.
namespace tavix::core {

/// For how long a reminder must be overdue to count: any time, or less or more than `days` days.
enum class OverdueFor : std::uint8_t { Any, Less, More };

constexpr auto json_names(OverdueFor)
{
    return std::array{"Any", "Less", "More"};
}

struct ReminderBadge {
    bool overdue = true;
    OverdueFor overdue_for = OverdueFor::Any;
    std::uint32_t days = 1;
    bool snoozed = true;
    bool to_come = true;
    /// How many days, today included, a reminder to come may be away; 0 is any time.
    std::uint32_t ahead = 1;

    static constexpr auto json_form()
    {
        return json::record("ReminderBadge", json::field("Overdue", &ReminderBadge::overdue),
                            json::field("OverdueFor", &ReminderBadge::overdue_for),
                            json::field("Days", &ReminderBadge::days), json::field("Snoozed", &ReminderBadge::snoozed),
                            json::field("ToCome", &ReminderBadge::to_come),
                            json::field("Ahead", &ReminderBadge::ahead));
    }

    bool operator==(const ReminderBadge&) const = default;
};

struct EventBadge {
    bool now = true;
    bool to_come = true;
    /// How many days, today included, an event to come may be away; 0 is any time.
    std::uint32_t ahead = 1;
    bool all_day = true;
    /// The labels whose events are left out.
    std::vector<LabelId> leave;
    /// The subscribed calendars whose events count.
    std::vector<CalendarId> calendars;

    static constexpr auto json_form()
    {
        return json::record("EventBadge", json::field("Now", &EventBadge::now),
                            json::field("ToCome", &EventBadge::to_come), json::field("Ahead", &EventBadge::ahead),
                            json::field("AllDay", &EventBadge::all_day), json::field("Leave", &EventBadge::leave),
                            json::field("Calendars", &EventBadge::calendars));
    }

    bool operator==(const EventBadge&) const = default;
};

/// Whether the options let this event count at all: by its subscribed calendar, or else by its label.
bool passes_badge_filter(const EventBadge& options, LabelId label, std::optional<CalendarId> calendar);

/// Tells, at one moment, which items' times make them count. Thousands of items share a few zones, so it
/// reads each zone's clock once.
class BadgeClock {
public:
    BadgeClock(const Now& now, ReminderBadge reminders, EventBadge events)
        : m_now(now)
        , m_reminders(reminders)
        , m_events(std::move(events))
    {}

    bool counts(const Item& item);

private:
    /// Now, and the PC's midnight of today, on one zone's clock.
    struct Reading {
        std::optional<zones::Zone> zone;
        DateTime now;
        DateTime midnight;
    };

    const Reading& reading_of(const Item& item);
    bool reminder_counts(const Item& item);
    bool event_counts(const Item& item);
    /// Whether a start lies in the first `days` days from the PC's midnight of today; 0 days is any time.
    bool is_near(const Item& item, DateTime start, std::uint32_t days);

    Now m_now;
    ReminderBadge m_reminders;
    EventBadge m_events;
    std::vector<Reading> m_readings;
};

} // namespace tavix::core
