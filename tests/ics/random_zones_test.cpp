#include "base/civil_text.h"
#include "core/day_rules.h"
#include "core/due.h"
#include "core/occurrences.h"
#include "ics/reader.h"
#include "libical.h"
#include "support/results.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gmock/gmock.h>
#include <libical/ical.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <random>
#include <ranges>
#include <set>
#include <string>
#include <vector>

// Zone definitions and alarms made at random as other programs write them, held against libical: it
// reads each zone's definition into the instants at which the offset changes, and the times of events and
// their alarms are worked out here from those offsets as the format says (a repeated time is its first
// reading, a skipped one takes the offset from before the change; an alarm's days and weeks go on the
// event's clock, its hours, minutes and seconds are real time).

namespace tavix::test {
namespace {

// Not Lord Howe: libical's own description of it changes the clocks some hours late after 2037.
constexpr std::array pc_names{"UTC", "America/New_York", "Asia/Kolkata", "Australia/Adelaide"};

/// Picks the same each time for a seed.
class Picker {
public:
    explicit Picker(unsigned seed)
        : m_random(seed)
    {}

    int below(int n) { return static_cast<int>(m_random() % static_cast<unsigned>(n)); }
    bool one_in(int n) { return below(n) == 0; }

    template <typename T, std::size_t n>
    T of(const std::array<T, n>& choices)
    {
        return choices[below(static_cast<int>(n))];
    }

private:
    std::mt19937 m_random;
};

std::string offset_text(int minutes)
{
    const auto size = std::abs(minutes);
    return fmt::format("{}{:02}{:02}", minutes < 0 ? '-' : '+', size / 60, size % 60);
}

std::string local_stamp(DateTime time)
{
    return fmt::format("{:04}{:02}{:02}T{:02}{:02}{:02}", time.year(), time.month(), time.day(), time.hour(),
                       time.minute(), time.second());
}

std::string date_text(Date date)
{
    return fmt::format("{:04}{:02}{:02}", date.year(), date.month(), date.day());
}

constexpr std::array weekday_codes{"SU", "MO", "TU", "WE", "TH", "FR", "SA"};

/// When a zone's clock changes each year, and how a producer writes that in its rule.
struct YearlyRule {
    int month = 3;
    /// 1 to 4, or -1 for the last; 0 for a fixed day of the month.
    int ordinal = -1;
    Weekday weekday = Weekday::Sunday;
    int fixed_day = 0;
    /// How BYDAY is written: 0 with its ordinal, 1 as the weekday on a range of BYMONTHDAY, 2 the range counted
    /// from the month's end.
    int form = 0;

    Date date_in(std::int64_t year) const
    {
        if (ordinal == 0)
            return Date(year, month, fixed_day);
        const core::NthDay rule{.n = ordinal < 0 ? core::NthDay::last : ordinal, .day = core::as_day(weekday)};
        return core::resolve_nth_day(rule, Month(year, month)) + (ordinal < 0 ? 7 * (ordinal + 1) : 0);
    }

    std::string text(std::optional<std::string> until) const
    {
        auto rule = fmt::format("FREQ=YEARLY;BYMONTH={}", month);
        if (ordinal == 0) {
            rule += fmt::format(";BYMONTHDAY={}", fixed_day);
        } else if (form == 0 || (ordinal < 0 && form == 1 && core::days_in_month(Month(2001, month)) != 31)) {
            rule += fmt::format(";BYDAY={}{}", ordinal, weekday_codes[static_cast<int>(weekday)]);
        } else {
            std::vector<int> days;
            for (int day = 1; day <= 7; ++day)
                days.push_back(ordinal > 0 ? 7 * (ordinal - 1) + day
                               : form == 2 ? -(7 * (-ordinal - 1) + day)
                                           : 32 - (7 * (-ordinal - 1) + day));
            std::ranges::sort(days);
            rule +=
                fmt::format(";BYDAY={};BYMONTHDAY={}", weekday_codes[static_cast<int>(weekday)], fmt::join(days, ","));
        }
        if (until)
            rule += ";UNTIL=" + *until;
        return rule;
    }
};

/// One era of a zone: its standard offset and, unless it keeps one clock, its daylight time.
struct Era {
    std::int64_t from_year = 1970;
    int standard = 0;
    std::optional<int> daylight;
    YearlyRule to_daylight;
    YearlyRule to_standard;
    int change_hour = 2;
    /// The hour of the change back to standard time, on the clock of daylight time.
    int standard_hour = 2;
    /// The minute of both changes.
    int minute = 0;
    /// The changes are listed by RDATE, year by year, rather than by a rule.
    bool listed = false;
};

/// A VTIMEZONE of one or more eras, the last of which runs on for ever.
class RandomZone {
public:
    RandomZone(Picker& pick, int number)
        : m_tzid(fmt::format("Custom Zone {}", number))
    {
        if (pick.one_in(3)) {
            copy_a_real_zone(pick);
            return;
        }
        static constexpr std::array standards{-600, -300, -210, -180, 0, 60, 210, 330, 345, 480, 570, 600, 630, 765};
        static constexpr std::array first_years{1601, 1900, 1950, 1967, 1970, 1987, 2007, 2038, 2041};
        static constexpr std::array steps{60, 60, 60, 30, 120};
        const int eras = pick.one_in(3) ? 2 + pick.below(2) : 1;
        auto year = static_cast<std::int64_t>(pick.of(first_years));
        int standard = pick.of(standards);
        for (int era = 0; era < eras; ++era) {
            Era made{.from_year = year, .standard = standard, .change_hour = pick.below(4)};
            made.standard_hour = made.change_hour + pick.below(2);
            if (!pick.one_in(5)) {
                made.daylight = standard + pick.of(steps);
                const bool southern = pick.one_in(3);
                made.to_daylight = random_rule(pick, southern ? 9 + pick.below(2) : 3 + pick.below(2));
                made.to_standard = random_rule(pick, southern ? 3 + pick.below(2) : 10 + pick.below(2));
                made.listed = pick.one_in(5);
            }
            m_eras.push_back(made);
            year += 3 + pick.below(30);
            if (pick.one_in(2))
                standard += pick.one_in(2) ? 30 : -60;
        }
    }

