#include "ics/values.h"

#include "base/text.h"

#include <cctype>
#include <cstdint>
#include <limits>

namespace tavix::ics {
namespace {

constexpr std::int64_t max_duration_seconds = std::numeric_limits<std::int64_t>::max() / 1000;

/// Whether a backslash before `c` escapes it. The calendar format escapes "\\", ";" and "," and writes a line
/// break as "\\n"; some programs escape other marks too, such as ":" and '"'. Before a letter, a digit, a blank,
/// a character beyond ASCII or the end of the value a backslash escapes nothing: it is one of the text, which a
/// program wrote unescaped, as in a path "C:\\Users\\Anna".
bool is_escaped(char c)
{
    return c == 'n' || c == 'N' || std::ispunct(static_cast<unsigned char>(c)) != 0;
}

std::string unescape(std::string_view value)
{
    std::string plain;
    plain.reserve(value.size());
    for (auto backslash = value.find('\\'); backslash != std::string_view::npos; backslash = value.find('\\')) {
        plain += value.substr(0, backslash);
        value.remove_prefix(backslash + 1);
        if (value.empty() || !is_escaped(value.front())) {
            plain += '\\';
            continue;
        }
        plain += value.front() == 'n' || value.front() == 'N' ? '\n' : value.front();
        value.remove_prefix(1);
    }
    plain += value;
    return plain;
}

std::optional<std::int64_t> date_unit_seconds(char unit)
{
    switch (unit) {
    case 'W': return 604'800;
    case 'D': return 86'400;
    default: return std::nullopt;
    }
}

std::optional<std::int64_t> time_unit_seconds(char unit)
{
    switch (unit) {
    case 'H': return 3'600;
    case 'M': return 60;
    case 'S': return 1;
    default: return std::nullopt;
    }
}

/// Adds up the numbers and units that follow a duration's "P": the days of its date part and the
/// seconds of its time part apart.
std::optional<DurationParts> parts_of(std::string_view parts)
{
    DurationParts total;
    std::string digits;
    bool in_time_part = false;
    for (const char c : parts) {
        if (c == 'T') {
            in_time_part = true;
        } else if (text::is_digit(c)) {
            digits += c;
        } else {
            const auto count = text::to_number<std::int64_t>(digits);
            const auto unit = in_time_part ? time_unit_seconds(c) : date_unit_seconds(c);
            if (!count || !unit || *count > (max_duration_seconds - total.total().count()) / *unit)
                return std::nullopt;
            (in_time_part ? total.seconds : total.days) += *count * *unit / (in_time_part ? 1 : seconds_per_day);
            digits.clear();
        }
    }
    return total;
}

} // namespace

std::optional<std::string> text_value(const Component& component, std::string_view name)
{
    const auto* property = find_property(component, name);
    if (!property)
        return std::nullopt;

    auto plain = unescape(property->value);
    const auto trimmed = text::trim(plain);
    if (trimmed.empty())
        return std::nullopt;
    if (trimmed.size() < plain.size())
        return std::string(trimmed);
    return plain;
}

std::optional<std::chrono::seconds> parse_duration(std::string_view written)
{
    return parse_duration_parts(written).transform(&DurationParts::total);
}

std::optional<DurationParts> parse_duration_parts(std::string_view written)
{
    // The calendar format reads the letters of a duration in either case.
    const auto upper = text::ascii_upper(text::trim(written));
    std::string_view value = upper;
    const bool negative = value.starts_with('-');
    value = negative ? value.substr(1) : without_plus_signs(value);
    if (!value.starts_with('P'))
        return std::nullopt;

    auto parts = parts_of(value.substr(1));
    if (parts && negative)
        *parts = {.days = -parts->days, .seconds = -parts->seconds};
    return parts;
}

std::string_view without_plus_signs(std::string_view value)
{
    while (value.starts_with('+'))
        value.remove_prefix(1);
    return value;
}

} // namespace tavix::ics
