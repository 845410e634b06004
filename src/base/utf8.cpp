/*
 * Checks, repairs and walks UTF-8 with ICU's macros. Decoding goes through one function that gives
 * a negative number for an ill-formed sequence: the search for faults stops there, while stepping
 * forward or back turns it into U+FFFD. Both repairs copy the well-formed stretches unchanged and
 * differ only in what they put in place of a faulty one.
 */
#include "base/utf8.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace tavix::utf8 {

namespace {

constexpr std::size_t longest_character = U8_MAX_LENGTH;

/// As next(), but negative for an ill-formed sequence.
UChar32 decode(std::string_view text, std::size_t& offset)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    UChar32 character = 0;
    // The macro reads the byte at `offset` unchecked, so `offset` must lie before the end. It
    // moves on by at least one byte even when the sequence is ill-formed, without which the loops
    // over a text would not end.
    U8_NEXT(bytes, offset, text.size(), character);
    return character;
}

bool eight_ascii_bytes_at(std::string_view bytes, std::size_t offset)
{
    std::uint64_t word = 0;
    if (bytes.size() - offset < sizeof word)
        return false;
    std::memcpy(&word, bytes.data() + offset, sizeof word);
    // The mask tests the top bit of each byte, so the byte order of the machine makes no
    // difference.
    return (word & 0x8080'8080'8080'8080) == 0;
}

} // namespace

std::optional<std::size_t> first_fault(std::string_view bytes)
{
    for (std::size_t offset = 0; offset < bytes.size();) {
        const auto start = offset;
        if (eight_ascii_bytes_at(bytes, offset))
            offset += 8;
        else if (decode(bytes, offset) < 0)
            return start;
    }
    return std::nullopt;
}

std::string repaired(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size());
    while (auto fault = first_fault(bytes)) {
        text += bytes.substr(0, *fault);
        // next() gives U+FFFD here and moves `*fault` past the faulty sequence, so the line below
        // drops that along with the text already copied. "a\xFFb" adds "a" and U+FFFD, and leaves
        // "b".
        append(text, next(bytes, *fault));
        bytes.remove_prefix(*fault);
    }
    text += bytes;
    return text;
}

std::string repaired_as_windows_1252(std::string_view bytes)
{
    // The characters of 0x80 to 0x9F; those that the code page leaves out keep their own number.
    static constexpr std::array<char16_t, 32> high_controls{
        u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
        u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
        u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
        u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178'};
    std::string text;
    text.reserve(bytes.size());
    while (auto fault = first_fault(bytes)) {
        text += bytes.substr(0, *fault);
        auto end = *fault;
        decode(bytes, end);
        for (const auto byte : bytes.substr(*fault, end - *fault)) {
            const auto code = static_cast<std::uint8_t>(byte);
            // ASCII is never part of an ill-formed sequence, so `code` is at least 0x80 and the
            // index can't wrap. 0x93 takes entry 19, U+201C; 0xE9 keeps its number, U+00E9.
            append(text, code < 0xA0 ? high_controls.at(code - 0x80) : char32_t{code});
        }
        bytes.remove_prefix(end);
    }
    text += bytes;
    return text;
}

char32_t next(std::string_view text, std::size_t& offset)
{
    const auto character = decode(text, offset);
    return character < 0 ? replacement : static_cast<char32_t>(character);
}

char32_t previous(std::string_view text, std::size_t& offset)
{
    const auto end = offset;
    // Goes back over trail bytes to a possible lead byte, four bytes at most. `offset` must not be
    // 0 on entry, or the first step would wrap.
    do {
        --offset;
    } while (offset > 0 && end - offset < longest_character && U8_IS_TRAIL(text[offset]));

    auto after = offset;
    const auto character = next(text, after);
    // What was decoded must end where the walk began, else the last byte alone counts as one
    // U+FFFD. In "a\x80" from 2, the walk reaches "a", which ends at 1, so `offset` becomes 1.
    if (after == end)
        return character;
    offset = end - 1;
    return replacement;
}

void append(std::string& text, char32_t character)
{
    // The macro below checks nothing, and would write bytes that are not UTF-8 for these.
    if (character > 0x10FFFF || U_IS_SURROGATE(character))
        character = replacement;
    char bytes[longest_character];
    std::size_t size = 0;
    U8_APPEND_UNSAFE(bytes, size, character);
    text.append(bytes, size);
}

std::size_t length(std::string_view text)
{
    return static_cast<std::size_t>(std::ranges::count_if(text, [](char byte) { return !U8_IS_TRAIL(byte); }));
}

std::string_view prefix(std::string_view text, std::size_t count)
{
    std::size_t offset = 0;
    for (; count > 0 && offset < text.size(); --count)
        next(text, offset);
    return text.substr(0, offset);
}

std::string_view without_marks(std::string_view text)
{
    while (text.starts_with(byte_order_mark))
        text.remove_prefix(byte_order_mark.size());
    return text;
}

} // namespace tavix::utf8
