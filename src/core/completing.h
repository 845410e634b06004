#pragma once

#include "core/item.h"

#include <optional>

namespace tavix::core {

/// Marks the current occurrence done at `done`, a time on the item's clock whose moment is `done_moment` where
/// known. A reminder moves on to its next occurrence, or becomes Done after its last; an event only goes back to
/// Pending. A missed time that it keeps is Overdue once it has come, as its alert rings on its clock (its own
/// zone's, or `pc_zone`'s).
void complete_occurrence(Item& item, DateTime done, zones::Zone pc_zone, std::optional<Instant> done_moment);

/// Whether the occurrence was done on its day or before.
bool was_on_time(const HistoryEntry& entry);

/// How many of the item's occurrences were done, those that its history no longer lists included.
std::int64_t times_done(const Item& item);

/// How many occurrences in a row, counted back from the latest done, were done on their day.
std::int64_t on_time_in_a_row(const Item& item);

/// The item with `due`, `days` and `month_day` as completing it at `done` would leave them; none when
/// this occurrence is its last.
std::optional<Item> next_after_done(const Item& item, DateTime done);

} // namespace tavix::core
