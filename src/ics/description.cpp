#include "ics/description.h"

#include "base/text.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace tavix::ics {
namespace {

constexpr auto npos = std::string_view::npos;
constexpr std::string_view meeting_address = "meet.google.com/";

/// A tag that we know, with the texts that stand in for it.
struct KnownTag {
    std::string_view name;
    std::string_view opening;
    std::string_view closing;
};

// clang-format off
constexpr auto known_tags = std::to_array<KnownTag>({
    {"br", "\n", ""}, {"ul", "\n", ""}, {"ol", "\n", ""}, {"li", "• ", "\n"},
    {"div", "", "\n"}, {"p", "", "\n"}, {"tr", "", "\n"},
    {"h1", "", "\n"}, {"h2", "", "\n"}, {"h3", "", "\n"},
    {"a", "", ""}, {"b", "", ""}, {"i", "", ""}, {"u", "", ""}, {"s", "", ""},
    {"span", "", ""}, {"strong", "", ""}, {"em", "", ""}, {"html-blob", "", ""},
    {"font", "", ""}, {"table", "", ""}, {"td", "", ""},
});

// "&amp;" comes last, so that "&amp;lt;" is decoded only once.
constexpr auto entities = std::to_array<std::pair<std::string_view, std::string_view>>({
    {"&nbsp;", " "}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"},
});
// clang-format on

const KnownTag* find_known_tag(std::string_view tag)
{
    const auto name_end =
        std::ranges::find_if_not(tag, [](char c) { return text::is_ascii_letter(c) || text::is_digit(c) || c == '-'; });
    const auto name = text::ascii_lower(std::string_view(tag.begin(), name_end));
    const auto* found = std::ranges::find(known_tags, name, &KnownTag::name);
    return found == known_tags.end() ? nullptr : found;
}

std::optional<std::string_view> link_target(std::string_view tag)
{
    constexpr std::string_view attribute = "href=";
    const auto position = text::ascii_lower(tag).find(attribute);
    if (position == npos)
        return std::nullopt;

    const auto target = tag.substr(position + attribute.size());
    if (target.starts_with('"') || target.starts_with('\''))
        return target.substr(1, target.find(target.front(), 1) - 1);
    const auto words = text::words(target);
    return words.empty() ? std::nullopt : std::optional(words.front());
}

/// Collects the plain text of an HTML description, tag by tag.
class PlainText {
public:
    void add_text(std::string_view piece) { m_text += piece; }

    /// `tag` is what stands between "<" and ">". Gives false for a tag that we do not know.
    bool add_tag(std::string_view tag)
    {
        const bool closing = tag.starts_with('/');
        const auto* known = find_known_tag(tag.substr(closing ? 1 : 0));
        if (!known)
            return false;

        if (known->name != "a") {
            m_text += closing ? known->closing : known->opening;
        } else if (closing) {
            close_link();
        } else {
            m_link_target = link_target(tag);
            m_link_start = m_text.size();
        }
        return true;
    }

    std::string take() { return std::move(m_text); }

private:
    void close_link()
    {
        const auto target = std::exchange(m_link_target, std::nullopt);
        if (target && text::trim(std::string_view(m_text).substr(m_link_start)) != *target)
            m_text.append(" (").append(*target).append(")");
    }

    std::string m_text;
    std::optional<std::string_view> m_link_target;
    std::size_t m_link_start = 0;
};

/// The text with its known tags replaced; none when it has no known tag.
std::optional<std::string> replace_tags(std::string_view html)
{
    PlainText plain;
    bool is_html = false;
    while (true) {
        const auto open = html.find('<');
        const auto close = html.find('>', open);
        if (close == npos)
            break;

        plain.add_text(html.substr(0, open));
        if (plain.add_tag(html.substr(open + 1, close - open - 1)))
            is_html = true;
        else
            plain.add_text(html.substr(open, close - open + 1));
        html.remove_prefix(close + 1);
    }
    if (!is_html)
        return std::nullopt;
    plain.add_text(html);
    return plain.take();
}

/// Trims the end of each line and leaves at most one blank line between two others.
std::string tidy_lines(std::string_view plain)
{
    std::string tidy;
    bool after_blank = false;
    for (const auto untrimmed : text::lines(plain)) {
        const auto line = text::trim_end(untrimmed);
        if (!line.empty() && !tidy.empty())
            tidy += after_blank ? "\n\n" : "\n";
        tidy += line;
        after_blank = line.empty();
    }
    return tidy;
}

constexpr std::string_view separator_start = "-::~";

bool is_separator(std::string_view line)
{
    const auto trimmed = text::trim(line);
    return trimmed.starts_with(separator_start) && trimmed.ends_with("::-");
}

} // namespace

std::string clean_description(std::string description)
{
    auto plain = replace_tags(description);
    if (!plain)
        return description;
    for (const auto& [entity, character] : entities)
        *plain = text::replace_all(*plain, entity, character);
    return tidy_lines(*plain);
}

std::string strip_meeting_block(std::string description)
{
    if (!description.contains(separator_start))
        return description;
    const auto lines = text::lines(description);
    if (std::ranges::count_if(lines, is_separator) < 2)
        return description;

    std::string kept;
    bool inside_block = false;
    for (const auto line : lines) {
        if (is_separator(line))
            inside_block = !inside_block;
        else if (!inside_block || line.contains(meeting_address))
            kept.append(line).append("\n");
    }
    return std::string(text::trim_end(kept));
}

} // namespace tavix::ics
