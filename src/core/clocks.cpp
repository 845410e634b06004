/*
 * Moves readings between an item's clock and the PC's by way of the instant they stand for.
 */
#include "core/clocks.h"

#include "core/item.h"

namespace tavix::core {

DateTime local_now(const Now& now)
{
    return now.pc_zone.clock_at(now.instant);
}

Date today(const Now& now)
{
    return Date(local_now(now));
}

DateTime now_in_zone(std::optional<zones::Zone> zone, const Now& now)
{
    return zone.value_or(now.pc_zone).clock_at(now.instant);
}

DateTime to_item_zone(const Item& item, DateTime local, const Now& now)
{
    if (!item.zone) {
        return local;
    }
    const auto instant = now.pc_zone.first_instant(local);
    return instant ? item.zone->clock_at(*instant) : local;
}

DateTime to_local_time(const Item& item, DateTime time, const Now& now)
{
    // Without a zone the reading is already the PC's, so it comes back unchanged, as does one that
    // has no instant.
    const auto instant = item.zone ? zones::zone_to_utc(*item.zone, time) : std::nullopt;
    return instant ? now.pc_zone.clock_at(*instant) : time;
}

} // namespace tavix::core
