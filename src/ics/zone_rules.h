#pragma once

#include "base/civil_time.h"
#include "ics/component.h"
#include "ics/rule_parts.h"
#include "zones/zone.h"

#include <compare>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace tavix::ics {

/// The years from an event's first start to its last, in which a zone must keep the clock that a
/// calendar describes.
struct Years {
    std::int64_t first = 0;
    std::int64_t last = 0;

    std::strong_ordering operator<=>(const Years&) const = default;
};

/// What a VTIMEZONE says about its zone. It serves for names that the zone database lacks.
class ZoneRules {
public:
    /// Blocks that do not read are left out.
    explicit ZoneRules(const Component& vtimezone);

    /// Seconds east of UTC at a time on the zone's own clock; none for a zone without any rule.
    std::optional<int> offset_at(DateTime local) const;

    /// Where the clock goes forward over a time on it, the first time that it shows again; none for a time
    /// that it shows.
    std::optional<DateTime> skipped_until(DateTime local) const;

    /// The times on the zone's own clock at which its offset changes in that year, in no order.
    std::vector<DateTime> changes_in(std::int64_t year) const;

    /// Whether it gives one set of rules from its earliest onset on, which never end, such as the
    /// present ones that some programs write from the year 1601. A change of its own date, apart from
    /// the first offset, makes it a description of those years alone.
    bool is_one_set_of_rules() const;

    /// Whether its earliest onset falls in those years and changes the offset: the first change of a
    /// description cut down to the times of some events, rather than the date from which its rules run.
    bool begins_within(Years years) const;

    /// The same for any two descriptions that say the same, however they are named.
    const std::string& key() const { return m_key; }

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
        /// The days of the month of which the change takes the first that falls on `day`'s weekday:
        /// 8 to 14 for the second Sunday. Empty when `day` says which on its own.
        std::vector<std::int32_t> month_days;
        std::optional<Date> until;
        /// The day of the month, from its end when negative, of a change on the same date each year,
        /// which then has no `day`.
        std::optional<std::int32_t> fixed_day;

        std::optional<Change> in_year(std::int64_t year) const;
        std::optional<Change> latest(DateTime local) const;

    private:
        std::optional<Date> nth_weekday(std::int64_t year) const;
        std::optional<Date> first_weekday_of_days(std::int64_t year) const;
        std::optional<Date> fixed_date(std::int64_t year) const;
    };

    void read_block(const Component& block, std::size_t position);
    /// The last change at or before a time on the zone's own clock.
    std::optional<Change> latest_change(DateTime local) const;
    /// The offset that a change is from.
    int offset_before(const Change& change) const;
    /// The first time that the clock shows once it has changed: later than the change where it goes forward.
    DateTime shown_from(const Change& change) const;
    void add_rule(const Change& onset, const RuleParts& rule);

    /// In order of time.
    std::vector<Change> m_one_time;
    std::vector<YearlyChange> m_yearly;
    std::optional<Change> m_earliest_onset;
    /// The offset before the earliest onset: the one that it changes from.
    int m_before_earliest = 0;
    std::string m_key;
};

/// The zones of one calendar's TZIDs: a zone of the database that the name gives, else the zone that
/// the calendar itself describes in a VTIMEZONE. Not for use by two threads at once.
class ZoneTable {
public:
    /// The PC's zone is the first that a VTIMEZONE is held against. A description of one set of rules
    /// that fits no zone in an event's years is held against as many years from `this_year`, since
    /// some programs write only the present rules.
    ZoneTable(const Component& calendar, zones::Zone pc_zone, std::int64_t this_year);

    /// The zones of another calendar of the same file, which shares what `before` has matched and the
    /// bounds of that work: a file of many calendars takes no longer than one of their events.
    ZoneTable(const Component& calendar, const ZoneTable& before);

    /// The rules of the calendar's own VTIMEZONE of that TZID; null when it has none.
    const ZoneRules* rules(std::string_view tzid) const;

    /// The zone of the database that a TZID stands for in an event of those years: by its name, by the
    /// location that its VTIMEZONE names, or the zone whose changes agree with those that its
    /// VTIMEZONE describes over the event's years.
    std::optional<zones::Zone> zone_of(std::string_view tzid, Years years) const;