    const std::string& tzid() const { return m_tzid; }

    /// Whether it gives one set of rules that a zone of the database keeps today, as some programs write
    /// the present rules from 1601.
    bool is_a_zone_of_today() const
    {
        if (m_eras.size() > 1)
            return false;
        const auto probe = "BEGIN:VCALENDAR\r\n" + text() + "BEGIN:VEVENT\r\nUID:probe\r\nDTSTART;TZID=" + m_tzid +
                           ":20260615T120000\r\nRRULE:FREQ=WEEKLY\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
        const core::Now now{.instant = zones::utc_instant(DateTime(2026, 3, 1, 12, 0, 0)),
                            .pc_zone = zones::Zone::utc()};
        const auto items = must(ics::parse_calendar(probe, now)).event_items;
        return !items.empty() && items.front().country;
    }

    /// Years in which its clock changes, or changed its rules.
    std::vector<std::int64_t> telling_years() const
    {
        std::vector<std::int64_t> years;
        for (const auto& era : m_eras) {
            years.push_back(era.from_year);
            years.push_back(era.from_year + 1);
        }
        years.push_back(m_eras.back().from_year + 20);
        return years;
    }

    /// A date and time near one of its changes, or anywhere in its years.
    DateTime telling_time(Picker& pick) const
    {
        const auto& era = m_eras[pick.below(static_cast<int>(m_eras.size()))];
        // The PCs' zones kept offsets of seconds before, which no alert can show.
        const auto year = era.from_year < 1946 ? 1946 + pick.below(100) : era.from_year + pick.below(4);
        if (!era.daylight || pick.one_in(4))
            return at_time(Date(year, 1, 1) + pick.below(365), TimeOfDay(pick.below(24), pick.below(2) * 30, 0));
        const auto& rule = pick.one_in(2) ? era.to_daylight : era.to_standard;
        const auto day = rule.date_in(year) + (pick.below(3) - 1) * (pick.one_in(3) ? 1 : 0);
        return at_time(day, TimeOfDay(std::clamp(era.change_hour + pick.below(5) - 2, 0, 23), pick.below(4) * 15, 0));
    }

