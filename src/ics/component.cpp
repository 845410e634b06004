#include "ics/component.h"

#include "base/charsets.h"
#include "base/text.h"
#include "base/utf8.h"
#include "labels/translate.h"

#include <algorithm>
#include <array>
#include <span>

namespace tavix::ics {
namespace {

constexpr std::size_t max_lines = 4'000'000;
constexpr std::size_t max_depth = 100;

/// Lines end in CR LF or a line feed, or in a carriage return in a file of old programs that has no
/// line feed at all.
char line_end_of(std::string_view text)
{
    return text.contains('\n') || !text.contains('\r') ? '\n' : '\r';
}

/// The properties that a writer may put after a quoted-printable value, in the upper case that writers use.
// clang-format off
constexpr auto property_names = std::to_array<std::string_view>({
    "AALARM", "ACTION", "ATTACH", "ATTENDEE", "BEGIN", "CATEGORIES", "CLASS", "COMMENT", "COMPLETED", "CONTACT",
    "CREATED", "DALARM", "DCREATED", "DESCRIPTION", "DTEND", "DTSTAMP", "DTSTART", "DUE", "DURATION", "END",
    "EXDATE", "EXRULE", "GEO", "LAST-MODIFIED", "LOCATION", "MALARM", "ORGANIZER", "PALARM", "PERCENT-COMPLETE",
    "PRIORITY", "PRODID", "RDATE", "RECURRENCE-ID", "RELATED-TO", "REPEAT", "RESOURCES", "RRULE", "SEQUENCE",
    "STATUS", "SUMMARY", "TRANSP", "TRIGGER", "TZ", "UID", "URL", "VERSION",
});
// clang-format on

/// Whether a line begins a property of its own, as a writer names it: the line after a quoted-printable value
/// that ends in "=" is that value's unless it does.
bool begins_property(std::string_view line)
{
    const auto name_end = line.find_first_of(";:");
    if (name_end == std::string_view::npos)
        return false;
    const auto name = line.substr(0, name_end);
    const auto is_name_character = [](char c) { return (c >= 'A' && c <= 'Z') || text::is_digit(c) || c == '-'; };
    return (name.starts_with("X-") && name.size() > 2 && std::ranges::all_of(name, is_name_character)) ||
           std::ranges::find(property_names, name) != property_names.end();
}

/// A content line as it is joined, as far as the "=" with which vCalendar 1.0 breaks a quoted-printable value
/// goes: the value goes on at the start of the next line. Each piece of the line is looked through once.
class SoftBreaks {
public:
    /// The line begins at `start` of the lines joined so far.
    void begin_line(std::size_t start)
    {
        m_searched = start;
        m_name_start = start;
        m_quoted_printable.reset();
        m_soft_break.reset();
    }

    /// `lines` ends in `piece` and a line feed.
    void add_piece(std::string_view lines, std::string_view piece)
    {
        if (!m_quoted_printable) {
            const auto colon = lines.find(':', m_searched);
            // From its line feed, where the next piece goes on if it is folded.
            m_searched = lines.size() - 1;
            if (colon != std::string_view::npos)
                m_quoted_printable = text::ascii_lower(lines.substr(m_name_start, colon - m_name_start))
                                         .contains(";encoding=quoted-printable");
        }
        const auto ending = text::trim_end(piece);
        m_soft_break = m_quoted_printable.value_or(false) && ending.ends_with('=')
                           ? std::optional(lines.size() - 1 - piece.size() + ending.size() - 1)
                           : std::nullopt;
    }