    /// Whether the calendar describes the clock of a TZID, over those years, with changes of offset
    /// that no zone of the database makes, or with one offset that neither a zone nor the PC's clock keeps.
    bool is_clock_of_its_own(std::string_view tzid, Years years) const;

    /// Whether the zone of a TZID depends on the years of the event.
    bool is_matched(std::string_view tzid) const;

    /// Of the starts that counted series may walk to find their last year, takes at most `wanted`: a
    /// calendar far beyond any real one has none left for the rest of its series.
    std::size_t take_counted_starts(std::size_t wanted) const;

    /// The clock on which a series of those years repeats, when its start names one: that of its
    /// zone, which for a clock of no country, such as "EST", is the clock itself, and UTC for one that
    /// keeps UTC's. None for a floating start.
    std::optional<zones::Zone> series_clock(std::optional<std::string_view> tzid, bool is_utc, Years years) const;

    /// The zone that the calendar names for its floating times, which some programs write meaning
    /// the clock of that zone, read as a TZID of those years is.
    std::optional<zones::Zone> calendar_zone(Years years) const;

private:
    struct Own {
        ZoneRules rules;
        std::optional<zones::Zone> location;
        /// The zone that the description matched, or the one of its Windows id that keeps it, in those years.
        mutable std::map<Years, std::optional<zones::Zone>> by_years;
    };

    struct Samples;

    /// What a TZID names: the zone that `zone_of_tzid` finds and, for a Windows id, every zone of that id.
    struct Named {
        std::optional<zones::Zone> zone;
        std::vector<zones::Zone> windows_zones;
    };

    /// What the calendars of one file learn of zones as they are read, and how much more they may do.
    struct Matching {
        explicit Matching(std::size_t counted_starts)
            : counted_starts_left(counted_starts)
        {}

        std::map<std::string, Named, std::less<>> by_name;
        /// By what is matched, the region that the name begins with and the zones of the cities that it names,
        /// and the years.
        std::map<std::tuple<std::string, std::string, Years>, std::optional<zones::Zone>> matched;
        std::size_t matches = 0;
        std::size_t rematches = 0;
        /// By what is matched: the zones found for it in any years.
        std::map<std::string, std::vector<zones::Zone>, std::less<>> found;
        std::map<std::pair<std::string, Years>, zones::Zone> series_clocks;
        /// By TZID: the zones whose cities it names, in the order that they are tried.
        std::map<std::string, std::vector<zones::Zone>, std::less<>> named_cities;
        std::size_t counted_starts_left;
        /// How many times descriptions of Windows ids were held against their ids' zones, and how many of those
        /// searched the other zones of the id.
        struct {
            std::size_t held = 0;
            std::size_t searched = 0;
        } windows_checks;
    };

    const Named& named_zone(std::string_view tzid) const;

    /// The zones whose cities a TZID such as "(UTC+09:00) Osaka, Sapporo, Tokyo" names: the PC's zone,
    /// then the zones that stand for a kind of local time, then the rest, each in the order of the name.
    const std::vector<zones::Zone>& named_cities(std::string_view tzid) const;

    /// A zone of a country whose clock agrees with the samples, or none.
    std::optional<zones::Zone> matching_zone(const Samples& samples, std::string_view tzid) const;
    std::optional<zones::Zone> described_zone(const Own& own, std::string_view tzid, Years years) const;
    /// The zone that keeps the offset that a TZID such as "UTC+05:30" names, for a calendar that describes none.
    std::optional<zones::Zone> offset_zone(std::string_view tzid, Years years) const;
    /// The zone of a Windows id that keeps the clock that the calendar describes for it.
    zones::Zone windows_zone(const Own& own, const Named& named, Years years) const;

    void read_zones(const Component& calendar);

    std::map<std::string, Own, std::less<>> m_own;
    std::optional<std::string> m_calendar_tzid;
    std::shared_ptr<Matching> m_matching;
    zones::Zone m_pc_zone;
    std::int64_t m_this_year;
};

} // namespace tavix::ics
