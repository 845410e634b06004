#include "quick/tags.h"

#include "base/text.h"
#include "base/utf8.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace tavix::quick {
namespace {

constexpr auto npos = std::string_view::npos;

struct Candidate {
    std::string lower;
    const std::string* name;
};

std::vector<Candidate> longest_first(std::span<const std::string> names)
{
    std::vector<Candidate> candidates;
    for (const auto& name : names) {
        if (!name.empty())
            candidates.push_back({text::lower(name), &name});
    }
    std::ranges::stable_sort(candidates, std::greater{}, [](const Candidate& each) { return each.lower.size(); });
    return candidates;
}

bool starts_with_word(std::string_view text, std::string_view word)
{
    if (!text.starts_with(word))
        return false;
    auto offset = word.size();
    if (offset == text.size())
        return true;
    const auto next = static_cast<UChar32>(utf8::next(text, offset));
    return !u_isUAlphabetic(next) && (U_GET_GC_MASK(next) & U_GC_N_MASK) == 0;
}

/// How many bytes at the start of `original` turn into `lower_length` bytes of lower case.
std::size_t length_before_lowering(std::string_view original, std::size_t lower_length)
{
    std::size_t offset = 0;
    for (std::size_t lowered = 0; lowered < lower_length && offset < original.size();) {
        const auto start = offset;
        utf8::next(original, offset);
        lowered += text::lower(original.substr(start, offset - start)).size();
    }
    return offset;
}

/// "Email bob@example.com" names no place: the sign stands inside a word that goes on with a domain.
bool in_mail_address(std::string_view text, std::size_t sign)
{
    constexpr std::string_view blanks = " \t\n\r\f\v";
    if (sign == 0 || !(text::is_ascii_letter(text[sign - 1]) || text::is_digit(text[sign - 1])))
        return false;
    const auto domain = text.substr(sign + 1, text.find_first_of(blanks, sign) - sign - 1);
    const auto dot = domain.find('.');
    return dot != npos && dot > 0 && dot + 1 < domain.size();
}

} // namespace

std::optional<std::string> take_place(Sentence& sentence)
{
    const auto text = sentence.text();
    auto sign = text.find('@');
    while (sign != npos && (sentence.is_consumed(sign) || in_mail_address(text, sign)))
        sign = text.find('@', sign + 1);
    if (sign == npos)
        return std::nullopt;

    auto end = sign + 1;
    while (end < text.size() && !sentence.is_consumed(end) && !text.substr(end).starts_with(" #"))
        ++end;
    const auto tag = text::trim_end(text.substr(sign, end - sign));
    auto place = text::trim_start(tag.substr(1));
    // "@Cafe, tomorrow": the comma ends the place.
    place = place.substr(0, place.find_last_not_of(loose_ends) + 1);
    if (place.empty()) {
        // "@ 3pm" says "at" of a part that was understood.
        if (end < text.size() && sentence.is_consumed(end))
            sentence.consume(sign, 1);
        return std::nullopt;
    }
    sentence.consume(sign, tag.size());
    return std::string(place);
}

std::optional<std::string> take_label(Sentence& sentence, std::span<const std::string> names)
{
    const auto text = sentence.text();
    if (!text.contains('#'))
        return std::nullopt;

    // Lower-casing may move the signs but keeps their number, so both texts are walked in step.
    const auto lower = text::lower(text);
    const auto candidates = longest_first(names);
    for (auto sign = text.find('#'), lower_sign = lower.find('#'); sign != npos;
         sign = text.find('#', sign + 1), lower_sign = lower.find('#', lower_sign + 1)) {
        if (sentence.is_consumed(sign))
            continue;
        const auto rest = std::string_view(lower).substr(lower_sign + 1);
        const auto found =
            std::ranges::find_if(candidates, [&](const Candidate& each) { return starts_with_word(rest, each.lower); });
        if (found != candidates.end()) {
            sentence.consume(sign, 1 + length_before_lowering(text.substr(sign + 1), found->lower.size()));
            return *found->name;
        }
    }
    return std::nullopt;
}

} // namespace tavix::quick
