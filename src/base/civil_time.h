#pragma once

#include <cctz/civil_time.h>

#include <array>
#include <compare>
#include <cstdint>

namespace tavix {

/// A calendar day on no particular clock. `date + 1` is the next day; `a - b` counts days.
using Date = cctz::civil_day;

/// A wall-clock reading in whole seconds. `time + 1` is a second later; `a - b` counts seconds.
/// A `Date` converts to its midnight; `Date(time)` drops the time of day.
using DateTime = cctz::civil_second;

/// A month of one year. `month + 1` is the next month; it converts to its first day.
using Month = cctz::civil_month;

inline constexpr int days_per_week = 7;
inline constexpr int months_per_year = 12;
inline constexpr int hours_per_day = 24;
inline constexpr int minutes_per_hour = 60;
inline constexpr int minutes_per_day = hours_per_day * minutes_per_hour;
inline constexpr std::int64_t seconds_per_minute = 60;
inline constexpr std::int64_t seconds_per_hour = minutes_per_hour * seconds_per_minute;
inline constexpr std::int64_t seconds_per_day = hours_per_day * seconds_per_hour;

/// Dates are read, and repeats followed, only this many years either side of year 0.
inline constexpr std::int64_t max_year = 262'142;

enum class Weekday : std::uint8_t { Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

constexpr auto json_names(Weekday)
{
    return std::array{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
}

/// A time of day, 00:00:00 to 23:59:59.
class TimeOfDay {
public:
    constexpr TimeOfDay() = default;
    constexpr TimeOfDay(int hour, int minute, int second = 0)
        : m_seconds((hour * minutes_per_hour + minute) * 60 + second)
    {}

    /// The time that many minutes after midnight, wrapping around the day in both directions.
    static constexpr TimeOfDay from_minutes(std::int64_t minutes)
    {
        return {0, static_cast<int>((minutes % minutes_per_day + minutes_per_day) % minutes_per_day)};
    }

    constexpr int hour() const { return minute_of_day() / minutes_per_hour; }
    constexpr int minute() const { return minute_of_day() % minutes_per_hour; }
    constexpr int second() const { return m_seconds % 60; }
    constexpr int minute_of_day() const { return m_seconds / 60; }
    constexpr int second_of_day() const { return m_seconds; }

    constexpr auto operator<=>(const TimeOfDay&) const = default;

private:
    int m_seconds = 0;
};

constexpr TimeOfDay time_of(DateTime time)
{
    return {time.hour(), time.minute(), time.second()};
}

constexpr DateTime at_time(Date date, TimeOfDay time)
{
    return DateTime(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second());
}

/// The same reading with its seconds dropped.
constexpr DateTime whole_minute(DateTime time)
{
    return cctz::civil_minute(time);
}

/// The weekday that many days later, or earlier when `days` is negative.
constexpr Weekday operator+(Weekday weekday, std::int64_t days)
{
    return static_cast<Weekday>((static_cast<int>(weekday) + days % days_per_week + days_per_week) % days_per_week);
}

/// The days from `from` forward to the next `to`: 0 to 6.
constexpr int days_until(Weekday from, Weekday to)
{
    return (static_cast<int>(to) - static_cast<int>(from) + days_per_week) % days_per_week;
}

constexpr Weekday weekday_of(Date date)
{
    return Weekday::Monday + static_cast<int>(cctz::get_weekday(date));
}

constexpr bool is_weekend(Weekday weekday)
{
    return weekday == Weekday::Saturday || weekday == Weekday::Sunday;
}

} // namespace tavix
