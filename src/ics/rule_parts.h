#pragma once

#include "base/civil_time.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// The syntax of an RRULE, which events and time zones share.

namespace tavix::ics {

/// The values of a rule by their upper-case keys. They point into the rule's text.
using RuleParts = std::map<std::string, std::string_view, std::less<>>;

RuleParts rule_parts(std::string_view rule);

std::optional<std::string_view> find_part(const RuleParts& parts, std::string_view key);

/// One item of BYDAY: "MO", "2TU" or "-1FR".
struct WeekdayEntry {
    std::int32_t ordinal = 0; ///< 0 when it has none.
    Weekday weekday = Weekday::Sunday;
};

std::optional<WeekdayEntry> parse_weekday_entry(std::string_view entry);

/// "SU" to "SA".
std::string_view weekday_code(Weekday weekday);

} // namespace tavix::ics
