/*
 * Joins lists, forms ordinals and changes the case of first letters for phrases in the current
 * language. An ordinal goes through up to three stages: words or short forms that ordinal_word
 * knows, then the English suffixes, then a translated pattern around the digits. The stages run
 * from most to least specific, and an empty result from ordinal_word means that the next one
 * decides.
 */
#include "labels/wording.h"

#include "base/text.h"
#include "base/utf8.h"
#include "labels/translate.h"

#include <array>
#include <optional>

namespace tavix::labels {

namespace {

/// The ordinals that a language has words of its own for.
std::optional<std::string_view> ordinal_word(Language language, int number, Gender gender, OrdinalPlace place)
{
    using Words = std::array<std::string_view, 5>;
    static constexpr Words korean{"첫째", "둘째", "셋째", "넷째", "다섯째"};
    static constexpr Words hindi{"पहला", "दूसरा", "तीसरा", "चौथा", "पाँचवाँ"};
    static constexpr Words hindi_oblique{"पहले", "दूसरे", "तीसरे", "चौथे", "पाँचवें"};
    static constexpr Words hindi_feminine{"पहली", "दूसरी", "तीसरी", "चौथी", "पाँचवीं"};
    static constexpr Words arabic{"الأول", "الثاني", "الثالث", "الرابع", "الخامس"};
    static constexpr Words arabic_feminine{"الأولى", "الثانية", "الثالثة", "الرابعة", "الخامسة"};
    const bool feminine = gender == Gender::Feminine;

    // The word tables all hold five entries, so this single check keeps every index below in
    // range. A 6, a 0 or a negative number gets no word here.
    if (number < 1 || number > std::ssize(korean))
        return std::nullopt;
    switch (language) {
    case Language::Korean: return korean[number - 1];
    case Language::Hindi:
        if (feminine)
            return hindi_feminine[number - 1];
        // Only a masculine ordinal inside a sentence changes its ending; BeforeItsWord alone keeps
        // the plain form. The feminine words serve every place, which is why they return first.
        return (place == OrdinalPlace::BeforeItsWordInASentence ? hindi_oblique : hindi)[number - 1];
    case Language::Arabic: return (feminine ? arabic_feminine : arabic)[number - 1];
    case Language::French: return number == 1 ? std::optional(feminine ? "1re" : "1er") : std::nullopt;
    case Language::Spanish:
        // "primer" and "tercer" before a masculine word.
        if (place != OrdinalPlace::Alone && !feminine && (number == 1 || number == 3))
            return number == 1 ? "1.er" : "3.er";
        return std::nullopt;
    default: return std::nullopt;
    }
}

std::string_view english_suffix(int number)
{
    // The tens digit is looked at before the last one: 112 % 100 / 10 is 1, so 112 gets "th"
    // although it ends in 2, while 122 gives 2 there and gets "nd".
    const bool is_teen = number % 100 / 10 == 1;
    switch (is_teen ? 0 : number % 10) {
    case 1: return "st";
    case 2: return "nd";
    case 3: return "rd";
    default: return "th";
    }
}

} // namespace

bool joins_without_space()
{
    const auto language = current_language();
    return language == Language::Japanese || language == Language::SimplifiedChinese ||
           language == Language::TraditionalChinese;
}

std::string join_and(std::span<const std::string> texts)
{
    // The split below needs a last text and at least one before it. With "a", "b", "c", the first
    // slot becomes "a, b" and the second "c".
    if (texts.size() < 2)
        return texts.empty() ? std::string() : texts.front();
    // Not every language puts a comma between the first items: Arabic joins each with "و", Thai with a blank.
    return trf("{0} and {1}",
               text::join(texts.first(texts.size() - 1), tr(", |between the items of a list joined by and")),
               texts.back());
}

std::string ordinal(int number, Gender gender, OrdinalPlace place)
{
    const bool feminine = gender == Gender::Feminine;
    // Taken out before the number stages, which would make "-1th" of it in English.
    if (number == -1)
        return std::string(tr(feminine ? "last|feminine" : "last"));
    const auto language = current_language();
    if (const auto word = ordinal_word(language, number, gender, place))
        return std::string(*word);
    if (language == Language::English)
        return std::to_string(number).append(english_suffix(number));
    return trf(feminine ? "{0}th|feminine" : "{0}th", number);
}

std::string capitalize_first(std::string text)
{
    // The length replaced is that of the old letter in bytes, not 1: "é" takes two in UTF-8.
    const auto first = utf8::prefix(text, 1);
    text.replace(0, first.size(), tavix::text::upper(first));
    return text;
}

std::string lowercase_first(std::string text)
{
    const auto first = utf8::prefix(text, 1);
    text.replace(0, first.size(), tavix::text::lower(first));
    return text;
}

} // namespace tavix::labels