    /// Where the "=" of a soft break that `next` goes on from stands.
    std::optional<std::size_t> soft_break_before(std::string_view next) const
    {
        return begins_property(next) ? std::nullopt : m_soft_break;
    }

private:
    std::size_t m_searched = 0;
    std::size_t m_name_start = 0;
    std::optional<bool> m_quoted_printable;
    std::optional<std::size_t> m_soft_break;
};

/// Joins continuation lines and drops blank ones. Every line of the result ends in a line feed.
std::vector<char> unfold(std::string_view source)
{
    std::vector<char> lines;
    lines.reserve(source.size() + 1);
    const auto line_end = line_end_of(source);
    SoftBreaks soft_breaks;
    while (!source.empty()) {
        // A file made by joining files may have the byte-order mark of each at the start of its lines.
        auto piece = text::take_until(source, line_end);
        if (piece.starts_with(utf8::byte_order_mark.front()))
            piece = utf8::without_marks(piece);
        while (piece.ends_with('\r'))
            piece.remove_suffix(1);

        if (const auto soft_break = lines.empty() ? std::nullopt : soft_breaks.soft_break_before(piece)) {
            lines.resize(*soft_break);
        } else if (!lines.empty() && (piece.starts_with(' ') || piece.starts_with('\t'))) {
            lines.pop_back();
            piece.remove_prefix(1);
        } else if (text::trim(piece).empty()) {
            continue;
        } else {
            soft_breaks.begin_line(lines.size());
        }
        lines.insert(lines.end(), piece.begin(), piece.end());
        lines.push_back('\n');
        soft_breaks.add_piece(std::string_view(lines.data(), lines.size()), piece);
    }
    return lines;
}

/// The components of the standard, none of which holds one of its own kind.
constexpr std::array<std::string_view, 9> standard_components{
    "VCALENDAR", "VEVENT", "VTODO", "VJOURNAL", "VFREEBUSY", "VTIMEZONE", "STANDARD", "DAYLIGHT", "VALARM",
};

/// Where a file joined to one whose last line had no line end begins, in the value of that last line:
/// "END:VCALENDARBEGIN:VCALENDAR", perhaps with the byte-order mark of the second file between.
struct JoinedFile {
    /// The end of the name that the END line closes.
    std::size_t end = 0;
    std::size_t begin = 0;
};

std::optional<JoinedFile> joined_file(std::string_view end_value)
{
    // No component's name holds a colon.
    const auto begin = text::ascii_lower(end_value).find("begin:");
    if (begin == std::string::npos)
        return std::nullopt;
    auto end = begin;
    while (end_value.substr(0, end).ends_with(utf8::byte_order_mark))
        end -= utf8::byte_order_mark.size();
    return JoinedFile{.end = end, .begin = begin};
}

/// Where `separator` first comes outside double quotes, or npos.
std::size_t find_unquoted(std::string_view line, char separator)
{
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == separator && !quoted)
            return i;
    }
    return std::string_view::npos;
}

/// The properties whose values are dates, times or durations, none of which holds a colon.
constexpr std::array<std::string_view, 7> time_properties{
    "DTSTART", "DTEND", "DUE", "RECURRENCE-ID", "EXDATE", "RDATE", "TRIGGER",
};

/// Where the value of a content line begins, after the colon that ends its name and parameters: the
/// first outside quotes, or npos. As the value of a time holds none, such a property's value follows its
/// last colon: some programs write a parameter with a colon of its own unquoted, such as the zone
/// "(UTC+01:00) Amsterdam, Berlin".
std::size_t value_colon(std::string_view line)
{
    const auto colon = find_unquoted(line, ':');
    const auto name_end = line.find_first_of(";:");
    if (colon == std::string_view::npos || line[name_end] != ';')
        return colon;
    const auto name = text::trim(line.substr(0, name_end));
    const bool is_time = std::ranges::any_of(
        time_properties, [&](std::string_view time) { return text::equal_ignoring_ascii_case(name, time); });
    return is_time ? line.rfind(':') : colon;
}

/// Builds the component tree out of unfolded lines, whose names it puts in upper case in place.
class TreeBuilder {
public:
    explicit TreeBuilder(std::span<char> lines)
        : m_lines(lines)
    {}

