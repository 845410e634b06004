/*
 * Splits a rule into its keys and values, looks them up, and converts BYDAY items to weekdays and
 * back. The values in the map are views into the rule's text, which must outlive it.
 */
#include "ics/rule_parts.h"

#include "base/text.h"
#include "ics/values.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tavix::ics {
namespace {

constexpr std::size_t code_size = 2;
// Ordered by the numeric value of Weekday, since an index here is cast to a Weekday and back.
constexpr std::array<std::string_view, days_per_week> weekday_codes{"SU", "MO", "TU", "WE", "TH", "FR", "SA"};

} // namespace

RuleParts rule_parts(std::string_view rule)
{
    RuleParts parts;
    while (!rule.empty()) {
        // A piece without an equals sign is skipped, and a repeated key keeps its last value.
        if (const auto part = text::split_once(text::take_until(rule, ';'), '='))
            parts[text::ascii_upper(text::trim(part->first))] = text::trim(part->second);
    }
    return parts;
}

std::optional<std::string_view> find_part(const RuleParts& parts, std::string_view key)
{
    const auto found = parts.find(key);
    return found == parts.end() ? std::nullopt : std::optional(found->second);
}

std::optional<WeekdayEntry> parse_weekday_entry(std::string_view entry)
{
    entry = text::trim(entry);
    if (entry.size() < code_size)
        return std::nullopt;

    const auto prefix = entry.substr(0, entry.size() - code_size);
    // "-1FR" splits into -1 and FR, while 0MO ends up the same as plain MO.
    const auto ordinal = prefix.empty() ? 0 : text::to_number<std::int32_t>(without_plus_signs(prefix));
    const auto* code = std::ranges::find(weekday_codes, entry.substr(prefix.size()));
    if (!ordinal || code == weekday_codes.end())
        return std::nullopt;
    return WeekdayEntry{*ordinal, static_cast<Weekday>(code - weekday_codes.begin())};
}

std::string_view weekday_code(Weekday weekday)
{
    return weekday_codes[std::to_underlying(weekday)];
}

} // namespace tavix::ics
