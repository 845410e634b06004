#pragma once

#include "ics/component.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace tavix::ics {

/// The named property as a TEXT value, unescaped and trimmed; none when it is missing or blank.
std::optional<std::string> text_value(const Component& component, std::string_view name);

/// Reads a DURATION value such as "-P1DT2H".
std::optional<std::chrono::seconds> parse_duration(std::string_view value);

/// `value` without the plus signs that it begins with.
std::string_view without_plus_signs(std::string_view value);

} // namespace tavix::ics
