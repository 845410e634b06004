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

/// How much of an RRULE our repeats follow.
enum class Followed {
    Whole,
    /// All but the 29 Februaries of leap years, which a monthly series on the 29th has and our
    /// repeats of the months that always have that day do not.
    AllButLeapDays,
    Not,
};

/// Gives `item` the repeat that an RRULE describes. Nothing else is approximated: a rule that our
/// repeats cannot follow leaves the item as it is.
Followed repeat_from_rule(std::string_view value, const RuleContext& context, core::Item& item);

} // namespace tavix::ics
