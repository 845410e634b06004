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

/// What the alerts of one item know during a run of moments that their readings do not tell.
struct AlertMoments {
    /// When the item's snooze ends, which its reading does not tell where the clock shows it twice. It stands while
    /// `SnoozeUntil` still reads so.
    std::optional<Instant> snooze_end;

    /// When the alert came up again once its snooze had ended, which a sleep, a locked session or quiet hours can
    /// make later than the end; its repeats count from then. It stands while the alert is up and `SnoozeUntil` still
    /// reads `snooze_until`: the end itself stays as it was given, as other devices know it.
    struct BackFromSnooze {
        DateTime snooze_until;
        Instant at;
    };
    std::optional<BackFromSnooze> back_from_snooze;

    /// When a persistent alert last came up and since when its returns are counted, as moments of real time: a clock
    /// set back while the alert is up leaves its marks ahead as readings, so that nothing answered rings again, but
    /// it doesn't hold back the returns. It stands while `Alerted` still reads `alerted`.
    struct Returns {
        DateTime alerted;
        Instant up;
        Instant counted_from;
    };
    std::optional<Returns> returns;
};

/// One element of the item list.
struct ItemEntry {
    core::Item item;
    /// The subscribed calendar whose event this is. Such entries are neither saved nor synced.
    std::optional<core::CalendarId> calendar;
    ItemNumber number;
    /// In memory only: what the item's alert knows of moments beyond its readings.
    AlertMoments moments;

    bool is_own() const { return !calendar; }
};

} // namespace tavix::store
