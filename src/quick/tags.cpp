#include "quick/tags.h"

#include "base/text.h"
#include "base/utf8.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace tavix::quick {
namespace {

constexpr auto npos = std::string_view::npos;

struct Candidate {
    std::string key;
    const std::string* name;
};

std::vector<Candidate> longest_first(std::span<const std::string> names)
{
    std::vector<Candidate> candidates;
    for (const auto& name : names) {
        if (auto key = text::name_key(name); !key.empty())
            candidates.push_back({std::move(key), &name});
    }
    std::ranges::stable_sort(candidates, std::greater{}, [](const Candidate& each) { return each.key.size(); });
    return candidates;
}

/// Whether a word may end at `offset`: no letter, digit or mark of the same word follows.
bool ends_word(std::string_view text, std::size_t offset)
{
    if (offset == text.size())
        return true;
    const auto next = static_cast<UChar32>(utf8::next(text, offset));
    return !u_isUAlphabetic(next) && (U_GET_GC_MASK(next) & (U_GC_N_MASK | U_GC_M_MASK)) == 0;
}

/// The start of `text` that names one of the candidates, as its key does, and that candidate.
std::optional<std::pair<std::size_t, const Candidate*>> named_start(std::string_view text,
                                                                    std::span<const Candidate> candidates)
{
    if (candidates.empty())
        return std::nullopt;
    // A few bytes past the longest key, for characters that the key leaves out or joins with the next.
    const auto longest = candidates.front().key.size() + 16;
    std::vector<std::pair<std::string, std::size_t>> starts;
    for (std::size_t offset = 0; offset < text.size() && (starts.empty() || starts.back().first.size() <= longest);) {
        utf8::next(text, offset);
        if (ends_word(text, offset))
            starts.emplace_back(text::name_key(text.substr(0, offset)), offset);
    }
    for (const auto& candidate : candidates) {
        const auto found = std::ranges::find(starts, candidate.key, &std::pair<std::string, std::size_t>::first);
        if (found != starts.end())
            return std::pair(found->second, &candidate);
    }
    return std::nullopt;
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

    // "#cafe" and "#CAFÉ" name a label "Café", however either is written.
    const auto candidates = longest_first(names);
    for (auto sign = text.find('#'); sign != npos; sign = text.find('#', sign + 1)) {
        if (sentence.is_consumed(sign))
            continue;
        if (const auto found = named_start(text.substr(sign + 1), candidates)) {
            sentence.consume(sign, 1 + found->first);
            return *found->second->name;
        }
    }
    return std::nullopt;
}

} // namespace tavix::quick
