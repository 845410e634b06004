#pragma once

#include "base/civil_text.h"
#include "base/text.h"
#include "core/occurrences.h"
#include "ics/reader.h"
#include "independent_reader.h"
#include "support/results.h"

#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

// Occurrences of calendars, as the scripts beside the tables of random calendars write them, and how ours are held
// against theirs.

namespace tavix::test {

inline const auto window_start = zones::utc_instant(DateTime(2024, 1, 1, 0, 0, 0));
inline const auto window_end = zones::utc_instant(DateTime(2027, 1, 1, 0, 0, 0));

inline std::string utc_text(Instant instant)
{
    return iso_date_time(zones::utc_clock(instant)) + "Z";
}

/// The instants at which the item's alerts ring for an occurrence, as the script writes them: alerts at one
/// time are one alarm.
inline std::string alarms_of(const core::Item& item, DateTime start, zones::Zone pc_zone)
{
    auto instants = alarm_instants(item, start, pc_zone);
    instants.erase(std::ranges::unique(instants, [](const std::string& one,
                                                    const std::string& other) { return one == other && one != "~"; })
                       .begin(),
                   instants.end());
    return fmt::format("{}", fmt::join(instants, ","));
}

/// The starts of an item before 2028. A reminder's count passes over the dates that it leaves out, as its
/// times come one after another; an event's spends one on each.
inline std::vector<DateTime> starts_until_2028(const core::Item& item)
{
    const DateTime end(2028, 1, 1, 0, 0, 0);
    if (!item.is_event())
        return core::starts_between(item, item.due, end, item.due);
    std::vector<DateTime> starts;
    core::Occurrences walk(item, item.due);
    for (auto start = walk.next(); start && *start < end; start = walk.next())
        starts.push_back(*start);
    return starts;
}

/// The occurrences that start in the window as the script writes them: times, title, note, place and
/// alarms.
inline std::vector<std::string> our_occurrences(std::span<const core::Item> items, zones::Zone pc_zone)
{
    std::vector<std::string> rows;
    for (const auto& item : items) {
        const auto zone = item.zone.value_or(pc_zone);
        for (const auto start : starts_until_2028(item)) {
            const auto span = core::occurrence_span(item, start);
            std::string times;
            if (item.is_all_day()) {
                if (start.year() < 2024 || start.year() > 2026)
                    continue;
                times = fmt::format("{} {}", iso_date(Date(span.start)), iso_date(Date(span.end)));
            } else {
                const auto instant = zones::zone_to_utc(zone, start).value();
                if (instant < window_start || instant >= window_end)
                    continue;
                // A start that the clock skips may be read at or after its end, which is then unsure: the
                // event keeps its length on the clock where its real time is gone.
                const auto end = zones::zone_to_utc(zone, span.end).value();
                const bool unsure = end < instant || (end == instant && span.end > span.start);
                times = fmt::format("{} {}", utc_text(instant), unsure ? "~" : utc_text(end));
            }
            rows.push_back(fmt::format("{} | {} | {} | {} | {}", times, item.title, item.description,
                                       item.event ? item.event->location : "", alarms_of(item, start, pc_zone)));
        }
    }
    std::ranges::sort(rows);
    return rows;
}

inline std::vector<std::string> texts_of(const json::Value& list)
{
    std::vector<std::string> texts;
    for (const auto& entry : *list.as_array())
        texts.emplace_back(entry.text());
    std::ranges::sort(texts);
    return texts;
}

/// Takes the reader's unsure parts into ours where the rest is the same: an end across a change of
/// clocks ("~", lasting as long on the clock for us and in real time for the format), and alarms that
/// may differ by the hour of such a change.
inline void without_unsure_parts(std::vector<std::string>& ours, const std::vector<std::string>& theirs)
{
    const auto unsure_end = [](std::string row) {
        const auto end = row.find(' ') + 1;
        return row.replace(end, row.find(' ', end) - end, "~");
    };
    const auto unsure_alarms = [](std::string row) { return row.substr(0, row.rfind(" | ") + 3) + "~"; };
    const auto alarms_of = [](const std::string& row) {
        const auto list = std::string_view(row).substr(row.rfind(" | ") + 3);
        return list.empty() ? std::vector<std::string_view>() : text::split(list, ',');
    };
    for (auto& row : ours) {
        // Ours at a time that the clock shows twice may be either reading.
        const auto own = alarms_of(row);
        const auto reading = std::ranges::find_if(theirs, [&](const std::string& other) {
            const auto others = alarms_of(other);
            return other.substr(0, other.rfind(" | ")) == row.substr(0, row.rfind(" | ")) &&
                   others.size() == own.size() && std::ranges::all_of(own, [&](std::string_view alarm) {
                       return alarm == "~" || std::ranges::find(others, alarm) != others.end();
                   });
        });
        if (std::ranges::find(own, "~") != own.end() && reading != theirs.end()) {
            row = *reading;
            continue;
        }
        const auto any_end = std::ranges::find(theirs, row, unsure_end);
        if (unsure_end(row) == row && any_end != theirs.end()) {
            row = *any_end;
            continue;
        }
        for (const auto& unsure : {unsure_end(row), unsure_alarms(row), unsure_alarms(unsure_end(row))}) {
            if (!std::ranges::binary_search(theirs, row) && std::ranges::binary_search(theirs, unsure)) {
                row = unsure;
                break;
            }
        }
    }
    std::ranges::sort(ours);
}

inline std::vector<std::string> only_in(const std::vector<std::string>& these, const std::vector<std::string>& those)
{
    std::vector<std::string> only;
    std::ranges::set_difference(these, those, std::back_inserter(only));
    return only;
}

/// How we keep a calendar's series where it differs from the format.
struct Kept {
    /// A series' rule is one we cannot follow, and only what it keeps of it is here.
    bool refused = false;
    /// A series repeats monthly on the 29th, and is kept without the 29 Februaries of its clock: one of the
    /// clocks of the calendar's series.
    std::vector<zones::Zone> without_leap_days;