    std::string text() const
    {
        std::string text = "BEGIN:VTIMEZONE\r\nTZID:" + m_tzid + "\r\n";
        int before = m_eras.front().standard;
        for (std::size_t at = 0; at < m_eras.size(); ++at) {
            const auto& era = m_eras[at];
            const std::optional<std::int64_t> last_year =
                at + 1 < m_eras.size() ? std::optional(m_eras[at + 1].from_year - 1) : std::nullopt;
            if (!era.daylight) {
                text += block("STANDARD", at_time(Date(era.from_year, 1, 1), TimeOfDay(era.change_hour, 0, 0)), before,
                              era.standard, "", {});
                before = era.standard;
                continue;
            }
            const auto onset = [&](const YearlyRule& rule, std::int64_t year) {
                const int hour = &rule == &era.to_daylight ? era.change_hour : era.standard_hour;
                return at_time(rule.date_in(year), TimeOfDay(hour, era.minute, 0));
            };
            // The era's first change is the earlier in its year.
            const bool daylight_first = era.to_daylight.month < era.to_standard.month;
            const std::array order{daylight_first, !daylight_first};
            for (const bool to_daylight : order) {
                const auto& rule = to_daylight ? era.to_daylight : era.to_standard;
                const int to = to_daylight ? *era.daylight : era.standard;
                const int from = to_daylight ? era.standard : *era.daylight;
                const auto kind = to_daylight ? "DAYLIGHT" : "STANDARD";
                auto from_year = era.from_year;
                // An era's first change may be from an offset that its rules never change from again.
                if (at > 0 && order[0] == to_daylight && before != from) {
                    text += block(kind, onset(rule, from_year), before, to, "", {});
                    ++from_year;
                }
                const auto first = onset(rule, from_year);
                if (era.listed) {
                    std::vector<std::string> dates;
                    for (auto year = from_year + 1; year <= last_year.value_or(era.from_year + 40); ++year)
                        dates.push_back(local_stamp(onset(rule, year)));
                    text += block(kind, first, from, to, "", dates);
                    continue;
                }
                std::optional<std::string> until;
                if (last_year)
                    until = local_stamp(onset(rule, *last_year) - from * 60) + "Z";
                text += block(kind, first, from, to, rule.text(until), {});
            }
            before = daylight_first ? era.standard : *era.daylight;
        }
        return text + "END:VTIMEZONE\r\n";
    }

private:
    /// The rules of a zone of the world as some program writes them: from 1601 or the year that they
    /// began, and for some with the rules before.
    void copy_a_real_zone(Picker& pick)
    {
        struct Rules {
            int standard;
            int daylight;
            YearlyRule to_daylight;
            YearlyRule to_standard;
            int daylight_hour;
            int standard_hour;
            std::int64_t since;
        };
        using enum Weekday;
        static const std::array zones{
            Rules{-300, -240, {3, 2, Sunday}, {11, 1, Sunday}, 2, 2, 2007}, // New York
            Rules{60, 120, {3, -1, Sunday}, {10, -1, Sunday}, 2, 3, 1996},  // Berlin
            Rules{600, 660, {10, 1, Sunday}, {4, 1, Sunday}, 2, 3, 2008},   // Sydney
            Rules{630, 660, {10, 1, Sunday}, {4, 1, Sunday}, 2, 2, 2008},   // Lord Howe
            Rules{765, 825, {9, -1, Sunday}, {4, 1, Sunday}, 2, 3, 2008},   // Chatham, at 02:45 and 03:45
            Rules{-210, -150, {3, 2, Sunday}, {11, 1, Sunday}, 2, 2, 2011}, // St John's
            Rules{0, 60, {3, -1, Sunday}, {10, -1, Sunday}, 1, 2, 1996},    // London
            Rules{-480, -420, {3, 2, Sunday}, {11, 1, Sunday}, 2, 2, 2007}, // Los Angeles
            Rules{330, 330, {}, {}, 0, 0, 1945},                            // Kolkata
            Rules{345, 345, {}, {}, 0, 0, 1986},                            // Kathmandu
        };
        const auto& chosen = zones[pick.below(static_cast<int>(zones.size()))];
        const bool from_1601 = pick.one_in(2);
        const int minutes = chosen.standard == 765 ? 45 : 0;
        Era era{.from_year = from_1601 ? 1601 : chosen.since, .standard = chosen.standard};
        if (chosen.daylight != chosen.standard) {
            era.daylight = chosen.daylight;
            era.to_daylight = chosen.to_daylight;
            era.to_standard = chosen.to_standard;
            era.to_daylight.form = pick.below(3);
            era.to_standard.form = pick.below(3);
            era.change_hour = chosen.daylight_hour;
            era.standard_hour = chosen.standard_hour;
        }
        era.minute = minutes;
        // New York's rules before 2007, written as its own era.
        if (chosen.since == 2007 && chosen.standard == -300 && !from_1601 && pick.one_in(2)) {
            Era before = era;
            before.from_year = 1987;
            before.to_daylight = {4, 1, Weekday::Sunday, 0, pick.below(3)};
            before.to_standard = {10, -1, Weekday::Sunday, 0, pick.below(3)};
            m_eras.push_back(before);
        }
        m_eras.push_back(era);
    }

    static YearlyRule random_rule(Picker& pick, int month)
    {
        static constexpr std::array ordinals{1, 2, 3, 4, -1, -1, -2, 0};
        static constexpr std::array weekdays{Weekday::Sunday, Weekday::Sunday, Weekday::Friday, Weekday::Saturday};
        YearlyRule rule{
            .month = month, .ordinal = pick.of(ordinals), .weekday = pick.of(weekdays), .form = pick.below(3)};
        rule.fixed_day = 1 + pick.below(28);
        return rule;
    }

    static std::string block(std::string_view kind, DateTime onset, int from, int to, const std::string& rule,
                             const std::vector<std::string>& dates)
    {
        auto text = fmt::format("BEGIN:{}\r\nDTSTART:{}\r\nTZOFFSETFROM:{}\r\nTZOFFSETTO:{}\r\n", kind,
                                local_stamp(onset), offset_text(from), offset_text(to));
        if (!rule.empty())
            text += "RRULE:" + rule + "\r\n";
        if (!dates.empty())
            text += fmt::format("RDATE:{}\r\n", fmt::join(dates, ","));
        return text + fmt::format("END:{}\r\n", kind);
    }

