#pragma once

#include "ics/line_writer.h"
#include "zones/zone.h"

namespace tavix::ics {

/// The years of the times that a calendar gives on one zone's clock.
struct ZoneYears {
    int first = 0;
    int last = 0;

    /// The years of both.
    ZoneYears joined(const ZoneYears& other) const;
};

/// Adds the VTIMEZONE that gives the zone's offsets over those years, so that a reader needs no zone
/// data of its own: each change of the zone's clocks as it came, and the yearly rules that the zone
/// keeps to the end of those years as rules, which go on after them.
void add_zone(LineWriter& lines, zones::Zone zone, ZoneYears years);

} // namespace tavix::ics
