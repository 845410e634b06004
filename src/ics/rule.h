#pragma once

#include "ics/rule_parts.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tavix::ics {

/// The parts of an event's RRULE. A list is empty when its part is absent.
struct Rule {
    std::string_view frequency;
    std::int32_t interval = 1;
    std::vector<WeekdayEntry> by_day;
    std::vector<std::int32_t> by_month_day;
    std::vector<std::int32_t> by_month;
    std::optional<std::int32_t> by_set_position;
    std::optional<std::int32_t> count;
    std::optional<std::string_view> until;
    /// The day that the rule's weeks start on (WKST): Monday when absent, none when it does not read.
    std::optional<Weekday> week_start = Weekday::Monday;

    /// Whether BYDAY is exactly Monday to Friday.
    bool on_work_days() const;
    /// Whether any part picks the days of a month.
    bool picks_days() const;
};

/// Whether a rule's parts that pick times of the day (BYHOUR, BYMINUTE, BYSECOND) pick them, which no item holds, or
/// are ignored, as the rule of a series of dates must ignore them.
enum class TimesOfDay : std::uint8_t { Picked, Ignored };

/// None for a rule with a part that we do not know or that does not read. Only COUNT is dropped
/// quietly, and the parts that pick times of the day where they are ignored.
std::optional<Rule> parse_rule(std::string_view value, TimesOfDay times_of_day = TimesOfDay::Picked);

} // namespace tavix::ics
