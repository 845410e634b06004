#include "ics/description.h"

#include "base/text.h"
#include "base/utf8.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace tavix::ics {
namespace {

constexpr auto npos = std::string_view::npos;
constexpr std::string_view meeting_address = "meet.google.com/";

/// What a tag does to the text around it.
enum class Placing : std::uint8_t {
    InLine,
    OnItsOwnLine, // starts on a line of its own, as a paragraph does where its closing tag is left out
    Unread,       // holds no text that a person reads, as a style sheet does: taken out up to its closing tag
};

/// Whether a text that holds a tag is HTML: the tags that calendar services write tell it; the rest
/// of HTML is only taken out of a text that those tell as HTML, so that "<custom>" stays in plain text.
enum class Telling : std::uint8_t { TellsHtml, OnlyInHtml };

/// A tag that we know, with the texts that stand in for it.
struct KnownTag {
    std::string_view name;
    std::string_view opening;
    std::string_view closing;
    Placing placing = Placing::InLine;
    Telling telling = Telling::TellsHtml;
};

constexpr auto in_line = Placing::InLine;
constexpr auto own_line = Placing::OnItsOwnLine;
constexpr auto unread = Placing::Unread;
constexpr auto only_in_html = Telling::OnlyInHtml;

// clang-format off
constexpr auto known_tags = std::to_array<KnownTag>({
    {"br", "\n", ""}, {"ul", "\n", ""}, {"ol", "\n", ""}, {"li", "• ", "\n", own_line},
    {"div", "", "\n", own_line}, {"p", "", "\n", own_line}, {"tr", "", "\n", own_line},
    {"h1", "", "\n", own_line}, {"h2", "", "\n", own_line}, {"h3", "", "\n", own_line},
    {"a", "", ""}, {"b", "", ""}, {"i", "", ""}, {"u", "", ""}, {"s", "", ""},
    {"span", "", ""}, {"strong", "", ""}, {"em", "", ""}, {"html-blob", "", ""},
    {"font", "", ""}, {"table", "", ""},
    // A cell's text stays apart from the next cell's.
    {"td", "", " "},
    // What mail and office programs write around those.
    {"th", "", " ", in_line, only_in_html},
    {"h4", "", "\n", own_line, only_in_html}, {"h5", "", "\n", own_line, only_in_html},
    {"h6", "", "\n", own_line, only_in_html}, {"blockquote", "", "\n", own_line, only_in_html},
    {"pre", "", "\n", own_line, only_in_html}, {"address", "", "\n", own_line, only_in_html},
    {"center", "", "\n", own_line, only_in_html}, {"section", "", "\n", own_line, only_in_html},
    {"article", "", "\n", own_line, only_in_html}, {"header", "", "\n", own_line, only_in_html},
    {"footer", "", "\n", own_line, only_in_html}, {"caption", "", "\n", own_line, only_in_html},
    {"dt", "", "\n", own_line, only_in_html}, {"dd", "", "\n", own_line, only_in_html},
    {"hr", "\n", "", own_line, only_in_html}, {"dl", "\n", "", in_line, only_in_html},
    {"head", "", "", unread, only_in_html}, {"style", "", "", unread, only_in_html},
    {"script", "", "", unread, only_in_html}, {"title", "", "", unread, only_in_html},
    {"html", "", "", in_line, only_in_html}, {"body", "", "", in_line, only_in_html},
    {"meta", "", "", in_line, only_in_html}, {"link", "", "", in_line, only_in_html},
    {"img", "", "", in_line, only_in_html}, {"thead", "", "", in_line, only_in_html},
    {"tbody", "", "", in_line, only_in_html}, {"tfoot", "", "", in_line, only_in_html},
    {"col", "", "", in_line, only_in_html}, {"colgroup", "", "", in_line, only_in_html},
    {"code", "", "", in_line, only_in_html}, {"small", "", "", in_line, only_in_html},
    {"big", "", "", in_line, only_in_html}, {"sup", "", "", in_line, only_in_html},
    {"sub", "", "", in_line, only_in_html}, {"strike", "", "", in_line, only_in_html},
    {"del", "", "", in_line, only_in_html}, {"ins", "", "", in_line, only_in_html},
    {"cite", "", "", in_line, only_in_html}, {"abbr", "", "", in_line, only_in_html},
    {"mark", "", "", in_line, only_in_html}, {"label", "", "", in_line, only_in_html},
    {"wbr", "", "", in_line, only_in_html},
});

/// The characters that HTML names: those of Latin-1 and the punctuation that editors write, in the
/// order of their names.
constexpr auto named_characters = std::to_array<std::pair<std::string_view, char32_t>>({
    {"AElig", 0xC6}, {"Aacute", 0xC1}, {"Acirc", 0xC2}, {"Agrave", 0xC0}, {"Aring", 0xC5}, {"Atilde", 0xC3},
    {"Auml", 0xC4}, {"Ccedil", 0xC7}, {"Dagger", 0x2021}, {"ETH", 0xD0}, {"Eacute", 0xC9}, {"Ecirc", 0xCA},
    {"Egrave", 0xC8}, {"Euml", 0xCB}, {"Iacute", 0xCD}, {"Icirc", 0xCE}, {"Igrave", 0xCC}, {"Iuml", 0xCF},
    {"Ntilde", 0xD1}, {"OElig", 0x152}, {"Oacute", 0xD3}, {"Ocirc", 0xD4}, {"Ograve", 0xD2}, {"Oslash", 0xD8},
    {"Otilde", 0xD5}, {"Ouml", 0xD6}, {"Prime", 0x2033}, {"Scaron", 0x160}, {"THORN", 0xDE}, {"Uacute", 0xDA},
    {"Ucirc", 0xDB}, {"Ugrave", 0xD9}, {"Uuml", 0xDC}, {"Yacute", 0xDD}, {"Yuml", 0x178}, {"aacute", 0xE1},
    {"acirc", 0xE2}, {"acute", 0xB4}, {"aelig", 0xE6}, {"agrave", 0xE0}, {"amp", 0x26}, {"apos", 0x27},
    {"aring", 0xE5}, {"atilde", 0xE3}, {"auml", 0xE4}, {"bdquo", 0x201E}, {"brvbar", 0xA6}, {"bull", 0x2022},
    {"ccedil", 0xE7}, {"cedil", 0xB8}, {"cent", 0xA2}, {"circ", 0x2C6}, {"copy", 0xA9}, {"curren", 0xA4},
    {"dagger", 0x2020}, {"darr", 0x2193}, {"deg", 0xB0}, {"divide", 0xF7}, {"eacute", 0xE9}, {"ecirc", 0xEA},
    {"egrave", 0xE8}, {"emsp", 0x2003}, {"ensp", 0x2002}, {"eth", 0xF0}, {"euml", 0xEB}, {"euro", 0x20AC},
    {"fnof", 0x192}, {"frac12", 0xBD}, {"frac14", 0xBC}, {"frac34", 0xBE}, {"gt", 0x3E}, {"harr", 0x2194},
    {"hellip", 0x2026}, {"iacute", 0xED}, {"icirc", 0xEE}, {"iexcl", 0xA1}, {"igrave", 0xEC}, {"iquest", 0xBF},
    {"iuml", 0xEF}, {"laquo", 0xAB}, {"larr", 0x2190}, {"ldquo", 0x201C}, {"lrm", 0x200E}, {"lsaquo", 0x2039},
    {"lsquo", 0x2018}, {"lt", 0x3C}, {"macr", 0xAF}, {"mdash", 0x2014}, {"micro", 0xB5}, {"middot", 0xB7},
    {"nbsp", 0xA0}, {"ndash", 0x2013}, {"not", 0xAC}, {"ntilde", 0xF1}, {"oacute", 0xF3}, {"ocirc", 0xF4},
    {"oelig", 0x153}, {"ograve", 0xF2}, {"ordf", 0xAA}, {"ordm", 0xBA}, {"oslash", 0xF8}, {"otilde", 0xF5},
    {"ouml", 0xF6}, {"para", 0xB6}, {"permil", 0x2030}, {"plusmn", 0xB1}, {"pound", 0xA3}, {"prime", 0x2032},
    {"quot", 0x22}, {"raquo", 0xBB}, {"rarr", 0x2192}, {"rdquo", 0x201D}, {"reg", 0xAE}, {"rlm", 0x200F},
    {"rsaquo", 0x203A}, {"rsquo", 0x2019}, {"sbquo", 0x201A}, {"scaron", 0x161}, {"sect", 0xA7}, {"shy", 0xAD},
    {"sup1", 0xB9}, {"sup2", 0xB2}, {"sup3", 0xB3}, {"szlig", 0xDF}, {"thinsp", 0x2009}, {"thorn", 0xFE},
    {"tilde", 0x2DC}, {"times", 0xD7}, {"trade", 0x2122}, {"uacute", 0xFA}, {"uarr", 0x2191}, {"ucirc", 0xFB},
    {"ugrave", 0xF9}, {"uml", 0xA8}, {"uuml", 0xFC}, {"yacute", 0xFD}, {"yen", 0xA5}, {"yuml", 0xFF},
    {"zwj", 0x200D}, {"zwnj", 0x200C},
});
// clang-format on
static_assert(std::ranges::is_sorted(named_characters, {}, [](const auto& named) { return named.first; }));

bool is_name_character(char c)
{
    return text::is_ascii_letter(c) || text::is_digit(c) || c == '-';
}

/// `tag` is what follows "<" or "</".
const KnownTag* find_known_tag(std::string_view tag)
{
    const auto name_end = std::ranges::find_if_not(tag, is_name_character);
    const auto name = text::ascii_lower(std::string_view(tag.begin(), name_end));
    const auto* found = std::ranges::find(known_tags, name, &KnownTag::name);
    return found == known_tags.end() ? nullptr : found;
}

/// Whether `tag` is one that office programs write in a name space of their own, as "o:p" or
/// "v:shape" (what it holds is read as text). "<mailto:…>" is an address.
bool is_office_tag(std::string_view tag)
{
    const auto colon = tag.find(':');
    if (colon == npos || colon + 1 == tag.size() || !text::is_ascii_letter(tag[colon + 1]))
        return false;
    const auto prefix = text::ascii_lower(tag.substr(0, colon));
    constexpr auto office_spaces = std::to_array<std::string_view>({"o", "v", "w", "x", "m", "st1"});
    return std::ranges::find(office_spaces, prefix) != office_spaces.end();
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

/// Whether a link's text already says where it goes: its target as written, or an address that a
/// "mailto:" or "tel:" target names, or the target without the "/" that ends it.
bool says_its_target(std::string_view link_text, std::string_view target)
{
    if (link_text == target)
        return true;
    for (const std::string_view scheme : {"mailto:", "tel:"}) {
        if (text::starts_with_ignoring_ascii_case(target, scheme) && target.substr(scheme.size()) == link_text)
            return true;
    }
    const auto without_slash = [](std::string_view address) {
        return address.ends_with('/') ? address.substr(0, address.size() - 1) : address;
    };
    return link_text.contains("://") && without_slash(link_text) == without_slash(target);
}

std::string_view without_blanks(std::string_view text)
{
    return text.substr(std::min(text.find_first_not_of(" \t"), text.size()));
}

/// Collects the plain text of an HTML description, tag by tag.
class PlainText {
public:
    void add_text(std::string_view piece)
    {
        // A line break in the HTML beside a tag that breaks the line is the same break.
        if (m_after_break && !piece.empty()) {
            m_after_break = false;
            piece = without_blanks(piece);
            if (piece.starts_with('\n') || piece.starts_with("\r\n"))
                piece = without_blanks(piece.substr(piece.find('\n') + 1));
        }
        if (!text::trim(piece).empty())
            m_line_ended = false;
        m_text += piece;
    }

    /// `tag` is what stands between "<" and ">", of a tag that we know.
    void add_tag(std::string_view tag, const KnownTag& known)
    {
        const bool closing = tag.starts_with('/');
        if (known.name == "a") {
            if (closing) {
                close_link();
            } else {
                m_link_target = link_target(tag);
                m_link_start = m_text.size();
            }
            return;
        }
        if (!closing && known.placing == Placing::OnItsOwnLine && !at_line_start())
            m_text += '\n';
        const auto stands_for = closing ? known.closing : known.opening;
        // Blocks that end together, as a paragraph inside a list item, end one line.
        if (closing && stands_for == "\n" && m_line_ended)
            return;
        m_text += stands_for;
        m_line_ended = closing && stands_for == "\n";
        if (stands_for.ends_with('\n'))
            m_after_break = true;
    }

    std::string take() { return std::move(m_text); }

private:
    /// Whether the line holds nothing yet but perhaps the bullet of its list item.
    bool at_line_start() const
    {
        const auto line_start = m_text.rfind('\n');
        const auto line = text::trim(std::string_view(m_text).substr(line_start == npos ? 0 : line_start));
        return line.empty() || line == "•";
    }

    void close_link()
    {
        const auto target = std::exchange(m_link_target, std::nullopt);
        if (target && !says_its_target(text::trim(std::string_view(m_text).substr(m_link_start)), *target)) {
            m_text.append(" (").append(*target).append(")");
            m_line_ended = false;
        }
    }

    std::string m_text;
    std::optional<std::string_view> m_link_target;
    std::size_t m_link_start = 0;
    bool m_after_break = false;
    bool m_line_ended = false; // by the closing tag of a block, with nothing after it yet
};

/// Whether the text holds a tag that tells it as HTML.
bool is_html(std::string_view text)
{
    for (auto open = text.find('<'); open != npos;) {
        const auto close = text.find('>', open);
        if (close == npos)
            return false;
        auto tag = text.substr(open + 1, close - open - 1);
        if (tag.starts_with('/'))
            tag.remove_prefix(1);
        if (const auto* known = find_known_tag(tag); known && known->telling == Telling::TellsHtml)
            return true;
        open = text.find('<', close + 1);
    }
    return false;
}

/// Finds where what a person doesn't read ends: a comment, or the content of a tag such as a style
/// sheet. Each search goes on from the last, and one that found no end finds none further on, so that a
/// text full of such openings is read once.
class UnreadEnds {
public:
    explicit UnreadEnds(std::string_view html)
        : m_lower(text::ascii_lower(html))
    {}

    /// Where a comment that opens at `open` ends, after its "-->"; none where it is not closed.
    std::optional<std::size_t> comment_end(std::size_t open) { return after(m_comment, "-->", open + 4); }

    /// Where the content of the tag named `name` that ends at `from` ends, after its closing tag; none
    /// where it is not closed.
    std::optional<std::size_t> content_end(std::string_view name, std::size_t from)
    {
        auto& search = m_contents[std::string(name)];
        const auto closing = fmt::format("</{}", name);
        while (const auto found = after(search, closing, from)) {
            if (*found < m_lower.size() && is_name_character(m_lower[*found])) {
                from = *found;
                continue;
            }
            const auto close = m_lower.find('>', *found);
            return close == npos ? std::nullopt : std::optional(close + 1);
        }
        return std::nullopt;
    }

private:
    /// What one kind of search has found: where its last find was, or that there is none further on.
    struct Search {
        std::optional<std::size_t> found;
        bool none = false;
    };

    /// Where the first `end` at or after `from` ends.
    std::optional<std::size_t> after(Search& search, std::string_view end, std::size_t from)
    {
        if (search.none)
            return std::nullopt;
        if (!search.found || *search.found < from) {
            const auto found = m_lower.find(end, from);
            if (found == npos) {
                search.none = true;
                return std::nullopt;
            }
            search.found = found;
        }
        return *search.found + end.size();
    }

    std::string m_lower;
    Search m_comment;
    std::map<std::string, Search, std::less<>> m_contents;
};

/// The text with its known tags replaced; none when it has no tag that tells it as HTML. Comments,
/// declarations and office programs' own tags go too.
std::optional<std::string> replace_tags(std::string_view html)
{
    if (!is_html(html))
        return std::nullopt;
    PlainText plain;
    UnreadEnds unread_ends(html);
    for (std::size_t at = 0;;) {
        const auto open = html.find('<', at);
        const auto close = html.find('>', open);
        if (close == npos) {
            plain.add_text(html.substr(at));
            break;
        }

        plain.add_text(html.substr(at, open - at));
        const auto tag = html.substr(open + 1, close - open - 1);
        at = close + 1;
        const bool closing = tag.starts_with('/');
        const auto* known = find_known_tag(tag.substr(closing ? 1 : 0));
        if (tag.starts_with("!--")) {
            // "<!-->" and "<!--->" end where they open.
            if (tag != "!--" && tag != "!---")
                at = unread_ends.comment_end(open).value_or(at);
        } else if (known) {
            plain.add_tag(tag, *known);
            if (!closing && known->placing == Placing::Unread)
                at = unread_ends.content_end(known->name, at).value_or(at);
        } else if (!tag.starts_with('!') && !tag.starts_with('?') && !is_office_tag(tag.substr(closing ? 1 : 0))) {
            plain.add_text(html.substr(open, close - open + 1));
        }
    }
    return plain.take();
}

/// The character that a reference between "&" and ";" stands for: "eacute", "#233" or "#xE9". None
/// for a name that we do not know and a number that is no character.
std::optional<char32_t> referenced_character(std::string_view reference)
{
    if (!reference.starts_with('#')) {
        const auto* found =
            std::ranges::lower_bound(named_characters, reference, {}, [](const auto& named) { return named.first; });
        if (found == named_characters.end() || found->first != reference)
            return std::nullopt;
        return found->second;
    }
    const bool hex = reference.size() > 1 && (reference[1] == 'x' || reference[1] == 'X');
    const auto digits = reference.substr(hex ? 2 : 1);
    constexpr std::size_t most_digits = 7;
    if (digits.empty() || digits.size() > most_digits)
        return std::nullopt;
    const auto digit_value = [hex](char c) {
        constexpr char lower_case_bit = 0x20;
        const auto lower = static_cast<char>(c | lower_case_bit);
        if (text::is_digit(c))
            return c - '0';
        return hex && lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
    };
    char32_t number = 0;
    for (const char c : digits) {
        const auto value = digit_value(c);
        if (value < 0)
            return std::nullopt;
        number = number * (hex ? 16 : 10) + static_cast<char32_t>(value);
    }
    constexpr char32_t last_character = 0x10FFFF;
    const bool is_surrogate = number >= 0xD800 && number <= 0xDFFF;
    if (number == 0 || number > last_character || is_surrogate)
        return std::nullopt;
    return number;
}

/// Replaces each reference to a character by that character, in one pass, so that "&amp;lt;" gives
/// "&lt;". A no-break space is a blank; a reference that names no character stays as written.
std::string decode_references(std::string_view html)
{
    constexpr std::size_t longest_reference = 10;
    constexpr char32_t no_break_space = 0xA0;
    std::string plain;
    plain.reserve(html.size());
    for (auto ampersand = html.find('&'); ampersand != npos; ampersand = html.find('&')) {
        plain += html.substr(0, ampersand);
        html.remove_prefix(ampersand + 1);
        const auto end = html.substr(0, longest_reference).find(';');
        const auto character = end == npos ? std::nullopt : referenced_character(html.substr(0, end));
        if (!character) {
            plain += '&';
            continue;
        }
        utf8::append(plain, *character == no_break_space ? U' ' : *character);
        html.remove_prefix(end + 1);
    }
    plain += html;
    return plain;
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
    const auto plain = replace_tags(description);
    if (!plain)
        return description;
    return tidy_lines(decode_references(*plain));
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
