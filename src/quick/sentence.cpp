#include "quick/sentence.h"

#include "base/text.h"
#include "base/utf8.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>

namespace tavix::quick {
namespace {

constexpr char32_t thai_zero = U'๐';
constexpr char32_t thai_nine = U'๙';

/// The full-width forms of "!" to "~", which an input method types in its full-width mode ("３ｐｍ").
constexpr char32_t full_width_first = U'\uFF01';
constexpr char32_t full_width_last = U'\uFF5E';
constexpr char32_t ideographic_space = U'\u3000';

/// Calls `visit` with each character's typed bytes and the bytes that stand for it in the sentence.
void for_each_character(std::string_view typed, const auto& visit)
{
    constexpr std::string_view digits = "0123456789";
    constexpr std::string_view ascii = "!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
                                       "abcdefghijklmnopqrstuvwxyz{|}~";
    for (std::size_t offset = 0; offset < typed.size();) {
        const auto start = offset;
        const auto character = utf8::next(typed, offset);
        const auto bytes = typed.substr(start, offset - start);
        if (character >= thai_zero && character <= thai_nine)
            visit(bytes, digits.substr(character - thai_zero, 1));
        else if (character >= full_width_first && character <= full_width_last)
            visit(bytes, ascii.substr(character - full_width_first, 1));
        else
            visit(bytes, character == ideographic_space ? std::string_view(" ") : bytes);
    }
}

bool starts_with_latin_letter(std::string_view text)
{
    if (text.empty())
        return false;
    std::size_t offset = 0;
    auto status = U_ZERO_ERROR;
    return uscript_getScript(static_cast<UChar32>(utf8::next(text, offset)), &status) == USCRIPT_LATIN;
}

/// "2 amplifiers" names no time. The patterns cannot look ahead, so an "am" or "pm" that goes on as a
/// word gets a capital, which none of them matches.
void hide_false_meridiems(std::string& folded)
{
    for (std::size_t m = folded.find('m', 1); m != std::string::npos; m = folded.find('m', m + 1)) {
        const bool meridiem = folded[m - 1] == 'a' || folded[m - 1] == 'p';
        if (meridiem && starts_with_latin_letter(std::string_view(folded).substr(m + 1)))
            folded[m] = 'M';
    }
}

struct Word {
    std::string_view text;
    /// Whether an understood part stands right before or after it, blanks aside.
    bool after_gap = false;
    bool before_gap = false;
};

bool is_marks_only(std::string_view word)
{
    for (std::size_t offset = 0; offset < word.size();) {
        if (!u_ispunct(static_cast<UChar32>(utf8::next(word, offset))))
            return false;
    }
    return true;
}

/// "Pay rent on the 1st of each month": a word that only joins the two understood parts around it.
bool is_stranded_joiner(const Word& word)
{
    return word.after_gap && word.before_gap && (text::ascii_lower(word.text) == "of" || word.text == "ของ");
}

/// "Meet tomorrow." and "Call Bob 3pm, Rm 4" leave marks on their own where the understood part was. Such a
/// mark goes with the part, except one that goes on the sentence: "Call Bob, Rm 4".
std::vector<std::string> without_stranded_marks(const std::vector<Word>& words)
{
    constexpr std::string_view closing = ",.;:!?";
    std::vector<std::string> kept;
    for (std::size_t index = 0; index < words.size(); ++index) {
        const auto& word = words[index];
        if (is_stranded_joiner(word))
            continue;
        if (!(word.after_gap || word.before_gap) || !is_marks_only(word.text)) {
            kept.emplace_back(word.text);
            continue;
        }
        const bool goes_on = word.after_gap && index + 1 < words.size() && !kept.empty() &&
                             closing.contains(word.text.front()) && !closing.contains(kept.back().back());
        if (goes_on)
            kept.back() += word.text;
    }
    return kept;
}

} // namespace

Sentence::Sentence(std::string_view typed)
    : m_typed(typed)
{
    for_each_character(typed, [&](std::string_view, std::string_view normal) { m_text += normal; });
    m_folded = text::ascii_lower(m_text);
    hide_false_meridiems(m_folded);
    m_consumed.resize(m_text.size());
}

bool Sentence::any_consumed(std::size_t offset, std::size_t length) const
{
    const auto first = m_consumed.begin() + static_cast<std::ptrdiff_t>(offset);
    return std::any_of(first, first + static_cast<std::ptrdiff_t>(length), std::identity{});
}

void Sentence::consume(std::size_t offset, std::size_t length)
{
    std::fill_n(m_consumed.begin() + static_cast<std::ptrdiff_t>(offset), length, true);
}

std::string Sentence::title() const
{
    // What is left between the understood parts: one text for each stretch between two of them.
    std::vector<std::string> stretches(1);
    std::size_t offset = 0;
    for_each_character(m_typed, [&](std::string_view typed, std::string_view normal) {
        if (!m_consumed[offset])
            stretches.back() += typed;
        else if (!stretches.back().empty())
            stretches.emplace_back();
        offset += normal.size();
    });

    std::vector<Word> words;
    for (const auto& stretch : stretches) {
        const auto first = words.size();
        for (const auto word : text::words(stretch))
            words.push_back({word});
        if (words.size() == first)
            continue;
        words[first].after_gap = &stretch != &stretches.front() || m_consumed.front();
        words.back().before_gap = &stretch != &stretches.back();
    }
    auto title = text::join(without_stranded_marks(words), " ");
    title.erase(title.find_last_not_of(loose_ends) + 1);
    title.erase(0, title.find_first_not_of(loose_ends));
    return title;
}

} // namespace tavix::quick
