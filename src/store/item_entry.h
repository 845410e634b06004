#pragma once

#include "base/clock.h"
#include "base/id.h"
#include "core/ids.h"
#include "core/item.h"

#include <optional>

namespace tavix {

/// Names an item during one run: to the pages, in commands and in the label of its alert window.
using ItemNumber = Id<struct ItemNumberTag>;

} // namespace tavix

namespace tavix::store {

using tavix::ItemNumber;

/// One element of the item list.
struct ItemEntry {
    core::Item item;
    /// The subscribed calendar whose event this is. Such entries are neither saved nor synced.
    std::optional<core::CalendarId> calendar;
    ItemNumber number;
    /// In memory only: the moment at which the item's snooze ends, which its reading does not tell where the clock
    /// shows it twice. It stands while `SnoozeUntil` still reads so.
    std::optional<Instant> snooze_moment;

    bool is_own() const { return !calendar; }
};

} // namespace tavix::store
