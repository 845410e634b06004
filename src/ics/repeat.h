#pragma once

#include "core/item.h"
#include "ics/time_reader.h"

#include <string_view>

namespace tavix::ics {

/// What an RRULE is read against.
struct RuleContext {
    const When& start;
    const TimeReader& start_reader;
    const TimeReader& until_reader;
};

/// Gives `item` the repeat that an RRULE describes. Nothing is approximated: a rule that our repeats
/// cannot follow leaves the item as it is and gives false.
bool repeat_from_rule(std::string_view value, const RuleContext& context, core::Item& item);

} // namespace tavix::ics
