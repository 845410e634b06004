#pragma once

#include "core/item.h"
#include "ics/rule.h"
#include "ics/time_reader.h"

#include <optional>
#include <vector>

namespace tavix::ics {

/// The day rules of a monthly or yearly RRULE on the event's clock, the one that gives the start
/// first. None when day rules cannot say what the RRULE says.
std::optional<std::vector<core::NthDay>> month_rules(const Rule& rule, core::Repeat kind, const When& start);

} // namespace tavix::ics
