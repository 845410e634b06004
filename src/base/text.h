#pragma once

#include <charconv>
#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// Everyday operations on UTF-8 text. Views that are returned point into the argument.
namespace tavix::text {

/// Whether the character has Unicode's White_Space property.
bool is_space(char32_t character);

constexpr bool is_digit(char byte)
{
    return byte >= '0' && byte <= '9';
}

constexpr bool is_ascii_letter(char byte)
{
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}

/// Whether the text is one or more ASCII digits.
bool all_digits(std::string_view text);

std::string_view trim(std::string_view text);
std::string_view trim_start(std::string_view text);
std::string_view trim_end(std::string_view text);

/// The pieces between the separators, empty ones included.
std::vector<std::string_view> split(std::string_view text, char separator);

/// What stands before and after the first separator.
std::optional<std::pair<std::string_view, std::string_view>> split_once(std::string_view text, char separator);

/// Takes the next piece and its separator off the front of `rest`; the last piece needs no separator.
constexpr std::string_view take_until(std::string_view& rest, char separator)
{
    const auto piece = rest.substr(0, rest.find(separator));
    rest.remove_prefix(piece.size() < rest.size() ? piece.size() + 1 : piece.size());
    return piece;
}

/// The runs of characters between white space.
std::vector<std::string_view> words(std::string_view text);

/// The lines, ended by LF or CR LF. A final line end adds no empty line.
std::vector<std::string_view> lines(std::string_view text);

std::string join(const auto& pieces, std::string_view separator)
{
    std::string joined;
    bool first = true;
    for (const auto& piece : pieces) {
        if (!std::exchange(first, false))
            joined += separator;
        joined += piece;
    }
    return joined;
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to);

/// The first `most` characters (code points), or a few fewer so as to end between two of what a person sees as
/// one character: no letter loses its marks, no emoji its skin tone or the rest of its family, no flag a half. A
/// single such character longer than `most` is cut between code points.
std::string_view shortened(std::string_view text, std::size_t most);

/// The text as a desktop lays it out the way that it is meant to run: a window's title, a tooltip or a notification
/// runs the way of its first letter (or embedding, or override), for which the desktops' layouts look inside isolates
/// too, so an Arabic title that begins with a name in Latin letters, or an English one that begins with a Hebrew name,
/// would run the other way, and its parts would stand in the wrong order. Such a text, or one without letters, begins
/// with a mark of its direction.
std::string stating_direction(std::string_view text, bool right_to_left);

/// Unicode's full case mappings, the same in every language. They may change the length.
std::string lower(std::string_view text);
std::string upper(std::string_view text);

/// What tells one name from another to a person: the same letters written composed or decomposed, in
/// full-width or another compatibility form, in either case (Unicode's folding: "Straße" and "STRASSE"), or
/// with invisible characters among them ("Wor\u200Bk") give the same key. Only for comparing; never shown.
std::string name_key(std::string_view text);

std::string ascii_lower(std::string_view text);
std::string ascii_upper(std::string_view text);
bool equal_ignoring_ascii_case(std::string_view left, std::string_view right);
bool starts_with_ignoring_ascii_case(std::string_view text, std::string_view start);

/// The whole text as a decimal number that fits: digits after at most one "+" (or "-", for a signed type).
template <std::integral Number>
std::optional<Number> to_number(std::string_view text)
{
    if (text.size() > 1 && text[0] == '+' && is_digit(text[1]))
        text.remove_prefix(1);
    Number number{};
    const auto* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    if (error != std::errc{} || stop != end)
        return std::nullopt;
    return number;
}

} // namespace tavix::text
