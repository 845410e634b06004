/*
 * Reads and writes iCalendar's compact dates and date-times as fixed-width digits. The readers
 * check length and digits before they pick out pairs of them, and give none for a day or time that
 * does not exist. parse_time_stamp does not accept the UTC mark, so a caller tests is_utc_stamp
 * and strips the mark first; time_stamp likewise writes none.
 */
#include "ics/stamps.h"

#include "base/text.h"

#include <fmt/format.h>

#include <algorithm>

namespace tavix::ics {
namespace {

constexpr std::size_t date_size = 8;
constexpr std::size_t time_size = 6;

bool is_digits(std::string_view part, std::size_t count)
{
    return part.size() == count && text::all_digits(part);
}

int two_digits(std::string_view digits, std::size_t position)
{
    // Needs digits at both positions, so callers run is_digits first.
    return (digits[position] - '0') * 10 + (digits[position + 1] - '0');
}

} // namespace

std::optional<Date> parse_date_stamp(std::string_view stamp)
{
    if (!is_digits(stamp, date_size))
        return std::nullopt;

    const int month = two_digits(stamp, 4);
    const int day = two_digits(stamp, 6);
    const Date date(two_digits(stamp, 0) * 100 + two_digits(stamp, 2), month, day);
    // A day or a month that does not exist has been carried over into the next.
    if (date.month() != month || date.day() != day)
        return std::nullopt;
    return date;
}

std::optional<DateTime> parse_time_stamp(std::string_view stamp)
{
    if (stamp.size() != date_size + 1 + time_size || (stamp[date_size] != 'T' && stamp[date_size] != 't'))
        return std::nullopt;
    const auto date = parse_date_stamp(stamp.substr(0, date_size));
    stamp.remove_prefix(date_size + 1);
    if (!date || !is_digits(stamp, time_size))
        return std::nullopt;

    constexpr int leap_second = 60;
    const int hour = two_digits(stamp, 0);
    const int minute = two_digits(stamp, 2);
    const int second = two_digits(stamp, 4);
    if (hour >= hours_per_day || minute >= minutes_per_hour || second > leap_second)
        return std::nullopt;
    // A leap second passes the check above but is stored as the second before it: 235960 becomes
    // 23:59:59.
    return at_time(*date, {hour, minute, std::min(second, leap_second - 1)});
}

bool is_utc_stamp(std::string_view stamp)
{
    return stamp.ends_with('Z') || stamp.ends_with('z');
}

std::string_view without_utc_mark(std::string_view stamp)
{
    // Strips each trailing mark, so a doubled one such as ZZ goes too.
    while (is_utc_stamp(stamp))
        stamp.remove_suffix(1);
    return stamp;
}

std::string date_stamp(Date date)
{
    // Pads the year, so 987 becomes 0987; a year above 9999 makes the stamp longer than
    // parse_date_stamp accepts, which fits_a_stamp tells beforehand.
    return fmt::format("{:04}{:02}{:02}", date.year(), date.month(), date.day());
}

std::string time_stamp(DateTime time)
{
    return fmt::format("{}T{:02}{:02}{:02}", date_stamp(Date(time)), time.hour(), time.minute(), time.second());
}

bool fits_a_stamp(DateTime time)
{
    return time.year() >= 0 && time.year() <= 9999;
}

} // namespace tavix::ics
