#pragma once

#include "core/item.h"

#include <cstdint>
#include <string>
#include <string_view>

// A repeat rule in words, in the current language.
namespace tavix::labels {

/// The short form for rows and chips: "Mon–Fri", "Every 2 weeks, Mon, Wed", "2nd Tue".
std::string repeat_tag(const core::Item& item);

/// The whole rule, in lower case: "every 2 weeks on Monday and Thursday".
std::string repeat_sentence(const core::Item& item);

/// Whether a count includes the occurrence that is being shown (", 3 times") or not (", 2 more times").
enum class Count : std::uint8_t { Total, More };

/// The clause that follows the sentence: ", until 5 Mar 2027", ", 3 times", or nothing.
std::string repeat_end_text(const core::Item& item, Count count);

/// "Does not repeat", "Every hour" ...
std::string_view repeat_kind_text(core::Repeat kind);

/// "every week", "every 3 weeks".
std::string every_text(core::Repeat kind, int interval);

/// "week" or "weeks": the word beside the form's interval field.
std::string_view unit_word(core::Repeat kind, int interval);

} // namespace tavix::labels