    std::string m_tzid;
    std::vector<Era> m_eras;
};

// ---------------------------------------------------------------------------------------------------------------
// The independent reading.

using Seconds = std::int64_t;

Seconds unix_seconds(DateTime utc)
{
    return utc - DateTime(1970, 1, 1, 0, 0, 0);
}

DateTime from_unix(Seconds seconds)
{
    return DateTime(1970, 1, 1, 0, 0, 0) + seconds;
}

/// A zone as libical reads it: its offset at each instant.
class TheirZone {
public:
    /// The zone of the calendar's VTIMEZONE, or a zone of libical's own.
    explicit TheirZone(icalcomponent* calendar)
    {
        auto* vtimezone = icalcomponent_get_first_component(calendar, ICAL_VTIMEZONE_COMPONENT);
        m_zone.reset(icaltimezone_new());
        icaltimezone_set_component(m_zone.get(), icalcomponent_new_clone(vtimezone));
    }

    explicit TheirZone(const char* name)
        : m_builtin(name == std::string_view("UTC") ? icaltimezone_get_utc_timezone()
                                                    : icaltimezone_get_builtin_timezone(name))
    {}

    int offset_at_instant(Seconds instant) const
    {
        auto time = icaltime_from_timet_with_zone(instant, 0, icaltimezone_get_utc_timezone());
        int daylight = 0;
        return icaltimezone_get_utc_offset_of_utc_time(zone(), &time, &daylight);
    }

    /// The instant of a time on its clock: a repeated time's first reading; a skipped one read with the
    /// offset from before.
    Seconds instant_of(DateTime local) const
    {
        const auto written = unix_seconds(local);
        const auto before = offset_at_instant(written - seconds_per_day);
        const auto after = offset_at_instant(written + seconds_per_day);
        std::optional<Seconds> first;
        for (const auto offset : {before, after}) {
            const auto instant = written - offset;
            if (offset_at_instant(instant) == offset)
                first = std::min(first.value_or(instant), instant);
        }
        return first.value_or(written - before);
    }

    DateTime clock_at(Seconds instant) const { return from_unix(instant + offset_at_instant(instant)); }

private:
    icaltimezone* zone() const { return m_builtin ? m_builtin : m_zone.get(); }

