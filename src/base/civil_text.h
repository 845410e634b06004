#pragma once

#include "base/civil_time.h"
#include "base/result.h"

#include <optional>
#include <string>
#include <string_view>

// The language-independent text forms of dates and times, as files and pages exchange them.
namespace tavix {

/// "2025-03-01". Years outside 0..9999 carry a sign, so that every date reads back.
std::string iso_date(Date date);

/// "2025-03-01T09:30:00".
std::string iso_date_time(DateTime time);

/// "09:30:00".
std::string iso_time(TimeOfDay time);

/// "09:30".
std::string hour_minute_text(TimeOfDay time);

/// Reads "2025-03-01"; fails with "<text> isn't a date: <reason>".
Result<Date> parse_date(std::string_view text);

/// Reads "2025-03-01T09:30:00"; fails with "<text> isn't a time: <reason>".
Result<DateTime> parse_at(std::string_view text);

/// Reads a stored date-time, whose fraction of a second is dropped, or a bare date, which gives
/// its midnight. Fails with "<text>: <reason>".
Result<DateTime> parse_stored_time(std::string_view text);

/// Reads "09:30:00".
std::optional<TimeOfDay> parse_time_of_day(std::string_view text);

/// Reads a 24-hour time from an hour and a minute of one or two digits each. Nothing is trimmed.
std::optional<TimeOfDay> parse_hour_minute(std::string_view hour, std::string_view minute);

} // namespace tavix
