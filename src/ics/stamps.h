#pragma once

#include "base/civil_time.h"

#include <optional>
#include <string>
#include <string_view>

// iCalendar's compact forms of a date, "20250301", and of a date-time, "20250301T093000".

namespace tavix::ics {

std::optional<Date> parse_date_stamp(std::string_view stamp);
/// "T" may be written in either case, as the format's letters may.
std::optional<DateTime> parse_time_stamp(std::string_view stamp);

/// Whether a date-time value is in UTC: it ends in "Z", in either case.
bool is_utc_stamp(std::string_view stamp);
/// The value without the "Z" of UTC.
std::string_view without_utc_mark(std::string_view stamp);

std::string date_stamp(Date date);
std::string time_stamp(DateTime time);

/// Whether the time's year has four digits, as that of a stamp must.
bool fits_a_stamp(DateTime time);

} // namespace tavix::ics
