#include "ics/values.h"

#include "base/base64.h"
#include "base/charsets.h"
#include "base/text.h"
#include "base/utf8.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <iterator>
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

/// The bytes that a value written as quoted-printable stands for, as vCalendar 1.0 writes texts beyond ASCII and line
/// breaks: "Caf=C3=A9=0D=0A" is "Café" and a line break in UTF-8. An "=" before anything but two hexadecimal digits
/// is one of the text, but for one that ends the value: a line break with nothing after it, as before the next
/// property.
std::string quoted_printable_bytes(std::string_view value)
{
    const auto hex_value = [](char c) {
        constexpr char lower_case_bit = 0x20;
        if (text::is_digit(c))
            return c - '0';
        return std::isxdigit(static_cast<unsigned char>(c)) != 0 ? (c | lower_case_bit) - 'a' + 10 : -1;
    };
    std::string bytes;
    bytes.reserve(value.size());
    if (value.ends_with('='))
        value.remove_suffix(1);
    for (std::size_t at = 0; at < value.size(); ++at) {
        const auto high = at + 2 < value.size() && value[at] == '=' ? hex_value(value[at + 1]) : -1;
        const auto low = high >= 0 ? hex_value(value[at + 2]) : -1;
        if (low < 0) {
            bytes += value[at];
            continue;
        }
        bytes += static_cast<char>(high * 16 + low);
        at += 2;
    }
    return bytes;
}

/// The bytes that a value written as base64 stands for, whatever blanks its folds leave in it; none for a value that
/// isn't base64.
std::optional<std::string> base64_bytes(std::string_view value)
{
    std::string letters;
    std::ranges::copy_if(value, std::back_inserter(letters),
                         [](char c) { return std::isspace(static_cast<unsigned char>(c)) == 0; });
    return base64::decode(letters);
}

/// The text that the bytes of an encoded value stand for, with its line breaks as "\n". The bytes are in the charset
/// that the property names, as phones wrote the texts of their languages, unless they are UTF-8 beyond ASCII; without
/// a name that ICU knows, they are read as Windows' Latin-1.
std::string text_of_bytes(std::string bytes, std::optional<std::string_view> charset)
{
    // Bytes of another charset beyond ASCII are hardly ever UTF-8 too, and a writer may name another for its UTF-8, as
    // servers do. ASCII alone reads alike in every charset but those written in its letters, as ISO-2022-JP, which
    // the bytes are then in.
    const bool beyond_ascii =
        std::ranges::any_of(bytes, [](char c) { return (static_cast<unsigned char>(c) & 0x80) != 0; });
    if (!beyond_ascii || !utf8::is_valid(bytes)) {
        auto in_charset = charset ? charsets::decoded(bytes, *charset) : std::nullopt;
        bytes = in_charset ? *std::move(in_charset) : utf8::repaired_as_windows_1252(bytes);
    }
    return text::replace_all(text::replace_all(bytes, "\r\n", "\n"), "\r", "\n");
}

/// A property's value as text, as its `ENCODING` writes it: a base64 text stands for its bytes as they are, while
/// quoted-printable, as any other, escapes what it holds.
std::string plain_text(const Property& property)
{
    const auto encoding = find_param(property, "ENCODING");
    const auto is_encoding = [&](std::string_view name) {
        return encoding && text::equal_ignoring_ascii_case(text::trim(*encoding), name);
    };
    const auto charset = find_param(property, "CHARSET");
    if (is_encoding("QUOTED-PRINTABLE"))
        return unescape(text_of_bytes(quoted_printable_bytes(property.value), charset));
    if (is_encoding("BASE64") || is_encoding("B")) {
        if (auto bytes = base64_bytes(property.value))
            return text_of_bytes(*std::move(bytes), charset);
    }
    return unescape(property.value);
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

    auto plain = plain_text(*property);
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
