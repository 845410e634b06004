#pragma once

#include "base/civil_time.h"
#include "ics/component.h"
#include "ics/zone_rules.h"
#include "zones/zone.h"

#include <optional>
#include <string_view>

namespace tavix::ics {

/// The IANA zone that a TZID names: as a whole, by its last three or two "/"-separated parts after a
/// vendor's prefix, or as a Windows zone id.
std::optional<zones::Zone> zone_of_tzid(std::string_view tzid);

/// The Windows zone id that a TZID names, as the table writes it, when it names no zone of the database: the
/// whole TZID, or its last "/"-separated part in any case.
std::optional<std::string> windows_id_of_tzid(std::string_view tzid);

/// The TZID parameter of a property, without the blanks that some files leave around it.
std::optional<std::string_view> tzid_of(const Property& property);

/// The year of a date or date-time value as written; 0 when it has none.
std::int64_t written_year(std::string_view value);

/// A date or date-time value. A date stands for its midnight and is never converted.
struct When {
    DateTime local;   ///< On the event's clock.
    DateTime written; ///< As the file has it.
    bool is_date = false;
    bool is_utc = false;
};

/// Reads the date and date-time values of one property and places them on the event's clock: that
/// of the event's zone, or the PC's.
class TimeReader {
public:
    /// `years` are those of the event's occurrences, which decide the zone of a TZID that only the
    /// calendar describes.
    TimeReader(const Property& property, const ZoneTable& table, zones::Zone event_clock, Years years);

    /// None for a value that does not read. The value's own form tells a date from a date-time: some
    /// programs write a date-time with VALUE=DATE, and other readers take it as the time that it is.
    std::optional<When> parse_when(std::string_view value) const;

    /// The instant of a date-time value. A floating time whose calendar names no zone is on the event's
    /// clock, and so is a time in a zone that we do not know.
    std::optional<Instant> instant_at(std::string_view value) const;

    /// The instant of a date-time as written, on the clock that it is written on: UTC's, its zone's, or,
    /// for a floating time or one in a zone that we do not know, the event's.
    std::optional<Instant> instant_as_written(DateTime written, bool is_utc) const;

    /// Whether a date-time as written is on the event's clock: floating, in the event's zone, or in a
    /// zone that we do not know.
    bool is_on_event_clock(bool is_utc) const;

    /// Whether a date-time as written names no zone that we know, nor does its calendar.
    bool is_floating(bool is_utc) const { return !is_utc && !m_zone && m_rules == nullptr; }

    /// A time on the event's clock as a value of this property writes it: none for a zone that only its calendar
    /// describes.
    std::optional<DateTime> as_written(DateTime local, bool is_utc) const;

    /// The event's clock at a date-time as written. A floating time is on the clock of the zone that
    /// its calendar names; without one it stays as it is, and so does a time that its zone skips.
    DateTime to_event_clock(DateTime written, bool is_utc) const;

private:
    std::optional<Instant> instant_of(DateTime written) const;

    zones::Zone m_event_clock;
    std::optional<zones::Zone> m_zone;
    const ZoneRules* m_rules = nullptr;
};

} // namespace tavix::ics
