#pragma once

#include "base/civil_time.h"
#include "base/json/form.h"

#include <cstdint>
#include <optional>

// The values that a repeat rule is made of.
namespace tavix::core {

enum class Repeat : std::uint8_t { None, Hourly, Daily, Weekdays, Weekly, Monthly, Yearly };

constexpr auto json_names(Repeat)
{
    return std::array{"None", "Hourly", "Daily", "Weekdays", "Weekly", "Monthly", "Yearly"};
}

/// Where a day of the month that falls on a Saturday or Sunday goes.
enum class Weekend : std::uint8_t {
    Keep,
    Before, ///< the Friday before
    After,  ///< the Monday after
};

constexpr auto json_names(Weekend)
{
    return std::array{"Keep", "Before", "After"};
}

/// What a repeating reminder's next time counts from once it is done.
enum class NextFrom : std::uint8_t {
    Due,      ///< the series stays as it is
    Done,     ///< the moment it was done
    DoneTime, ///< the old date, at the time of day it was done
    DoneDay,  ///< the day it was done, at the old time of day
};

constexpr auto json_names(NextFrom)
{
    return std::array{"Due", "Done", "DoneTime", "DoneDay"};
}

/// What a day rule counts: one of the weekdays, calendar days, or the days Monday to Friday.
enum class Day : std::uint8_t { Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday, Day, WorkDay };

constexpr auto json_names(Day)
{
    return std::array{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Day", "WorkDay"};
}

constexpr Day as_day(Weekday weekday)
{
    return static_cast<Day>(weekday);
}

/// None for `Day` and `WorkDay`.
constexpr std::optional<Weekday> as_weekday(Day day)
{
    return day <= Day::Saturday ? std::optional(static_cast<Weekday>(day)) : std::nullopt;
}

/// One day rule of a monthly or yearly repeat: "the 2nd Tuesday", "the last working day of March".
struct NthDay {
    static constexpr std::int32_t last = -1;

    /// Which one: 1 is the first; or `last`.
    std::int32_t n = 0;
    Day day = Day::Sunday;
    /// Days added to the day found; for weekdays only.
    std::int32_t offset = 0;
    /// 1 to 12; for yearly rules only.
    std::optional<std::uint32_t> month;

    static constexpr auto json_form()
    {
        return json::record("NthDay", json::field("N", &NthDay::n), json::field("Day", &NthDay::day),
                            json::field("Offset", &NthDay::offset), json::sparse("Month", &NthDay::month));
    }

    bool operator==(const NthDay&) const = default;
};

/// The daily window of an hourly repeat. Both ends count.
struct Hours {
    TimeOfDay from;
    TimeOfDay to;

    bool operator==(const Hours&) const = default;
};

/// Whether the rule names a day that months have.
bool is_valid_day_rule(const NthDay& rule);

/// False only for a fifth weekday.
constexpr bool is_in_every_month(const NthDay& rule)
{
    return !as_weekday(rule.day) || rule.n < 5;
}

/// The longest interval that a rule of this kind may have.
std::int32_t max_interval(Repeat kind);

/// Whether the rule picks days of months: Monthly and Yearly.
constexpr bool counts_months(Repeat kind)
{
    return kind == Repeat::Monthly || kind == Repeat::Yearly;
}

} // namespace tavix::core
