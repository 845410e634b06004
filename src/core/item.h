#pragma once

#include "base/civil_time.h"
#include "core/alert.h"
#include "core/ids.h"
#include "core/repeat.h"
#include "zones/zone.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavix::core {

enum class Status : std::uint8_t { Pending, Due, Snoozed, Done, Overdue };

constexpr auto json_names(Status)
{
    return std::array{"Pending", "Due", "Snoozed", "Done", "Overdue"};
}

/// What only an event has.
struct EventPart {
    std::string location;
    /// The iCalendar UID.
    std::optional<std::string> uid;
    /// Never on a date before the start's. For an all-day event only its date counts: the last day.
    std::optional<DateTime> end;
    bool all_day = false;

    bool operator==(const EventPart&) const = default;
};

/// One occurrence that was done.
struct HistoryEntry {
    DateTime start;
    DateTime done;

    bool operator==(const HistoryEntry&) const = default;
};

/// The most characters of a one-line text, a title or a place, that an item keeps of what others wrote (a calendar
/// file, another member of a shared label). A row or a chip shows a line of it, yet each view of the item carries it
/// whole: a place of five megabytes took the Month 2.5 seconds to answer, each time.
inline constexpr std::size_t most_line_characters = 1'000;

/// The most characters of a note that an item keeps of what others wrote. The detail window and the form show it
/// whole: a note of 20 megabytes kept every window, the alerts' too, from answering at all, where one of a million
/// characters (some 500 pages) opens in a second or two.
inline constexpr std::size_t most_description_characters = 1'000'000;

/// One reminder or event. Its dates and times are read in `zone`, or on the PC's clock without one.
/// A default-made item is a blank reminder.
struct Item {
    std::string title;
    std::string description;
    /// One step a line; see core/checklist.h.
    std::string checklist;
    /// The invitation link attached to the item.
    std::string invite;

    /// A reminder's time or an event's start; always the series' first occurrence.
    DateTime due;
    Status status = Status::Pending;
    /// Present exactly when the item is an event.
    std::optional<EventPart> event;

    Repeat repeat = Repeat::None;
    /// Every how many hours, days, weeks, months or years.
    std::int32_t interval = 1;
    /// The weekdays of a weekly or hourly rule.
    std::optional<std::vector<Weekday>> days;
    /// The day on which the weeks of a series of several weekdays every n-th week begin, which decides the dates
    /// it falls on; unset follows the first day of the week.
    std::optional<Weekday> week_start;
    /// The main day rule of a monthly or yearly repeat; without one, `month_day` serves.
    std::optional<NthDay> nth;
    /// Further day rules of a monthly or yearly repeat.
    std::vector<NthDay> also;
    std::optional<std::uint32_t> month_day;
    Weekend weekend = Weekend::Keep;
    std::optional<Hours> hours;
    /// No occurrence starts on a later date.
    std::optional<Date> end_date;
    /// How many occurrences are left, counted from `due`, skipped dates included.
    std::optional<std::int32_t> times;
    /// Dates on which the series has no occurrence.
    std::vector<Date> skip;
    /// Whether the calendar shows only the next time; unset follows the settings.
    std::optional<bool> next_only;
    NextFrom next_from = NextFrom::Due;
    /// Completing goes through the missed times one by one.
    bool keep_missed = false;
    /// Oldest first; the last 50.
    std::vector<HistoryEntry> history;
    /// How many occurrences were done before the first that `history` still lists, and how many of those in a
    /// row, counted back from the latest of them, were done on their day.
    std::int64_t earlier_done = 0;
    std::int64_t earlier_on_time = 0;

    /// In alert order: the one closest to the start comes first.
    std::vector<AlertOffset> alerts;
    std::optional<DateTime> snooze_until;
    /// Alerts up to this time have been dealt with.
    std::optional<DateTime> alerted;
    /// When the last alert came up.
    std::optional<DateTime> fired;
    /// The alert comes back, as `again` says, until it is answered.
    bool persistent = false;
    std::optional<Again> again;
    /// Alerts during quiet hours too.
    bool loud = false;

    std::optional<zones::Zone> zone;
    /// A two-letter country code, shown as its flag.
    std::optional<std::string> country;
    LabelId label = default_label;
    /// The id of the share that the item came from.
    std::optional<std::string> share;
    /// The lasting identity across runs and devices: a UUID, given at the item's first commit.
    std::optional<std::string> id;
    /// When it last changed, in Unix milliseconds.
    std::optional<std::int64_t> updated;

    bool is_event() const { return event.has_value(); }
    bool is_all_day() const { return event && event->all_day; }
    bool repeats() const { return repeat != Repeat::None; }

    ItemKind kind() const
    {
        if (!event) {
            return ItemKind::Reminder;
        }
        return event->all_day ? ItemKind::AllDayEvent : ItemKind::TimedEvent;
    }

    bool operator==(const Item&) const = default;
};

/// The label that the item shows: its own, or the one that stands for the share it came from.
LabelId label_id(const Item& item);

/// The stamp that comes just after this one, in Unix milliseconds; at the largest it stays there rather than wrap
/// round to one that every other stamp outranks.
std::int64_t stamp_after(std::optional<std::int64_t> stamp);

} // namespace tavix::core
