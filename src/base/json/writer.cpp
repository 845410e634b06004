/*
 * Two writers that take the same kind of calls: TextWriter makes JSON text, ValueWriter a Value.
 * TextWriter appends to a buffer that is larger than the text, with m_size telling how much is in
 * use, and separate() decides from m_after what goes between one item and the next. ValueWriter
 * keeps a stack of open containers and puts each finished value into the topmost. Calls must be
 * properly nested, with a key before each value in an object. Two functions at the end deal with
 * text beyond ASCII.
 */
#include "base/json/writer.h"

#include "base/utf8.h"

#include <fmt/core.h>
#include <sys/mman.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

namespace tavix::json {

namespace {

// Both -9223372036854775808 and 18446744073709551615 take 20 characters.
constexpr std::size_t longest_integer = 20;
constexpr std::size_t indent = 2;

/// The bytes that go into a string without a second look.
constexpr auto is_plain = [] {
    std::array<bool, 256> plain{};
    // Bytes from 0x80 up stay out as well, so that they are decoded before they are written.
    for (std::size_t byte = 0x20; byte < 0x80; ++byte)
        plain[byte] = byte != '"' && byte != '\\';
    return plain;
}();

/// The text up to its first byte that is not plain.
std::string_view plain_prefix(std::string_view text)
{
    const auto* const end = std::ranges::find_if_not(text, [](unsigned char byte) { return is_plain[byte]; });
    return {text.begin(), end};
}

using Word = std::uint64_t;

/// The top bit of each byte of a word, which only bytes beyond ASCII have.
constexpr Word high_bits = 0x8080'8080'8080'8080;

// Copied with memcpy because the offset need not be aligned for a word. Eight bytes must be left
// from there on.
Word word_at(std::string_view text, std::size_t offset)
{
    Word word = 0;
    std::memcpy(&word, text.data() + offset, sizeof(word));
    return word;
}

/// How many bytes of the word are beyond ASCII: their top bits, each moved to the bottom of its byte,
/// added up in the top byte.
constexpr std::size_t high_bytes_in(Word word)
{
    // Each byte is 0 or 1 by then, so the sum is at most 8 and nothing carries over from one byte
    // into the next.
    constexpr Word ones = 0x0101'0101'0101'0101;
    return static_cast<std::size_t>((((word & high_bits) >> 7) * ones) >> 56);
}

/// The ASCII text from `offset` up to the next byte beyond ASCII, looked at a word at a time.
std::string_view ascii_run(std::string_view text, std::size_t offset)
{
    auto end = offset;
    while (end + sizeof(Word) <= text.size() && (word_at(text, end) & high_bits) == 0)
        end += sizeof(Word);
    // Takes the bytes left over at the end, and finds the exact place within the word that stopped
    // the loop above.
    while (end < text.size() && static_cast<unsigned char>(text[end]) < 0x80)
        ++end;
    return text.substr(offset, end - offset);
}

/// Appends the escape of a character beyond ASCII, or of half of one: \u and four hexadecimal digits.
void append_escape(std::string& text, char16_t unit)
{
    constexpr std::string_view digits = "0123456789abcdef";
    const std::array<char, 6> escape{
        '\\', 'u', digits[unit >> 12], digits[(unit >> 8) & 0xF], digits[(unit >> 4) & 0xF], digits[unit & 0xF]};
    text.append(escape.data(), escape.size());
}

/// Filling a buffer of many megabytes is mostly page faults, and a huge page takes one where others take 512.
void ask_for_huge_pages(std::string& buffer)
{
    constexpr std::size_t huge_page = std::size_t{2} << 20;
    void* start = buffer.data();
    auto size = buffer.size();
    // std::align moves `start` up to a 2 MiB boundary and takes the skipped bytes off `size`,
    // which is then cut to whole pages. A 5 MiB buffer that begins 1 MiB past a boundary has 4 MiB
    // left, two pages. The result is ignored, since this is only a hint.
    if (size > 2 * huge_page && std::align(huge_page, huge_page, start, size) != nullptr)
        madvise(start, size / huge_page * huge_page, MADV_HUGEPAGE);
}

std::string escape_of(char32_t character)
{
    switch (character) {
    case '"': return "\\\"";
    case '\\': return "\\\\";
    case '\b': return "\\b";
    case '\f': return "\\f";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    default: return fmt::format("\\u{:04x}", static_cast<unsigned>(character));
    }
}

} // namespace

TextWriter::TextWriter(Style style)
    : m_style(style)
{
    // Leaves m_after alone, so the first value is not set off from the mark by a comma.
    if (style == Style::File)
        put(utf8::byte_order_mark);
}

// Only the m_size bytes in use are copied; those behind them mean nothing until they are written.
// Pointers from room_for() are invalid afterwards.
void TextWriter::grow(std::size_t size)
{
    // Unlike resize(), this leaves the pages that are never written untouched.
    std::string larger;
    larger.resize_and_overwrite(size, [size](char*, std::size_t) { return size; });
    ask_for_huge_pages(larger);
    m_buffer.copy(larger.data(), m_size);
    m_buffer = std::move(larger);
}

// Makes room in one step for output whose size is roughly known, without changing the text.
void TextWriter::expect(std::size_t bytes)
{
    if (m_buffer.size() - m_size < bytes)
        grow(m_size + bytes);
}

// Gives the place to write `count` bytes but doesn't count them as written: the caller has to
// raise m_size.
[[gnu::always_inline]] inline char* TextWriter::room_for(std::size_t count)
{
    // Doubling keeps the number of copies small as the text grows, and the 64 spares a short text
    // several steps: 10 bytes into an empty buffer make it 84.
    if (m_buffer.size() - m_size < count) [[unlikely]]
        grow((m_size + count) * 2 + 64);
    return m_buffer.data() + m_size;
}

[[gnu::always_inline]] inline void TextWriter::put(std::string_view bytes)
{
    std::memcpy(room_for(bytes.size()), bytes.data(), bytes.size());
    m_size += bytes.size();
}

void TextWriter::new_line()
{
    put(m_style == Style::File ? "\r\n" : "\n");
    std::memset(room_for(m_depth * indent), ' ', m_depth * indent);
    m_size += m_depth * indent;
}

// A comma goes only after a value, and a new line also after an opening bracket; after a key there
// is neither. It marks a value as written, so key() and open() must set m_after again afterwards.
[[gnu::always_inline]] inline void TextWriter::separate()
{
    if (m_after == After::Value)
        put(",");
    if (m_after != After::Nothing && m_style != Style::Compact)
        new_line();
    m_after = After::Value;
}

void TextWriter::line_break()
{
    // Pretty text has a line for each element already.
    if (m_style == Style::Compact)
        put("\n");
}

// Puts no comma before the text, so one that is needed there must be part of it. Empty text leaves
// m_after as it was, or the next element after an opening bracket would get a comma.
void TextWriter::raw_elements(std::string_view json)
{
    if (json.empty())
        return;
    put(json);
    m_after = After::Value;
}

void TextWriter::raw(std::string_view json)
{
    separate();
    put(json);
}

void TextWriter::boolean(bool truth)
{
    separate();
    truth ? put("true") : put("false");
}

void TextWriter::integer(std::int64_t number)
{
    char digits[longest_integer];
    raw({digits, std::to_chars(digits, std::end(digits), number).ptr});
}

void TextWriter::unsigned_integer(std::uint64_t number)
{
    char digits[longest_integer];
    raw({digits, std::to_chars(digits, std::end(digits), number).ptr});
}

void TextWriter::fraction(double number)
{
    // JSON has no form for infinities and NaN.
    if (!std::isfinite(number))
        return null();
    // Negative zero takes the long way, which keeps its sign and gives "-0.0".
    if (number == 0 && !std::signbit(number)) // by far the commonest
        return raw("0.0");
    auto digits = fmt::format("{}", number);
    // 3.0 is formatted as "3" and gets the ending, while "0.5" and "1e+20" already show that they
    // are fractions.
    if (digits.find_first_of(".e") == std::string::npos)
        digits += ".0"; // so that it reads back as the same kind
    raw(digits);
}

void TextWriter::string(std::string_view text)
{
    separate();
    quote(text);
}

[[gnu::always_inline]] inline void TextWriter::end_key()
{
    m_style == Style::Compact ? put(":") : put(": ");
    // Keeps the value on the key's line, without a comma.
    m_after = After::Nothing;
}

void TextWriter::key(std::string_view name)
{
    separate();
    quote(name);
    end_key();
}

// For names that need no escaping, as the bytes are copied unseen. Room for the name and both
// quotes is asked for once: "id" takes 4 bytes.
void TextWriter::plain_key(std::string_view name)
{
    separate();
    auto* const out = room_for(name.size() + 2);
    out[0] = '"';
    out[name.size() + 1] = '"';
    m_size += name.size() + 2;
    std::memcpy(out + 1, name.data(), name.size());
    end_key();
}

void TextWriter::open(char bracket)
{
    separate();
    put({&bracket, 1});
    ++m_depth;
    m_after = After::Bracket;
}

void TextWriter::close(char bracket)
{
    // Lowered before the new line, so that the bracket is indented like the line that opened the
    // container. An empty container gets no new line and stays "[]" or "{}".
    --m_depth;
    if (m_after == After::Value && m_style != Style::Compact)
        new_line();
    put({&bracket, 1});
    m_after = After::Value;
}

// Copies runs of plain bytes whole and leaves the character between two runs to put_special(),
// which moves `offset` past it.
void TextWriter::quote(std::string_view text)
{
    put("\"");
    for (std::size_t offset = 0; offset < text.size();) {
        const auto plain = plain_prefix(text.substr(offset));
        put(plain);
        offset += plain.size();
        if (offset < text.size())
            put_special(text, offset);
    }
    put("\"");
}

void TextWriter::put_special(std::string_view text, std::size_t& offset)
{
    const auto start = offset;
    const auto character = utf8::next(text, offset);
    if (character < 0x80)
        put(escape_of(character));
    else if (character == utf8::replacement)
        put("\uFFFD");
    else if (character > 0xFFFF && m_style == Style::File)
        put(fmt::format("\\u{:04X}\\u{:04X}", unsigned{U16_LEAD(character)}, unsigned{U16_TRAIL(character)}));
    else
        put(text.substr(start, offset - start));
}

std::string TextWriter::take()
{
    // Cuts off the unused end of the buffer and sets the length back to zero along with it.
    m_buffer.resize(std::exchange(m_size, 0));
    return std::exchange(m_buffer, {});
}

void ValueWriter::key(std::string_view name)
{
    // The member starts out as null, and add() fills in its value when that is complete.
    m_open.back().members.push_back({std::string(name), {}});
}

void ValueWriter::end_array()
{
    add(close().elements);
}

void ValueWriter::end_object()
{
    // Object sorts the members and keeps the last of those with the same key.
    add(Object(close().members));
}

// Takes the container off the stack before its value is added, so that add() puts it into the one
// around it.
ValueWriter::Container ValueWriter::close()
{
    auto container = std::move(m_open.back());
    m_open.pop_back();
    return container;
}

// A container that has members is an object, whose latest key is waiting for this value; one
// without is taken for an array. With nothing open, the value is the whole result.
void ValueWriter::add(Value value)
{
    if (m_open.empty())
        m_result = std::move(value);
    else if (auto& container = m_open.back(); container.members.empty())
        container.elements.push_back(std::move(value));
    else
        container.members.back().value = std::move(value);
}

// Counts bytes, not characters, so "é" counts as 2. The bytes after the last whole word each add
// their top bit.
std::size_t bytes_beyond_ascii(std::string_view text)
{
    std::size_t count = 0;
    std::size_t offset = 0;
    for (; offset + sizeof(Word) <= text.size(); offset += sizeof(Word))
        count += high_bytes_in(word_at(text, offset));
    for (; offset < text.size(); ++offset)
        count += static_cast<unsigned char>(text[offset]) >> 7;
    return count;
}

// ASCII is copied unchanged, quotes and backslashes included, so this suits text that is already
// JSON and not a bare string.
std::string ascii_escaped(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size() + text.size() / 8);
    for (std::size_t offset = 0; offset < text.size();) {
        const auto ascii = ascii_run(text, offset);
        escaped.append(ascii);
        offset += ascii.size();
        if (offset == text.size())
            break;
        const auto character = utf8::next(text, offset);
        if (character > 0xFFFF) {
            append_escape(escaped, U16_LEAD(character));
            append_escape(escaped, U16_TRAIL(character));
        } else {
            append_escape(escaped, static_cast<char16_t>(character));
        }
    }
    return escaped;
}

} // namespace tavix::json
