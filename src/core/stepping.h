#pragma once

#include "core/item.h"

#include <cstdint>
#include <optional>

// The bare starts of a repeat rule, before `times`, `end_date` and `skip` have their say. They are
// found by arithmetic, so a series' age costs nothing. Every time is on the item's own clock.
namespace tavix::core {

/// The rule's first start after both `after` and `due`. None for an item that does not repeat and
/// for a rule that never has a day.
std::optional<DateTime> step_occurrence(const Item& item, DateTime after);

/// How many of the rule's starts lie after `due` and at or before `until`, counting to `limit` at most.
std::int64_t count_steps(const Item& item, DateTime until, std::int64_t limit);

} // namespace tavix::core
