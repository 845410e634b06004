/*
 * Fills the named word lists into a pattern's source, compiles the result with RE2 and reports the
 * matches found in a text. Expansion and compilation happen once, in the constructor, and copies
 * of a Pattern share the compiled expression. A Match holds views into the searched text rather
 * than copies, so that text must outlive it. In return a caller can find a match's offset by
 * subtracting data pointers, as run_rules does.
 */
#include "quick/pattern.h"

#include <re2/re2.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace tavix::quick {
namespace {

// The name includes its braces, as it is searched for literally. The words have no brackets around
// them, so a pattern with more beside them must group them. Groups inside the words are
// non-capturing, which keeps the pattern's own group numbers unchanged.
struct WordList {
    std::string_view name;
    std::string_view words;
};

// The first alternative that matches wins, so a long form stands before its abbreviations.
constexpr std::array word_lists{
    // Lists that hold others come before them.
    WordList{"{NTH}", "first|second|third|fourth|fifth|last|1st|2nd|3rd|4th|5th"},
    WordList{"{NTH_DAYS}", "{EN_DAYS}|day|weekday|working\\s+day|workday|business\\s+day"},
    WordList{"{EN_DAYS}", "monday|mon|tuesday|tues|tue|wednesday|weds|wed|thursday|thurs|thur|thu|friday|fri|"
                          "saturday|sat|sunday|sun"},
    WordList{"{TH_DAYS}", "จันทร์|อังคาร|พุธ|พฤหัสบดี|พฤหัส|ศุกร์|เสาร์|อาทิตย์"},
    WordList{"{EN_MONTHS}", "january|jan|february|feb|march|mar|april|apr|may|june|jun|july|jul|august|aug|"
                            "september|sept|sep|october|oct|november|nov|december|dec"},
    WordList{"{EN_ORDINALS}", "(?:twenty|thirty)[- ]?(?:first|second|third|fourth|fifth|sixth|seventh|eighth|ninth)|"
                              "first|second|third|fourth|fifth|sixth|seventh|eighth|ninth|tenth|eleventh|"
                              "twelfth|thirteenth|fourteenth|fifteenth|sixteenth|seventeenth|eighteenth|"
                              "nineteenth|twentieth|thirtieth"},
    WordList{"{TH_MONTHS}", R"(มกราคม|ม\.ค\.?|กุมภาพันธ์|ก\.พ\.?|มีนาคม|มี\.ค\.?|เมษายน|เม\.ย\.?|)"
                            R"(พฤษภาคม|พ\.ค\.?|มิถุนายน|มิ\.ย\.?|กรกฎาคม|ก\.ค\.?|สิงหาคม|ส\.ค\.?|)"
                            R"(กันยายน|ก\.ย\.?|ตุลาคม|ต\.ค\.?|พฤศจิกายน|พ\.ย\.?|ธันวาคม|ธ\.ค\.?)"},
    WordList{"{TH_N}", R"(\d{1,2}|สิบเอ็ด|สิบสอง|สิบ|หนึ่ง|สอง|สาม|สี่|ห้า|หก|เจ็ด|แปด|เก้า)"},
    WordList{"{TIME}", R"(\d{1,2}(?:[:.]\d{2})?\s*(?:am|pm|a\.m\.|p\.m\.)?)"},
};

std::string with_word_lists(std::string_view source)
{
    std::string expanded{source};
    for (const auto& [name, words] : word_lists) {
        // The search resumes at the start of the inserted words, so a list that held its own name
        // would loop for ever.
        for (auto at = expanded.find(name); at != std::string::npos; at = expanded.find(name, at))
            expanded.replace(at, name.size(), words);
    }
    return expanded;
}

} // namespace

Pattern::Pattern(std::string_view source)
    : m_expression(std::make_shared<RE2>(with_word_lists(source)))
{
    // Match has slots for ten groups and the whole match, so a pattern with more is refused before
    // for_each_match fills its fixed array.
    if (!m_expression->ok() || m_expression->NumberOfCapturingGroups() > static_cast<int>(Match::max_groups))
        throw std::logic_error("bad quick-add pattern: " + std::string(source));
}

void Pattern::for_each_match(std::string_view text, const std::function<void(const Match&)>& visit) const
{
    const int count = m_expression->NumberOfCapturingGroups() + 1;
    std::array<re2::StringPiece, Match::max_groups + 1> groups;
    std::size_t from = 0;
    // Passing a start offset instead of a cut text lets \b see the character before it.
    while (from < text.size() && m_expression->Match(text, from, text.size(), RE2::UNANCHORED, groups.data(), count)) {
        Match match;
        std::ranges::transform(groups, match.m_groups.begin(),
                               [](re2::StringPiece group) { return std::string_view(group.data(), group.size()); });
        visit(match);
        // Three bytes matched at offset 6 resume the search at 9. An empty match still advances
        // one byte, or it would be found again without end.
        from = static_cast<std::size_t>(match[0].data() - text.data()) + std::max<std::size_t>(match[0].size(), 1);
    }
}

} // namespace tavix::quick
