#include "base/json/writer.h"

#include "base/utf8.h"

#include <fmt/core.h>
#include <unicode/utf16.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace tavix::json {

namespace {

constexpr std::size_t longest_integer = 20;
constexpr std::size_t indent = 2;

/// The bytes that go into a string without a second look.
constexpr auto is_plain = [] {
    std::array<bool, 256> plain{};
    for (std::size_t byte = 0x20; byte < 0x80; ++byte)
        plain[byte] = byte != '"' && byte != '\\';
    return plain;
}();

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
    if (style == Style::File)
        put(utf8::byte_order_mark);
}

inline char* TextWriter::room_for(std::size_t count)
{
    if (m_buffer.size() - m_size < count) [[unlikely]] {
        // Unlike resize(), this leaves the pages that are never written untouched.
        const auto size = (m_size + count) * 2 + 64;
        m_buffer.resize(m_size);
        m_buffer.resize_and_overwrite(size, [size](char*, std::size_t) { return size; });
    }
    return m_buffer.data() + m_size;
}

inline void TextWriter::put(std::string_view bytes)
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

inline void TextWriter::separate()
{
    if (m_after == After::Value)
        put(",");
    if (m_after != After::Nothing && m_style != Style::Compact)
        new_line();
    m_after = After::Value;
}

void TextWriter::raw(std::string_view json)
{
    separate();
    put(json);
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
    if (!std::isfinite(number))
        return null();
    auto digits = fmt::format("{}", number);
    if (digits.find_first_of(".e") == std::string::npos)
        digits += ".0"; // so that it reads back as the same kind
    raw(digits);
}

void TextWriter::string(std::string_view text)
{
    separate();
    quote(text);
}

void TextWriter::key(std::string_view name)
{
    separate();
    quote(name);
    put(":");
    if (m_style != Style::Compact)
        put(" ");
    m_after = After::Nothing;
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
    --m_depth;
    if (m_after == After::Value && m_style != Style::Compact)
        new_line();
    put({&bracket, 1});
    m_after = After::Value;
}

void TextWriter::quote(std::string_view text)
{
    put("\"");
    for (std::size_t offset = 0; offset < text.size();) {
        auto* const start = room_for(text.size() - offset);
        auto* out = start;
        while (offset < text.size() && is_plain[static_cast<unsigned char>(text[offset])])
            *out++ = text[offset++];
        m_size += static_cast<std::size_t>(out - start);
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
    m_buffer.resize(std::exchange(m_size, 0));
    return std::exchange(m_buffer, {});
}

void ValueWriter::key(std::string_view name)
{
    m_open.back().members.push_back({std::string(name), {}});
}

void ValueWriter::end_array()
{
    add(close().elements);
}

void ValueWriter::end_object()
{
    add(Object(close().members));
}

ValueWriter::Container ValueWriter::close()
{
    auto container = std::move(m_open.back());
    m_open.pop_back();
    return container;
}

void ValueWriter::add(Value value)
{
    if (m_open.empty())
        m_result = std::move(value);
    else if (auto& container = m_open.back(); container.members.empty())
        container.elements.push_back(std::move(value));
    else
        container.members.back().value = std::move(value);
}

} // namespace tavix::json
