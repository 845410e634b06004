#pragma once

#include "base/civil_time.h"
#include "base/clock.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::zones {

/// A time zone of the system's database. A handle: as cheap to copy and compare as a pointer.
class Zone {
public:
    /// The zone with exactly that IANA name, links included. Any other text opens no file.
    static std::optional<Zone> find(std::string_view name);

    /// The zone that a Windows zone id such as "W. Europe Standard Time" stands for world-wide, under
    /// the name that the zone table gives it.
    static std::optional<Zone> of_windows_id(std::string_view id);

    /// The Windows zone id that a text spells with its letters in any case, as the table writes it: "UTC" of
    /// "Utc", as some mail servers write it.
    static std::optional<std::string> windows_id_in_any_case(std::string_view spelled);

    /// Every zone that a Windows zone id stands for somewhere, `of_windows_id`'s first: "Mountain Standard Time
    /// (Mexico)" is Chihuahua's world-wide in older tables, and Mazatlán's too. Empty for a text that is no such id.
    static std::vector<Zone> all_of_windows_id(std::string_view id);

    /// The zones that stand world-wide for the common kinds of local time (the zone that "Central
    /// European Time" or "Pacific Time" names), under the names that the zone table gives them.
    static const std::vector<Zone>& references();

    static Zone utc();

    /// The PC's zone, given the IANA name that the desktop reports. Without a known name it has the
    /// rules of the process's local time and an empty `name()`.
    static Zone of_pc(const std::optional<std::string>& name);

    const std::string& name() const;

    /// The zone that a link such as "US/Eastern" names; a zone is its own.
    Zone target() const;

    /// The instants at which the zone's offset changes, from `from` until before `to`.
    std::vector<Instant> changes(Instant from, Instant to) const;

    /// Seconds east of UTC at that instant, daylight saving included.
    int offset_at(Instant instant) const;

    /// Whether the zone keeps summer time at that instant.
    bool is_summer_time(Instant instant) const;

    /// What the zone's clocks show at that instant.
    DateTime clock_at(Instant instant) const;

    /// The instant at which the zone's clocks first show that time; none when they skip it.
    std::optional<Instant> first_instant(DateTime time) const;

    /// The instant of that time on the zone's clock: a repeated time's first reading, and a skipped
    /// one read with the offset from before the change, as if the clocks had not gone on yet.
    Instant instant_of(DateTime time) const;

    bool operator==(const Zone&) const = default;

private:
    class Rules;
    class Database;

    explicit Zone(const Rules& rules)
        : m_rules(&rules)
    {}

    const Rules* m_rules;
};

/// The instant of a time on the zone's clock. A repeated time is its first reading, and a skipped one
/// is as late as the clocks went on: 02:30 is 03:30 where they go from 02:00 to 03:00, and 02:15 is
/// 02:45 where they go from 02:00 to 02:30.
std::optional<Instant> zone_to_utc(Zone zone, DateTime time);

/// The name under which the Unicode zone data keeps the zone that a name stands for: "Atlantic/Reykjavik"
/// for "Iceland", which the database links to Africa/Abidjan since the two keep one clock, and
/// "Asia/Calcutta" for "Asia/Kolkata". Empty for a name that the data does not know.
std::string unicode_zone_id(std::string_view name);

/// The dates after `from` and before `to` that the zone's clock never shows, as where it went on a whole day.
std::vector<Date> days_skipped(Zone zone, Date from, Date to);

/// An instant as the UTC clock shows it, and back.
DateTime utc_clock(Instant instant);
Instant utc_instant(DateTime time);

} // namespace tavix::zones
