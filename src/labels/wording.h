#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Small pieces of grammar in the current language.
namespace tavix::labels {

/// Whether the language writes its words without blanks between them: Japanese and Chinese.
bool joins_without_space();

/// "a", "a and b", "a, b and c".
std::string join_and(std::span<const std::string> texts);

/// The grammatical gender of a word that an ordinal or "last" agrees with. Languages without genders use
/// the masculine forms.
enum class Gender : std::uint8_t { Masculine, Feminine };

/// Whether an ordinal stands alone or goes before the word it counts, where some languages shorten it: Spanish
/// "1.º" alone but "1.er domingo". Inside a sentence the phrase ends in a postposition in Hindi, before which the
/// ordinal takes its oblique case: "दूसरा मंगलवार" alone, "दूसरे मंगलवार को" in a sentence.
enum class OrdinalPlace : std::uint8_t { Alone, BeforeItsWord, BeforeItsWordInASentence };

/// "1st", "2nd" ... and "last" for -1, agreeing with a word of `gender` where the language asks it
/// ("الجمعة الأولى", "1ª sexta-feira").
std::string ordinal(int number, Gender gender = Gender::Masculine, OrdinalPlace place = OrdinalPlace::Alone);

/// Sentences are built from pieces in lower case; this starts one.
std::string capitalize_first(std::string text);

/// A text written to stand first ("Every weekday") as a piece of a sentence: only its first letter is made small,
/// since the rest is written as the language writes it inside one ("jeden Werktag").
std::string lowercase_first(std::string text);

} // namespace tavix::labels