    Result<Component> build()
    {
        std::string_view rest(m_lines.data(), m_lines.size());
        for (std::size_t count = 0; !rest.empty(); ++count) {
            if (count == max_lines)
                return fail(labels::tr("that calendar is too large to read"));
            add_line(text::take_until(rest, '\n'));
            if (m_open.size() > max_depth)
                return fail(labels::tr("that calendar is nested too deeply to read"));
        }
        while (m_open.size() > 1)
            close_component();
        return std::move(m_open.front());
    }

private:
    void add_line(std::string_view line)
    {
        const auto colon = value_colon(line);
        if (colon == std::string_view::npos)
            return;

        auto params = line.substr(0, colon);
        const auto name = as_name(text::take_until(params, ';'));
        auto value = line.substr(colon + 1);
        if (name == "END") {
            if (const auto joined = joined_file(value)) {
                add_line(line.substr(0, colon + 1 + joined->end));
                add_line(value.substr(joined->begin));
                return;
            }
        }
        if (name == "BEGIN") {
            begin(as_name(value));
        } else if (name == "END" && m_open.size() > 1) {
            close_named(as_name(value));
        } else {
            // A rule's parts and values are words of the standard, which may come in any letter case.
            if (name == "RRULE")
                value = in_upper_case(value);
            m_open.back().properties.push_back({name, params, value});
        }
    }

    /// No component of the standard holds one of its own kind: one that begins while one of its kind is
    /// open comes after it, in a file that left out the END or was joined to one cut short.
    void begin(std::string_view name)
    {
        if (std::ranges::find(standard_components, name) != standard_components.end()) {
            for (std::size_t at = 1; at < m_open.size(); ++at) {
                if (m_open[at].name != name)
                    continue;
                while (m_open.size() > at)
                    close_component();
                break;
            }
        }
        m_open.emplace_back().name = name;
    }

    /// Closes the component that an END names, and those opened in it that some programs leave open,
    /// such as an alarm. An END that names no open component closes the last opened, unless that is a
    /// calendar, which only its own END closes: the END of one that another of its kind closed comes too.
    void close_named(std::string_view name)
    {
        std::size_t closing = m_open.back().name == "VCALENDAR" ? 0 : 1;
        for (auto at = m_open.size() - 1; at > 0; --at) {
            if (m_open[at].name == name) {
                closing = m_open.size() - at;
                break;
            }
        }
        for (; closing > 0; --closing)
            close_component();
    }

    void close_component()
    {
        m_open[m_open.size() - 2].children.push_back(std::move(m_open.back()));
        m_open.pop_back();
    }

    std::string_view as_name(std::string_view part)
    {
        const auto name = text::trim(part);
        return name.empty() ? std::string_view() : in_upper_case(name);
    }

    /// Puts the ASCII letters of a part of the lines in upper case, in place.
    std::string_view in_upper_case(std::string_view part)
    {
        for (char& c : m_lines.subspan(static_cast<std::size_t>(part.data() - m_lines.data()), part.size())) {
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        }
        return part;
    }

    std::span<char> m_lines;
    std::vector<Component> m_open = std::vector<Component>(1);
};

std::string_view without_quotes(std::string_view value)
{
    while (value.starts_with('"'))
        value.remove_prefix(1);
    while (value.ends_with('"'))
        value.remove_suffix(1);
    return value;
}

/// The length of the line end at the start of `rest`, 0 when there is none. Some programs end their lines
/// in more than one carriage return before the line feed.
std::size_t line_end_size(std::string_view rest, char line_end)
{
    if (line_end == '\r')
        return rest.starts_with('\r') ? 1 : 0;
    const auto returns = std::min(rest.find_first_not_of('\r'), rest.size());
    return rest.substr(returns).starts_with('\n') ? returns + 1 : 0;
}

bool is_continuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

/// The bytes with each fold that falls inside a UTF-8 character joined.
std::string with_split_characters_joined(std::string_view bytes)
{
    std::string joined;
    joined.reserve(bytes.size());
    const auto line_end = line_end_of(bytes);
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        const auto rest = bytes.substr(at);
        const auto end = line_end_size(rest, line_end);
        const auto fold = end + 1;
        if (end != 0 && rest.size() > fold && (rest[end] == ' ' || rest[end] == '\t') && is_continuation(rest[fold])) {
            at += end;
            continue;
        }
        joined += bytes[at];
    }
    return joined;
}

