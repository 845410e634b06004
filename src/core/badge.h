#pragma once

#include "core/clocks.h"
#include "core/item.h"

#include <cstdint>
#include <optional>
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

/// Whether the item's time makes it count now.
bool is_due_for_badge(const Item& item, const Now& now, const ReminderBadge& reminders, const EventBadge& events);

} // namespace tavix::core
