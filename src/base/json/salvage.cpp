#include "base/json/salvage.h"

#include "base/json/document.h"

#include <fmt/core.h>

#include <algorithm>
#include <map>
#include <vector>

namespace tavix::json {

namespace {

constexpr auto none = std::string_view::npos;

/// Lists within lists are taken apart only this deep: each level reads its text again.
constexpr int deepest_salvage = 16;

enum class Shape { List, Object };

std::string_view trimmed(std::string_view text)
{
    constexpr std::string_view blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    if (first == none)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool reads(std::string_view text)
{
    return Document::parse(text).has_value();
}

/// Whether a line that begins with this letter may begin an element or a member.
bool begins_part(char letter, Shape shape)
{
    if (shape == Shape::Object)
        return letter == '"';
    return std::string_view(R"({["-0123456789tfn)").contains(letter);
}

std::size_t indentation(std::string_view text, std::size_t line)
{
    auto at = line;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    return at - line;
}

/// The indentation of the lines that begin the container's parts: the least of the lines that begin one, as what is
/// inside a part lies deeper, but for one of a single line after the first part, whose first byte the damage may have
/// changed. None when the parts share their lines, as in text written without layout.
std::optional<std::size_t> parts_indentation(std::string_view inside, Shape shape)
{
    std::map<std::size_t, int> lines;
    std::optional<std::size_t> first;
    for (auto line = inside.find('\n'); line != none; line = inside.find('\n', line)) {
        ++line;
        const auto indent = indentation(inside, line);
        if (line + indent < inside.size() && begins_part(inside[line + indent], shape)) {
            ++lines[indent];
            if (!first)
                first = indent;
        }
    }
    const auto kept = std::ranges::find_if(
        lines, [&](const auto& count) { return count.second > 1 || count.first == first || count.first > *first; });
    return kept == lines.end() ? std::nullopt : std::optional(kept->first);
}

/// Whether the closing bracket at `at`, outside every part, is the container's own. Laid out, that one begins a line
/// less deep than the parts, and what follows it belongs to no part of the container; one within a line is damage.
bool closes_container(std::string_view inside, std::size_t at, std::optional<std::size_t> indent)
{
    if (!indent)
        return true;
    const auto line = inside.find_last_of('\n', at) + 1;
    return at < line + *indent && indentation(inside, line) == at - line;
}

/// Whether a bracket that would end a part, being the last that it opened, does. Laid out, that one lies on a line at
/// the parts' indentation; one deeper closes something inside the part whose opening bracket the damage took, and
/// what follows it still belongs to the part.
bool closes_part(std::string_view inside, std::size_t at, std::optional<std::size_t> indent)
{
    return !indent || indentation(inside, inside.find_last_of('\n', at) + 1) == *indent;
}

/// What follows a container's opening bracket, split into its elements or members, whole or not.
std::vector<std::string_view> parts_of(std::string_view inside, Shape shape)
{
    const auto indent = parts_indentation(inside, shape);
    const char closer = shape == Shape::List ? ']' : '}';
    std::vector<std::string_view> parts;
    auto begin = none;
    std::size_t depth = 0;
    bool in_string = false;
    bool escaped = false;
    const auto end_part = [&](std::size_t at) {
        if (begin != none)
            parts.push_back(trimmed(inside.substr(begin, at - begin)));
        begin = none;
        depth = 0;
        in_string = false;
    };

    for (std::size_t at = 0; at < inside.size(); ++at) {
        const char letter = inside[at];
        if (letter == '\n' || letter == '\r') {
            in_string = false;
            escaped = false;
            const auto first = at + 1 + indent.value_or(0);
            if (letter == '\n' && indent && indentation(inside, at + 1) == *indent && first < inside.size() &&
                begins_part(inside[first], shape))
                end_part(at);
            continue;
        }
        if (in_string) {
            if (escaped)
                escaped = false;
            else if (letter == '\\')
                escaped = true;
            else if (letter == '"')
                in_string = false;
            continue;
        }
        if (letter == ' ' || letter == '\t')
            continue;
        if (depth == 0 && letter == closer && closes_container(inside, at, indent)) {
            end_part(at);
            break;
        }
        // Any other closing bracket here is damage, which ends the part as a comma does.
        if (depth == 0 && (letter == ',' || letter == ']' || letter == '}')) {
            end_part(at);
            continue;
        }
        if (begin == none)
            begin = at;
        if (letter == '"')
            in_string = true;
        else if (letter == '[' || letter == '{')
            ++depth;
        else if (letter == ']' || letter == '}')
            depth -= depth > 1 || closes_part(inside, at, indent) ? 1 : 0;
    }
    end_part(inside.size());
    return parts;
}

std::optional<std::string> salvage_at(std::string_view text, int depth);

std::optional<std::string> element_of(std::string_view part, int depth)
{
    if (reads(part))
        return std::string(part);
    if (part.starts_with('['))
        return salvage_at(part, depth + 1);
    return std::nullopt;
}

/// A member's key, quotes included, and the text after its colon; none when it has no whole key and colon.
std::optional<std::pair<std::string_view, std::string_view>> split_member(std::string_view part)
{
    if (!part.starts_with('"'))
        return std::nullopt;
    auto end = std::size_t{1};
    for (; end < part.size() && part[end] != '"'; ++end) {
        if (part[end] == '\\')
            ++end;
    }
    if (end >= part.size())
        return std::nullopt;
    const auto key = part.substr(0, end + 1);
    const auto rest = trimmed(part.substr(end + 1));
    if (!reads(key) || !rest.starts_with(':'))
        return std::nullopt;
    return std::pair{key, trimmed(rest.substr(1))};
}

bool is_container(std::string_view value)
{
    return value.starts_with('[') || value.starts_with('{');
}

std::optional<std::string> member_of(std::string_view part, int depth)
{
    if (reads(fmt::format("{{{}}}", part)))
        return std::string(part);
    const auto member = split_member(part);
    if (!member || !is_container(member->second))
        return std::nullopt;
    const auto inside = salvage_at(member->second, depth + 1);
    if (!inside)
        return std::nullopt;
    return fmt::format("{}:{}", member->first, *inside);
}

/// Whether a part kept of a container within is a record of its own, which taken alone says nothing else: an element
/// that is an object, or a member whose value is an object or a list, as in a look-up of records by their ids.
bool stands_alone(std::string_view kept, Shape shape)
{
    if (shape == Shape::List)
        return kept.starts_with('{');
    const auto member = split_member(kept);
    return member && is_container(member->second);
}

std::optional<std::string> salvage_at(std::string_view text, int depth)
{
    text = trimmed(text);
    if (depth > deepest_salvage || text.empty() || (text.front() != '[' && text.front() != '{'))
        return std::nullopt;
    const auto shape = text.front() == '[' ? Shape::List : Shape::Object;
    std::string whole(1, text.front());
    std::size_t records = 0;
    std::size_t plain = 0;
    for (const auto part : parts_of(text.substr(1), shape)) {
        const auto kept = shape == Shape::List ? element_of(part, depth) : member_of(part, depth);
        if (!kept)
            continue;
        // A container within is taken apart only when it holds records, as the labels do, or the looks of the
        // labels by their ids. One of plain values, as the quick times, the alerts that a new item gets or a
        // window's place, is one value, which taken in part would say another. A plain value among records is a
        // piece of a broken one, whose line break the damage took.
        if (depth > 0 && !stands_alone(*kept, shape)) {
            ++plain;
            continue;
        }
        ++records;
        if (whole.size() > 1)
            whole += ',';
        whole += *kept;
    }
    if (whole.size() == 1 || records <= plain)
        return std::nullopt;
    whole += shape == Shape::List ? ']' : '}';
    return whole;
}

} // namespace

std::optional<std::string> salvage(std::string_view text)
{
    return salvage_at(text, 0);
}

} // namespace tavix::json