/// The content line at the start of `rest` with the lines that a fold joins to it, and their line ends.
std::string_view folded_line(std::string_view rest, char line_end)
{
    auto end = rest.find(line_end);
    while (end != std::string_view::npos && end + 1 < rest.size() && (rest[end + 1] == ' ' || rest[end + 1] == '\t'))
        end = rest.find(line_end, end + 1);
    return rest.substr(0, end == std::string_view::npos ? rest.size() : end + 1);
}

/// A content line with its value read in the charset that the line names, and its name and parameters as the rest of
/// the file; none where it names none that can be read.
std::optional<std::string> in_named_charset(std::string_view line)
{
    const auto colon = find_unquoted(line, ':');
    const auto name_end = line.find_first_of(";:");
    if (colon == std::string_view::npos || line[name_end] != ';')
        return std::nullopt;
    const Property property{.params = line.substr(name_end + 1, colon - name_end - 1), .value = line.substr(colon + 1)};
    auto value = find_param(property, "CHARSET").and_then([&](std::string_view charset) {
        return charsets::decoded(property.value, charset);
    });
    return value ? std::optional(utf8::repaired_as_windows_1252(line.substr(0, colon + 1)) + *value) : std::nullopt;
}

} // namespace

bool ends_whole(std::string_view text)
{
    bool open = false;
    for (const auto line : text::lines(text)) {
        const auto name = text::ascii_lower(text::trim(line));
        if (name == "begin:vcalendar")
            open = true;
        else if (name == "end:vcalendar")
            open = false;
    }
    return !open;
}

bool is_utf8_calendar(std::string_view bytes)
{
    return utf8::is_valid(bytes) || utf8::is_valid(with_split_characters_joined(bytes));
}

std::string calendar_text(std::string_view bytes)
{
    // Some programs of the PC write their files in UTF-16.
    if (const auto utf16 = charsets::utf16_by_start(bytes)) {
        if (auto decoded = charsets::decoded(bytes, *utf16))
            return *std::move(decoded);
    }
    auto text = with_split_characters_joined(bytes);
    if (utf8::is_valid(text))
        return text;
    // Phones wrote the texts of their languages as they were, in the charset that each property names; other bytes
    // that are not UTF-8 were most likely written by a program that keeps its text in Latin-1.
    std::string read;
    read.reserve(text.size());
    const auto line_end = line_end_of(text);
    for (std::string_view rest = text; !rest.empty();) {
        const auto line = folded_line(rest, line_end);
        rest.remove_prefix(line.size());
        auto in_charset = utf8::is_valid(line) ? std::nullopt : in_named_charset(line);
        read += in_charset ? *in_charset : utf8::repaired_as_windows_1252(line);
    }
    return read;
}

Result<Document> Document::parse(std::string_view text)
{
    if (text.size() > max_calendar_bytes)
        return fail(labels::tr("that calendar is too large to read"));

    Document document;
    document.m_lines = unfold(text);
    document.m_root = TRY(TreeBuilder(document.m_lines).build());
    return document;
}

const Property* find_property(const Component& component, std::string_view name)
{
    const auto found = std::ranges::find(component.properties, name, &Property::name);
    return found == component.properties.end() ? nullptr : &*found;
}

std::optional<std::string_view> find_param(const Property& property, std::string_view name)
{
    // A quoted value may hold a ";" of its own.
    const bool has_quotes = property.params.contains('"');
    for (auto rest = property.params; !rest.empty();) {
        const auto end = std::min(has_quotes ? find_unquoted(rest, ';') : rest.find(';'), rest.size());
        const auto param = text::split_once(rest.substr(0, end), '=');
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (param && text::equal_ignoring_ascii_case(text::trim(param->first), name))
            return without_quotes(param->second);
    }
    return std::nullopt;
}

} // namespace tavix::ics
