#pragma once

#include "base/language.h"

#include <cstdint>
#include <string_view>

namespace tavix::labels {

/// The plural category of a whole number in a language, as the Unicode plural rules name it: "zero", "one",
/// "two", "few", "many" or "other". English has "one" for 1 alone; French has it for 0 and 1; Arabic has all
/// six; Japanese has "other" alone.
std::string_view plural_category(Language language, std::int64_t count);

} // namespace tavix::labels
