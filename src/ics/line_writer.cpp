#include "ics/line_writer.h"

namespace tavix::ics {
namespace {

constexpr std::size_t max_line_bytes = 75;

bool continues_a_character(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0U) == 0x80U;
}

/// How many bytes of `line` fit into `room` without splitting a character.
std::size_t fitting_bytes(std::string_view line, std::size_t room)
{
    constexpr std::size_t max_continuation_bytes = 3;
    auto size = room;
    while (size > room - max_continuation_bytes && continues_a_character(line[size]))
        --size;
    return size;
}

/// A text value holds no control character but the tab; readers such as libical stop the whole file at a NUL.
bool is_control(char byte)
{
    constexpr unsigned char first_printable = 0x20;
    constexpr unsigned char delete_character = 0x7F;
    const auto code = static_cast<unsigned char>(byte);
    return (code < first_printable && byte != '\t') || code == delete_character;
}

} // namespace

void LineWriter::add(std::string_view line)
{
    for (auto room = max_line_bytes; line.size() > room; room = max_line_bytes - 1) {
        const auto size = fitting_bytes(line, room);
        m_text.append(line.substr(0, size)).append("\r\n ");
        line.remove_prefix(size);
    }
    m_text.append(line).append("\r\n");
}

void LineWriter::add_text(std::string_view name, std::string_view value)
{
    auto line = std::string(name) + ':';
    char previous = 0;
    for (const char c : value) {
        if (c == '\\' || c == ';' || c == ',')
            line.append({'\\', c});
        else if (c == '\r' || c == '\n') {
            if (c == '\r' || previous != '\r')
                line += "\\n";
        } else if (!is_control(c))
            line += c;
        previous = c;
    }
    add(line);
}

} // namespace tavix::ics