    bool on_leap_day(const std::string& row) const
    {
        if (row[10] != 'T')
            return row.substr(4, 6) == "-02-29";
        const auto utc = zones::utc_instant(must(parse_stored_time(row.substr(0, 19))));
        return std::ranges::any_of(without_leap_days, [&](zones::Zone clock) {
            return iso_date(Date(clock.clock_at(utc))).substr(4, 6) == "-02-29";
        });
    }
};

/// Holds ours against the reader's. A series whose rule we cannot follow keeps its first time, which
/// must be one of the reader's.
inline void expect_the_same(std::vector<std::string> ours, const std::vector<std::string>& theirs, Kept kept,
                            std::string_view why)
{
    without_unsure_parts(ours, theirs);
    const auto extra = only_in(ours, theirs);
    auto missing = only_in(theirs, ours);
    if (!kept.without_leap_days.empty()) {
        std::erase_if(missing, [&](const std::string& row) { return kept.on_leap_day(row); });
    }
    const auto differences = fmt::format("{}\nonly ours:\n  {}\nonly the independent reader's:\n  {}", why,
                                         fmt::join(extra, "\n  "), fmt::join(missing, "\n  "));
    EXPECT_TRUE(extra.empty()) << differences;
    if (!kept.refused) {
        EXPECT_TRUE(missing.empty()) << differences;
    }
}

inline int number_or(const char* variable, int otherwise)
{
    const auto* chosen = std::getenv(variable);
    return chosen ? std::atoi(chosen) : otherwise;
}

inline Kept kept_of(const ics::ParsedCalendar& calendar, zones::Zone pc_zone)
{
    Kept kept{.refused = calendar.simplified_count + calendar.first_time_left_out_count > 0};
    if (calendar.without_leap_days_count == 0)
        return kept;
    for (const auto& item : calendar.event_items) {
        if (item.repeats())
            kept.without_leap_days.push_back(item.zone.value_or(pc_zone));
    }
    return kept;
}

} // namespace tavix::test
