#pragma once

#include "base/civil_time.h"
#include "base/clock.h"
#include "zones/zone.h"

#include <optional>

// An item's times are wall-clock readings in its own zone or, without one, on the PC's clock.
// The views show the PC's clock. These functions move between the two.
namespace tavix::core {

struct Item;

/// The present as one piece of work sees it: read once and handed down, so that all its parts agree.
struct Now {
    Instant instant;
    zones::Zone pc_zone = zones::Zone::utc();
};

/// Now on the PC's clock.
DateTime local_now(const Now& now);

/// Today on the PC's clock.
Date today(const Now& now);

/// Now on that zone's clock, or on the PC's without a zone: `now_in_zone(item.zone, now)`.
DateTime now_in_zone(std::optional<zones::Zone> zone, const Now& now);

/// A time on the PC's clock as the item's clock shows it. A repeated time is its first reading; a
/// skipped one stays as it is.
DateTime to_item_zone(const Item& item, DateTime local, const Now& now);

/// A time on the item's clock as the PC's clock shows it.
DateTime to_local_time(const Item& item, DateTime time, const Now& now);

} // namespace tavix::core
