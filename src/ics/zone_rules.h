#pragma once

#include "base/civil_time.h"
#include "ics/component.h"
#include "ics/rule_parts.h"
#include "zones/zone.h"

#include <compare>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tavix::ics {

/// What a VTIMEZONE says about its zone. It serves for names that the zone database lacks.
class ZoneRules {
public:
    /// Blocks that do not read are left out.
    explicit ZoneRules(const Component& vtimezone);

    /// Seconds east of UTC at a time on the zone's own clock; none for a zone without any rule.
    std::optional<int> offset_at(DateTime local) const;

    /// The times on the zone's own clock at which its offset changes in that year, in no order.
    std::vector<DateTime> changes_in(std::int64_t year) const;

private:
    struct Change {
        DateTime time;
        /// The block's place in the file: of two changes at the same time, the later block's holds.
        std::size_t block = 0;
        int offset = 0;

        std::strong_ordering operator<=>(const Change&) const = default;
    };

    struct YearlyChange {
        Change onset;
        int month = 1;
        WeekdayEntry day;
        std::optional<Date> until;

        std::optional<Change> in_year(std::int64_t year) const;
        std::optional<Change> latest(DateTime local) const;
    };

    void read_block(const Component& block, std::size_t position);
    void add_rule(const Change& onset, const RuleParts& rule);

    /// In order of time.
    std::vector<Change> m_one_time;
    std::vector<YearlyChange> m_yearly;
    std::optional<Change> m_earliest_onset;
};

/// The zones of one calendar's TZIDs: a zone of the database that the name gives, else the zone that
/// the calendar itself describes in a VTIMEZONE. Not for use by two threads at once.
class ZoneTable {
public:
    /// The PC's zone is the first that a VTIMEZONE is held against.
    ZoneTable(const Component& calendar, zones::Zone pc_zone);

    /// The rules of the calendar's own VTIMEZONE of that TZID; null when it has none.
    const ZoneRules* rules(std::string_view tzid) const;

    /// The zone of the database that a TZID stands for in an event that starts in `year`: by its
    /// name, by the location that its VTIMEZONE names, or the zone whose changes agree with those
    /// that its VTIMEZONE describes over the event's years.
    std::optional<zones::Zone> zone_of(std::string_view tzid, std::int64_t year) const;

private:
    struct Own {
        ZoneRules rules;
        std::optional<zones::Zone> location;
        mutable std::map<std::int64_t, std::optional<zones::Zone>> by_year;
    };

    std::optional<zones::Zone> matching_zone(const Own& own, std::string_view tzid, std::int64_t year) const;

    std::map<std::string, Own, std::less<>> m_own;
    mutable std::map<std::string, std::optional<zones::Zone>, std::less<>> m_by_name;
    mutable std::size_t m_matches = 0;
    zones::Zone m_pc_zone;
};

} // namespace tavix::ics
