#pragma once

#include "base/result.h"
#include "commands/editing/scope.h"
#include "core/clocks.h"
#include "store/item_list.h"

#include <string_view>

/// Single occurrences of a repeating item. They are named by their start on the item's own clock.
namespace tavix::commands {

/// Reads the start of an occurrence as the pages send it.
Result<DateTime> parse_occurrence(std::string_view at);

/// Fails with a text for the user when the item has no occurrence that starts at `at` any more: a change made
/// meanwhile, here or on another device, moved it or took it away.
Result<void> check_occurs(const core::Item& item, DateTime at, const core::Now& now);

/// Whether the form and the calendar edit the item's occurrences one by one. An hourly series is always
/// edited whole, because only whole days can be left out of it.
bool edits_by_occurrence(const core::Item& item);

/// Whether "this and the following" at `at` leaves anything of the series: an occurrence before it that is not
/// skipped.
bool has_occurrence_before(const core::Item& item, DateTime at);

/// How much of a counted series lies before `at`.
std::int32_t occurrences_before(const core::Item& item, DateTime at, const core::Now& now);

/// Takes occurrences out of the entry's series, or the entry out of the list when nothing remains.
void remove_occurrence(store::ItemList& items, store::ItemEntry& entry, DateTime at, Scope scope, const core::Now& now);

/// The occurrence that the item's last alert was about.
DateTime alerting_start(const core::Item& item, const core::Now& now);

} // namespace tavix::commands
