#pragma once

#include "base/civil_time.h"
#include "ics/component.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace tavix::ics {

/// The named property as a TEXT value, unescaped and trimmed; none when it is missing or blank.
std::optional<std::string> text_value(const Component& component, std::string_view name);

/// A DURATION value: its days (a week is seven), which go by the calendar, and the seconds of its hours,
/// minutes and seconds, which are real time. Both are negative for a duration back in time.
struct DurationParts {
    std::int64_t days = 0;
    std::int64_t seconds = 0;

    std::chrono::seconds total() const { return std::chrono::seconds(days * seconds_per_day + seconds); }
};

/// Reads a DURATION value such as "-P1DT2H".
std::optional<std::chrono::seconds> parse_duration(std::string_view value);
std::optional<DurationParts> parse_duration_parts(std::string_view value);

/// `value` without the plus signs that it begins with.
std::string_view without_plus_signs(std::string_view value);

} // namespace tavix::ics
