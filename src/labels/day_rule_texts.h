#pragma once

#include "core/item.h"
#include "labels/calendar_names.h"
#include "labels/wording.h"

#include <string>
#include <string_view>
#include <vector>

// The day rules of monthly and yearly repeats in words, in the current language.
namespace tavix::labels {

/// The grammatical gender of a day's word in the current language: what its ordinal and "last" agree with.
Gender day_gender(core::Day day);

/// "day", "working day" or a weekday's name.
std::string_view day_word(core::Day day, Length length);

/// "2nd Tuesday", "Monday before the last Friday of November".
std::string nth_text(const core::NthDay& rule, Length length);

/// One day rule as it stands in a sentence or a tag: "day 15", "5 March", "the 2nd Tuesday".
std::string rule_text(const core::NthDay& rule, core::Repeat kind, Length length);

/// All day rules of a monthly or yearly item, in the order in which they are told.
std::vector<core::NthDay> day_rules(const core::Item& item);

} // namespace tavix::labels
