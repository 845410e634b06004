#pragma once

#include "base/civil_time.h"

#include <array>
#include <string_view>

// The names of weekdays and months in the current language.
namespace tavix::labels {

enum class Length : std::uint8_t { Short, Long };

/// "Sunday" or "Sun".
std::string_view weekday_name(Weekday weekday, Length length = Length::Long);

/// A weekday as a sentence names it among those on which a repeat comes back ("every 2 weeks on Monday"), where a
/// language words that apart from the day's name: "às segundas", "le lundi". Elsewhere the long name.
std::string_view repeating_weekday_name(Weekday weekday);

/// "Su": the narrow head of a date picker's column.
std::string_view weekday_letters(Weekday weekday);

/// "January" or "Jan", for a month 1 to 12.
std::string_view month_name(int month, Length length = Length::Long);

/// The seven weekdays, beginning with the first day of the week in effect.
std::array<Weekday, days_per_week> week_days_in_order();

} // namespace tavix::labels
