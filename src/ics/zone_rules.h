#pragma once

#include "base/civil_time.h"
#include "ics/component.h"
#include "ics/rule_parts.h"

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

/// A calendar's own zones by their TZID.
using ZoneTable = std::map<std::string, ZoneRules, std::less<>>;

ZoneTable zone_table(const Component& calendar);

} // namespace tavix::ics
