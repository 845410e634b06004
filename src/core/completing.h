#pragma once

#include "core/item.h"

#include <optional>

namespace tavix::core {

/// Marks the current occurrence done at `done`, a time on the item's clock. A reminder moves on to its
/// next occurrence, or becomes Done after its last; an event only goes back to Pending.
void complete_occurrence(Item& item, DateTime done);

/// The item with `due`, `days` and `month_day` as completing it at `done` would leave them; none when
/// this occurrence is its last.
std::optional<Item> next_after_done(const Item& item, DateTime done);

} // namespace tavix::core
