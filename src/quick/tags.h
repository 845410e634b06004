#pragma once

#include "quick/sentence.h"

#include <optional>
#include <span>
#include <string>

/// The "@place" and "#label" of a sentence. Each is consumed when it is found.
namespace tavix::quick {

/// What follows the first free "@", up to the next understood part or " #".
std::optional<std::string> take_place(Sentence& sentence);

/// The longest of `names` that follows a free "#" as a whole word, in any letter case.
std::optional<std::string> take_label(Sentence& sentence, std::span<const std::string> names);

} // namespace tavix::quick