    struct Free {
        void operator()(icaltimezone* zone) const { icaltimezone_free(zone, 1); }
    };
    std::unique_ptr<icaltimezone, Free> m_zone;
    icaltimezone* m_builtin = nullptr;
};

struct Duration {
    /// Days, weeks included; negative before.
    std::int64_t days = 0;
    Seconds exact = 0;
};

Duration duration_of(const icaldurationtype& duration)
{
    const int sign = duration.is_neg ? -1 : 1;
    return {.days = sign * (7 * static_cast<std::int64_t>(duration.weeks) + duration.days),
            .exact = sign * (3600 * static_cast<Seconds>(duration.hours) + 60 * duration.minutes + duration.seconds)};
}

/// `from` on a clock moved by a duration: its days on the clock, then the rest in real time.
Seconds moved(const TheirZone& clock, DateTime from, Duration by)
{
    return clock.instant_of(from + by.days * seconds_per_day) + by.exact;
}

// ---------------------------------------------------------------------------------------------------------------
// The cases.

std::string random_trigger(Picker& pick, bool all_day, bool repeats, const std::string& tzid, DateTime start)
{
    static constexpr std::array units{'M', 'H', 'D', 'W'};
    const auto unit = pick.of(units);
    const int amount = unit == 'M'   ? 5 * pick.below(400)
                       : unit == 'H' ? pick.below(80)
                                     : 1 + pick.below(unit == 'D' ? 9 : 4);
    const bool before = !pick.one_in(6);
    const bool of_days = unit == 'D' || unit == 'W';
    auto lead = fmt::format("{}P{}{}{}", before ? "-" : "", of_days ? "" : "T", amount, unit);
    if (unit == 'D' && pick.one_in(3))
        lead += fmt::format("T{}H{}M", pick.below(24), 15 * pick.below(4));
    const auto choice = pick.below(8);
    if (choice == 0 && !repeats) {
        const auto at = start - (1 + pick.below(50)) * seconds_per_hour + pick.below(4) * 15 * seconds_per_minute;
        if (all_day || pick.one_in(2))
            return fmt::format("TRIGGER;VALUE=DATE-TIME:{}Z", local_stamp(at));
        return fmt::format("TRIGGER;VALUE=DATE-TIME;TZID={}:{}", tzid, local_stamp(at));
    }
    if (choice == 1)
        return "TRIGGER;RELATED=END:" + lead;
    return "TRIGGER:" + lead;
}

std::string random_alarms(Picker& pick, bool all_day, bool repeats, const std::string& tzid, DateTime start)
{
    std::string text;
    for (int alarm = pick.below(4); alarm > 0; --alarm) {
        text += "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Reminder\r\n" +
                random_trigger(pick, all_day, repeats, tzid, start) + "\r\n";
        if (pick.one_in(5))
            text += fmt::format("REPEAT:{}\r\nDURATION:PT{}M\r\n", 1 + pick.below(3), 5 * (1 + pick.below(6)));
        text += "END:VALARM\r\n";
    }
    return text;
}

/// An event in a random zone with random alarms, maybe a series with one of its occurrences moved, as a
/// calendar of its own.
std::string random_case(Picker& pick, const RandomZone& zone)
{
    const bool all_day = pick.one_in(5);
    // Some programs write every time in UTC.
    const bool in_utc = !all_day && pick.one_in(6);
    const auto start = zone.telling_time(pick);
    const auto times = [&](DateTime from) {
        if (all_day)
            return fmt::format("DTSTART;VALUE=DATE:{}\r\nDTEND;VALUE=DATE:{}\r\n", date_text(Date(from)),
                               date_text(Date(from) + 1 + pick.below(2)));
        const auto end = from + 15 * seconds_per_minute * (1 + pick.below(12));
        if (in_utc)
            return fmt::format("DTSTART:{}Z\r\nDTEND:{}Z\r\n", local_stamp(from), local_stamp(end));
        return fmt::format("DTSTART;TZID={0}:{1}\r\nDTEND;TZID={0}:{2}\r\n", zone.tzid(), local_stamp(from),
                           local_stamp(end));
    };
    // The days between the first two starts.
    static constexpr std::array<std::pair<const char*, int>, 5> rules{{{"FREQ=DAILY;INTERVAL=3;COUNT=30", 3},
                                                                       {"FREQ=WEEKLY;COUNT=20", 7},
                                                                       {"FREQ=MONTHLY;COUNT=14", 0},
                                                                       {"FREQ=YEARLY;COUNT=6", 0},
                                                                       {"FREQ=WEEKLY;INTERVAL=2;COUNT=30", 14}}};
    const bool repeats = pick.one_in(2);
    const auto rule = pick.of(rules);
    auto text = "BEGIN:VEVENT\r\nUID:random\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Random\r\n" + times(start);
    if (repeats)
        text += fmt::format("RRULE:{}\r\n", rule.first);
    text += random_alarms(pick, all_day, repeats, zone.tzid(), start) + "END:VEVENT\r\n";
    if (repeats && rule.second > 0 && pick.one_in(3)) {
        const auto second = start + rule.second * seconds_per_day;
        const auto moved_to = second + (pick.below(5) - 2) * seconds_per_hour + pick.below(2) * seconds_per_day;
        const auto recurrence = all_day ? fmt::format("RECURRENCE-ID;VALUE=DATE:{}\r\n", date_text(Date(second)))
                                : in_utc
                                    ? fmt::format("RECURRENCE-ID:{}Z\r\n", local_stamp(second))
                                    : fmt::format("RECURRENCE-ID;TZID={}:{}\r\n", zone.tzid(), local_stamp(second));
        text += "BEGIN:VEVENT\r\nUID:random\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Moved\r\n" + recurrence +
                times(moved_to) + random_alarms(pick, all_day, true, zone.tzid(), moved_to) + "END:VEVENT\r\n";
    }
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Random//EN\r\n" + zone.text() + text + "END:VCALENDAR\r\n";
}

// ---------------------------------------------------------------------------------------------------------------
// Both readings, as the times on a clock at which occurrences start and their alarms ring.

using Ringing = std::set<std::string>;

std::string occurrence_text(DateTime start, std::vector<DateTime> rings)
{
    std::ranges::sort(rings);
    std::vector<std::string> texts;
    for (const auto ring : rings)
        texts.push_back(iso_date_time(ring));
    return fmt::format("{} rings {}", iso_date_time(start), fmt::join(texts, " "));
}

std::string text_of(icalproperty* property)
{
    const char* value = property ? icalproperty_get_value_as_string(property) : nullptr;
    return value ? value : "";
}

DateTime time_of(const icaltimetype& time)
{
    return time.is_date ? DateTime(Date(time.year, time.month, time.day)) : from_libical(time);
}

/// The rings of one VEVENT's alarms for an occurrence that starts at `start` and ends at `end` on
/// `clock`, leaving out those that ring after the start (of a timed event) or its day (all day).
std::vector<Seconds> their_rings(icalcomponent* vevent, const TheirZone& clock, const TheirZone& zone, DateTime start,
                                 DateTime end, bool all_day, bool repeats)
{
    const auto starts_at = clock.instant_of(start);
    const auto latest = all_day ? clock.instant_of(start + seconds_per_day) - 1 : starts_at;
    std::vector<Seconds> rings;
    for (auto* alarm = icalcomponent_get_first_component(vevent, ICAL_VALARM_COMPONENT); alarm;
         alarm = icalcomponent_get_next_component(vevent, ICAL_VALARM_COMPONENT)) {
        auto* trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
        if (!trigger)
            continue;
        const auto value = icalproperty_get_trigger(trigger);
        Seconds ring = 0;
        if (!icaltime_is_null_time(value.time)) {
            const auto written = from_libical(value.time);
            ring = text_of(trigger).ends_with('Z') ? unix_seconds(written) : zone.instant_of(written);
        } else {
            auto* related = icalproperty_get_first_parameter(trigger, ICAL_RELATED_PARAMETER);
            const bool from_end = related && icalparameter_get_related(related) == ICAL_RELATED_END;
            auto by = duration_of(value.duration);
            auto from = from_end ? end : start;
            // A series' alert keeps one lead before all of its starts: its whole days on the clock, and
            // the rest real time.
            if (repeats && !all_day) {
                const auto lead = -((from - start) + by.days * seconds_per_day + by.exact);
                by = {.days = -(lead / seconds_per_day), .exact = -(lead % seconds_per_day)};
                from = start;
            }
            // An all-day event's times are floating, on a clock that never changes.
            ring = all_day ? clock.instant_of(from + by.days * seconds_per_day + by.exact) : moved(clock, from, by);
        }
        if (ring <= latest)
            rings.push_back(ring);
    }
    return rings;
}

/// What the format makes of a calendar of one event, on a PC in `pc`.
/// How we keep a series.
struct Kept {
    /// With its rule, rather than as its first time alone.
    bool as_series = true;
    /// Without the 29 Februaries.
    bool without_leap_days = false;
    /// The clock of each event in the calendar's order.
    std::vector<zones::Zone> clocks;
};

Ringing their_ringing(const std::string& text, const TheirZone& pc, zones::Zone pc_zone, Kept kept)
{
    const std::unique_ptr<icalcomponent, decltype(&icalcomponent_free)> calendar(
        icalcomponent_new_from_string(text.c_str()), icalcomponent_free);
    const TheirZone zone(calendar.get());
    std::vector<icalcomponent*> events;
    for (auto* vevent = icalcomponent_get_first_component(calendar.get(), ICAL_VEVENT_COMPONENT); vevent;
         vevent = icalcomponent_get_next_component(calendar.get(), ICAL_VEVENT_COMPONENT))
        events.push_back(vevent);

    const TheirZone utc("UTC");
    Ringing ringing;
    std::optional<DateTime> moved_from;
    for (auto* vevent : events) {
        if (auto* recurrence = icalcomponent_get_first_property(vevent, ICAL_RECURRENCEID_PROPERTY))
            moved_from = time_of(icalproperty_get_recurrenceid(recurrence));
    }
    for (std::size_t at = 0; at < events.size(); ++at) {
        auto* vevent = events[at];
        const auto shown_on = at < kept.clocks.size() ? kept.clocks[at] : pc_zone;
        const auto first = icalcomponent_get_dtstart(vevent);
        const bool all_day = first.is_date != 0;
        const auto& clock = all_day ? pc : icaltime_is_utc(first) ? utc : zone;
        const auto start = time_of(first);
        const auto length = time_of(icalcomponent_get_dtend(vevent)) - start;
        std::vector<DateTime> starts{start};
        auto* rule = icalcomponent_get_first_property(vevent, ICAL_RRULE_PROPERTY);
        if (rule) {
            auto floating = first;
            floating.zone = nullptr;
            starts.clear();
            for (const auto next : libical_starts(icalproperty_get_rrule(rule), floating))
                starts.push_back(all_day ? DateTime(Date(next)) : next);
            if (moved_from)
                std::erase(starts, *moved_from);
        }
        for (const auto occurrence : starts) {
            if (kept.without_leap_days && occurrence.month() == 2 && occurrence.day() == 29)
                continue;
            const auto rings =
                their_rings(vevent, clock, zone, occurrence, occurrence + length, all_day, rule && kept.as_series);
            // The occurrence is shown on the clock that we keep it on, or of an all-day event on the PC's.
            const auto on = [&](Seconds instant) {
                return all_day ? from_unix(instant + pc.offset_at_instant(instant))
                               : shown_on.clock_at(zones::utc_instant(from_unix(instant)));
            };
            // Alarms that ring at the same time ring once.
            std::vector<DateTime> shown;
            for (const auto ring : std::set(rings.begin(), rings.end()))
                shown.push_back(on(ring));
            ringing.insert(occurrence_text(all_day ? occurrence : on(clock.instant_of(occurrence)), shown));
        }
    }
    return ringing;
}

struct OurReading {
    Ringing ringing;
    /// A series whose zone we cannot follow is kept as its first time alone.
    bool simplified = false;
    /// A series on the 29th kept without the 29 Februaries.
    bool without_leap_days = false;
    /// A series in a zone that changes as no zone of the database does, kept on UTC's clock: its
    /// alerts ring as far before each start on that clock, whatever the zone's clock does between.
    bool on_utc_for_its_zone = false;
    /// It starts before this year.
    bool before_today = false;
    /// The clock of each item.
    std::vector<zones::Zone> item_clocks;
    std::vector<std::string> clocks;
};

OurReading our_ringing(const std::string& text, zones::Zone pc_zone)
{
    const core::Now now{.instant = zones::utc_instant(DateTime(2026, 3, 1, 12, 0, 0)), .pc_zone = pc_zone};
    const auto calendar = must(ics::parse_calendar(text, now));
    OurReading ours{.simplified = calendar.simplified_count > 0,
                    .without_leap_days = calendar.without_leap_days_count > 0};
    for (const auto& item : calendar.event_items) {
        ours.clocks.push_back(item.zone ? item.zone->name() : "the PC's");
        ours.before_today |= item.due.year() < 2026;
        ours.on_utc_for_its_zone |=
            item.repeats() && item.zone == zones::Zone::utc() && text.find("DTSTART;TZID=") != std::string::npos;
        const auto clock = item.zone.value_or(pc_zone);
        ours.item_clocks.push_back(clock);
        // A time that the clock skips is shown as it goes on; a repeated one stays as it is.
        const auto on_pc = [&](DateTime time) {
            const auto shown_on = item.is_all_day() ? pc_zone : clock;
            return shown_on.clock_at(zones::zone_to_utc(shown_on, time).value());
        };
        core::Occurrences walk(item, item.due);
        for (auto start = walk.next(); start && ours.ringing.size() < 2 * compared_starts; start = walk.next()) {
            std::vector<DateTime> rings;
            for (const auto& alert : item.alerts)
                rings.push_back(on_pc(core::item_alert_time(item, alert, *start, pc_zone)));
            ours.ringing.insert(occurrence_text(on_pc(*start), rings));
        }
    }
    return ours;
}

Ringing starts_only(const Ringing& ringing)
{
    Ringing starts;
    for (const auto& occurrence : ringing)
        starts.insert(occurrence.substr(0, occurrence.find(" rings")));
    return starts;
}

/// A description of one set of rules that fits a zone of the database today is that zone, whose earlier
/// changes then hold for older events, which are not compared.
void expect_the_same_ringing(const std::string& text, std::string_view name, bool zone_of_today = false)
{
    for (const auto* pc : pc_names) {
        const auto pc_zone = zones::Zone::find(pc).value();
        const TheirZone their_pc(pc);
        auto ours = our_ringing(text, pc_zone);
        auto theirs = their_ringing(
            text, their_pc, pc_zone,
            {.as_series = !ours.simplified, .without_leap_days = ours.without_leap_days, .clocks = ours.item_clocks});
        if (zone_of_today && ours.before_today)
            continue;
        if (ours.on_utc_for_its_zone) {
            theirs = starts_only(theirs);
            ours.ringing = starts_only(ours.ringing);
        }
        std::vector<std::string> only_ours;
        std::ranges::set_difference(ours.ringing, theirs, std::back_inserter(only_ours));
        std::vector<std::string> only_theirs;
        std::ranges::set_difference(theirs, ours.ringing, std::back_inserter(only_theirs));
        // Of a series that we keep as its first time, that time is all.
        if (ours.simplified && !std::getenv("TAVIX_ZONE_ALL"))
            only_theirs.clear();
        EXPECT_TRUE(only_ours.empty() && only_theirs.empty())
            << name << " on a PC in " << pc << (ours.simplified ? ", simplified" : "") << ", on "
            << fmt::format("{}", fmt::join(ours.clocks, ", ")) << "\nonly ours:\n  "
            << fmt::format("{}", fmt::join(only_ours, "\n  ")) << "\nonly the independent reading's:\n  "
            << fmt::format("{}", fmt::join(only_theirs, "\n  ")) << "\n"
            << text;
    }
}

int seed_or(int seed)
{
    const auto* chosen = std::getenv("TAVIX_ZONE_SEED");
    return chosen ? std::atoi(chosen) : seed;
}

int count_or(int count)
{
    const auto* chosen = std::getenv("TAVIX_ZONE_COUNT");
    return chosen ? std::atoi(chosen) : count;
}

/// A calendar of one zone and one event, as the cases below are written.
std::string calendar_of(std::string_view zone, std::string_view event)
{
    const auto lines = [](std::string_view text) {
        std::string out;
        for (const auto line : std::views::split(text, '|'))
            out += std::string(std::string_view(line)) + "\r\n";
        return out;
    };
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Cases//EN\r\nBEGIN:VTIMEZONE\r\nTZID:Custom\r\n" + lines(zone) +
           "END:VTIMEZONE\r\n" + lines(event) + "END:VCALENDAR\r\n";
}

// Zones that no zone of the database keeps, so that their own rules are read.
constexpr auto half_hour_zone = "BEGIN:DAYLIGHT|DTSTART:19700308T010000|TZOFFSETFROM:-0500|TZOFFSETTO:-0430|"
                                "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU|END:DAYLIGHT|BEGIN:STANDARD|"
                                "DTSTART:19701101T010000|TZOFFSETFROM:-0430|TZOFFSETTO:-0500|"
                                "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU|END:STANDARD";
constexpr auto from_april_only = "BEGIN:DAYLIGHT|DTSTART:20070421T020000|TZOFFSETFROM:-1000|TZOFFSETTO:-0900|"
                                 "RRULE:FREQ=YEARLY;BYMONTH=4;BYDAY=3SA|END:DAYLIGHT|BEGIN:STANDARD|"
                                 "DTSTART:20071028T020000|TZOFFSETFROM:-0900|TZOFFSETTO:-1000|"
                                 "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU|END:STANDARD";
constexpr auto one_offset = "BEGIN:STANDARD|DTSTART:19700101T000000|TZOFFSETFROM:+1245|TZOFFSETTO:+1245|END:STANDARD";
// New York's rules since 2007, which New York's zone keeps.
constexpr auto new_york = "BEGIN:DAYLIGHT|DTSTART:20070311T020000|TZOFFSETFROM:-0500|TZOFFSETTO:-0400|"
                          "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU|END:DAYLIGHT|BEGIN:STANDARD|"
                          "DTSTART:20071104T020000|TZOFFSETFROM:-0400|TZOFFSETTO:-0500|"
                          "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU|END:STANDARD";

std::string event_of(std::string_view times, std::string_view triggers = "")
{
    std::string event = fmt::format("BEGIN:VEVENT|UID:case|DTSTAMP:20260101T000000Z|SUMMARY:Case|{}", times);
    for (const auto trigger : std::views::split(triggers, ' '))
        if (!std::string_view(trigger).empty())
            event += fmt::format("|BEGIN:VALARM|ACTION:DISPLAY|DESCRIPTION:Case|TRIGGER{}|END:VALARM",
                                 std::string_view(trigger));
    return event + "|END:VEVENT";
}

TEST(RandomZones, KeepTheTimesOfTheCasesThatOnceCameOutWrong)
{
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"a time before the zone's first change, which is from standard time",
         calendar_of(from_april_only,
                     event_of("DTSTART;TZID=Custom:20070108T073000|DTEND;TZID=Custom:20070108T093000", ":-PT30M"))},
        {"a time that the zone's clock skips",
         calendar_of(half_hour_zone,
                     event_of("DTSTART;TZID=Custom:20250309T011500|DTEND;TZID=Custom:20250309T020000", ":-PT10M"))},
        {"a day before, counted on the clock of a zone that ours can't keep",
         calendar_of(half_hour_zone, event_of("DTSTART;TZID=Custom:20250310T090000|DTEND;TZID=Custom:20250310T100000",
                                              ":-P1D :-P1W ;RELATED=END:-P2D"))},
        {"days before a start written in UTC, which are 24 hours long",
         calendar_of(new_york, event_of("DTSTART:20270315T140000Z|DTEND:20270315T150000Z", ":-P2D :-P1DT1H"))},
        {"hours before across a change of clocks, which are real time",
         calendar_of(new_york, event_of("DTSTART;TZID=Custom:20271108T100000|DTEND;TZID=Custom:20271108T110000",
                                        ":-PT48H :-PT1440M :-PT25H30M"))},
        {"three weeks before across two changes of clocks",
         calendar_of(half_hour_zone, event_of("DTSTART:20251122T150000Z|DTEND:20251122T160000Z", ":-P3W"))},
        {"a series kept as its first time alone",
         calendar_of(half_hour_zone, event_of("DTSTART;TZID=Custom:20251105T090000|DTEND;TZID=Custom:20251105T100000|"
                                              "RRULE:FREQ=YEARLY;COUNT=4",
                                              ":-P7D"))},
        {"a series in one offset that no zone keeps",
         calendar_of(one_offset, event_of("DTSTART;TZID=Custom:20250301T083000|DTEND;TZID=Custom:20250301T093000|"
                                          "RRULE:FREQ=WEEKLY;COUNT=30",
                                          ":-PT15M"))},
        {"a change on the Sunday before the last",
         calendar_of("BEGIN:DAYLIGHT|DTSTART:19700315T020000|TZOFFSETFROM:-0300|TZOFFSETTO:-0200|"
                     "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-2SU|END:DAYLIGHT|BEGIN:STANDARD|DTSTART:19701018T020000|"
                     "TZOFFSETFROM:-0200|TZOFFSETTO:-0300|RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-2SU|END:STANDARD",
                     event_of("DTSTART;TZID=Custom:20250325T090000|DTEND;TZID=Custom:20250325T100000", ":-P1D"))},
        {"a series in one offset that dates its onsets, which change nothing",
         calendar_of("BEGIN:STANDARD|DTSTART:20380101T010000|TZOFFSETFROM:+1030|TZOFFSETTO:+1030|END:STANDARD|"
                     "BEGIN:STANDARD|DTSTART:20500101T010000|TZOFFSETFROM:+1030|TZOFFSETTO:+1030|END:STANDARD",
                     event_of("DTSTART;TZID=Custom:20380216T223000|DTEND;TZID=Custom:20380217T010000|"
                              "RRULE:FREQ=DAILY;INTERVAL=3;COUNT=30",
                              ":-P4D"))},
        {"a monthly series on the 1st, which is the last day of the month before on the clock kept",
         calendar_of(one_offset, event_of("DTSTART;TZID=Custom:20250601T083000|DTEND;TZID=Custom:20250601T093000|"
                                          "RRULE:FREQ=MONTHLY;COUNT=8"))},
    };
    for (const auto& [name, text] : cases)
        expect_the_same_ringing(text, name);
}

TEST(RandomZones, GiveTheTimesAndAlarmsThatAnIndependentReaderFinds)
{
    const auto seed = seed_or(1);
    Picker pick(static_cast<unsigned>(seed));
    for (int number = 0; number < count_or(300); ++number) {
        const RandomZone zone(pick, number);
        expect_the_same_ringing(random_case(pick, zone), fmt::format("case {} of seed {}", number, seed),
                                zone.is_a_zone_of_today());
    }
}

} // namespace
} // namespace tavix::test
