#pragma once

#include <span>
#include <string>
#include <string_view>

// Small pieces of grammar in the current language.
namespace tavix::labels {

/// Whether the language writes its words without blanks between them: Japanese and Chinese.
bool joins_without_space();

/// "a", "a and b", "a, b and c".
std::string join_and(std::span<const std::string> texts);

/// "1st", "2nd" ... and "last" for -1.
std::string ordinal(int number);

/// Sentences are built from pieces in lower case; this starts one.
std::string capitalize_first(std::string text);

} // namespace tavix::labels
