#pragma once

#include "core/item.h"
#include "zones/zone.h"

#include <optional>

/// When one item alerts, and what that does to it. Every time here is on the item's own clock.
namespace tavix::commands {

/// The present on one zone's clock.
struct ClockReading {
    /// The zone whose clock it is.
    zones::Zone zone = zones::Zone::utc();
    DateTime now;
    /// Only in the hours after the clock has sprung forward: what it showed before.
    std::optional<DateTime> skipped_since;
    /// Only while the clock is soon to be turned back over the present: it shows `now` again later.
    bool shown_again = false;
};

/// Moves a repeating reminder that has fallen behind on to its latest occurrence that has something to
/// alert about. The ones in between are passed over, so it alerts once, not once for each.
void catch_up(core::Item& item, const ClockReading& clock);

/// Whether the item's alert is to come up now, for the first time or again.
bool alert_is_due(const core::Item& item, const ClockReading& clock);

/// Notes that the item's alert has come up.
void raise_alert(core::Item& item, const ClockReading& clock);

/// Notes that the item's alerts until now have been dealt with, and gives the time noted. While a clock
/// that was turned back repeats a stretch, the later time stands, or its alerts would come twice.
DateTime note_alerted(core::Item& item, DateTime now);

} // namespace tavix::commands
