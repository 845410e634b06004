#pragma once

#include "core/clocks.h"
#include "core/item.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Dates and times as the user reads them, in the current language.
namespace tavix::labels {

/// Formats by a pattern that is itself a translation key, so that each language has its own layout.
/// It may hold %A %a (weekday), %B %b (month), %-d %-m %Y, and for a date-time %H %M.
std::string format_date(Date date, std::string_view pattern);
std::string format_date_time(DateTime time, std::string_view pattern);

/// A day and a month by a pattern of them alone ("%-d %B"), where a sentence names the day (`month_day_number`),
/// also one that no year has: "30 February", "2月30日", "le 1er mars".
std::string format_day_of_month(int day, int month, std::string_view pattern);

/// A date that a sentence names, its day as `month_day_number` writes it: ", jusqu’au 1er juil. 2026",
/// "ne se répète pas le dimanche 1er mars".
std::string format_date_in_sentence(DateTime time, std::string_view pattern);

/// The number of a day of the month as a sentence names it ("every month on day 1"): French calls the first "1er".
std::string month_day_number(int day);

/// "Tue 10 Mar 2026   09:30".
std::string full_time_text(DateTime time);

/// "Today", "Tomorrow", "Mon 9 Mar", or in another year "2 Jan 2027".
std::string day_text(Date date, Date today);

/// "today at 09:30", "Fri 13 Mar at 07:05".
std::string day_at_time(DateTime time, Date today);

/// `day_at_time` of an instant on the PC's clock; none when it lies beyond any date.
std::optional<std::string> instant_text(std::int64_t unix_milliseconds, const core::Now& now);

/// When the occurrence that starts at `start` takes place: "Tue 10 Mar 2026   09:30 – 10:30".
std::string span_text(const core::Item& item, DateTime start);

} // namespace tavix::labels
