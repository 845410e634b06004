#pragma once

#include "base/civil_time.h"

#include <cstdint>
#include <optional>
#include <string_view>

/// Readers of the lower-case words and numbers that the patterns capture.
namespace tavix::quick {

/// ASCII digits whose value fits 32 bits.
std::optional<std::uint32_t> group_number(std::string_view text);

/// A decimal number such as 1.5; one too large to hold is infinite.
std::optional<double> group_float(std::string_view text);

/// Digits, or a Thai number word from one to twelve.
std::optional<std::uint32_t> thai_number(std::string_view text);

/// The number that an English ordinal word such as "first", "twelfth" or "twenty-first" stands for, up to
/// the thirty-ninth.
std::optional<std::uint32_t> ordinal_number(std::string_view word);

/// The month, 1 to 12, that an English or Thai name or abbreviation stands for.
std::optional<std::uint32_t> month_number(std::string_view name);

/// The weekday that an English or Thai name or abbreviation stands for.
std::optional<Weekday> weekday_number(std::string_view name);

/// The time that a part of the day stands for: "morning" and "เช้า" 09:00, "afternoon" and "บ่าย" 14:00,
/// "evening" and "เย็น" 18:00, any other ("night", "ค่ำ") 20:00.
TimeOfDay part_of_day_time(std::string_view word);

/// That time of day; none without both parts or beyond 23:59.
std::optional<TimeOfDay> make_time(std::optional<std::uint32_t> hour, std::optional<std::uint32_t> minute = 0);

enum class Meridiem { None, Am, Pm };

/// Whether a time such as "3pm" or "9 a.m." says which half of the day it means.
Meridiem meridiem_of(std::string_view text);

/// Reads "9", "9:30", "9.30pm" and the like. `implied` counts when the text has no am or pm of its own.
std::optional<TimeOfDay> read_time(std::string_view text, Meridiem implied = Meridiem::None);

/// A date as people write it: the year may be short or of the Buddhist era, and without one the date
/// is its next return from today on, within a year. None for a day that does not exist.
std::optional<Date> make_date(std::optional<std::uint32_t> day, std::optional<std::uint32_t> month,
                              std::optional<std::uint32_t> year, Date today);

} // namespace tavix::quick
