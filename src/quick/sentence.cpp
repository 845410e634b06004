#include "quick/sentence.h"

#include "base/text.h"
#include "base/utf8.h"

#include <unicode/uscript.h>

#include <algorithm>

namespace tavix::quick {
namespace {

constexpr char32_t thai_zero = U'๐';
constexpr char32_t thai_nine = U'๙';

/// Calls `visit` with each character's typed bytes and the bytes that stand for it in the sentence.
void for_each_character(std::string_view typed, const auto& visit)
{
    constexpr std::string_view digits = "0123456789";
    for (std::size_t offset = 0; offset < typed.size();) {
        const auto start = offset;
        const auto character = utf8::next(typed, offset);
        const auto bytes = typed.substr(start, offset - start);
        const bool thai_digit = character >= thai_zero && character <= thai_nine;
        visit(bytes, thai_digit ? digits.substr(character - thai_zero, 1) : bytes);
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
    std::string left;
    std::size_t offset = 0;
    for_each_character(m_typed, [&](std::string_view typed, std::string_view normal) {
        if (!m_consumed[offset])
            left += typed;
        offset += normal.size();
    });

    constexpr std::string_view loose_ends = " ,-";
    auto title = text::join(text::words(left), " ");
    title.erase(title.find_last_not_of(loose_ends) + 1);
    title.erase(0, title.find_first_not_of(loose_ends));
    return title;
}

} // namespace tavix::quick
