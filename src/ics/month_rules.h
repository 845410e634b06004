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

/// Moves day rules, the main one first, to the days `shift` days later. False where some rule has no
/// such day in every month or year.
bool move_day_rules(std::vector<core::NthDay>& days, int shift);

} // namespace tavix::ics
