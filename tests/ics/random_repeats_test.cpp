#include "base/civil_text.h"
#include "base/files.h"
#include "base/text.h"
#include "core/alert.h"
#include "core/occurrences.h"
#include "ics/reader.h"
#include "ics/writer.h"
#include "independent_reader.h"
#include "support/paths.h"
#include "support/results.h"
#include "support/temp_folder.h"

#include <fmt/ranges.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <random>
#include <span>

// Repeating events made at random, and a table of those that once came out wrong, whose occurrences
// must be those that an independent reader finds (random_repeats.py beside the table works them out).

namespace tavix::test {
namespace {

const auto window_start = zones::utc_instant(DateTime(2024, 1, 1, 0, 0, 0));
const auto window_end = zones::utc_instant(DateTime(2027, 1, 1, 0, 0, 0));

struct Ours {
    std::vector<std::string> occurrences;
    /// The series' rule is one we cannot follow, and only what it keeps of it is here.
    bool refused = false;
    bool without_leap_days = false;
    /// The series' own clock.
    zones::Zone clock = zones::Zone::utc();

    /// Whether an occurrence as the script writes it starts on a 29 February of the series' clock.
    bool on_leap_day(std::string_view occurrence) const
    {
        if (occurrence.size() > 10 && occurrence[10] == 'T') {
            const auto utc = must(parse_stored_time(occurrence.substr(0, 19)));
            return is_leap_day(iso_date(Date(clock.clock_at(zones::utc_instant(utc)))));
        }
        return is_leap_day(occurrence);
    }

private:
    static bool is_leap_day(std::string_view date) { return date.substr(4, 6) == "-02-29"; }
};

ics::ParsedCalendar read_calendar(std::string_view text, zones::Zone pc_zone)
{
    const core::Now now{.instant = zones::utc_instant(DateTime(2026, 3, 1, 12, 0, 0)), .pc_zone = pc_zone};
    return must(ics::parse_calendar(text, now));
}

/// The instants at which the item's alerts ring for an occurrence, as the script writes them: " alarms"
/// and the instants in order, or nothing for none. One at a time that the clock shows twice is "~": an
/// alert is kept by the time that the clock shows, which is the first of the two.
std::string alarms_of(const core::Item& item, DateTime start, zones::Zone pc_zone, bool as_written)
{
    // A floating time's alert some days before at a time of day is written as the minutes between the
    // two on our clock, which a reader takes as real time: the format has no lead in days and hours of
    // opposite signs, and a floating time names no clock whose changes it could count.
    const auto at_a_time_of_day = [](const core::AlertOffset& alert) {
        return alert.kind != core::AlertOffset::Kind::MinutesBefore;
    };
    if (as_written && !item.zone && !item.is_all_day() && std::ranges::any_of(item.alerts, at_a_time_of_day))
        return " alarms ~";
    const auto instants = alarm_instants(item, start, pc_zone);
    return instants.empty() ? "" : fmt::format(" alarms {}", fmt::join(instants, ","));
}

/// The occurrences that start in the window, written as the script writes them, each with its title
/// and alarms after it if asked.
Ours our_occurrences(std::span<const core::Item> items, zones::Zone pc_zone, bool with_titles = false,
                     bool as_written = false)
{
    Ours ours;
    for (const auto& item : items) {
        const auto zone = item.zone.value_or(pc_zone);
        // The clock of the series, rather than of an occurrence written apart.
        if (item.repeats())
            ours.clock = zone;
        core::Occurrences walk(item, item.due);
        for (auto start = walk.next(); start && start->year() < 2028; start = walk.next()) {
            const auto span = core::occurrence_span(item, *start);
            const auto titled = [&](std::string row) {
                return with_titles
                           ? row.append(" ").append(item.title).append(alarms_of(item, *start, pc_zone, as_written))
                           : row;
            };
            if (item.is_all_day()) {
                if (start->year() >= 2024 && start->year() <= 2026)
                    ours.occurrences.push_back(
                        titled(fmt::format("{} {}", iso_date(Date(span.start)), iso_date(Date(span.end)))));
                continue;
            }
            const auto instant = zones::zone_to_utc(zone, *start).value();
            // Written, an occurrence whose start the clock skips lasts its length in real time from
            // the time that it is moved to, where we keep its end on the clock.
            const auto skipped = zone.clock_at(instant) != span.start;
            const auto end = as_written && skipped ? std::string("~") : utc_text(zone, span.end);
            if (instant >= window_start && instant < window_end)
                ours.occurrences.push_back(titled(fmt::format("{} {}", utc_text(zone, span.start), end)));
        }
    }
    std::ranges::sort(ours.occurrences);
    return ours;
}

Ours our_occurrences(const ics::ParsedCalendar& calendar, zones::Zone pc_zone, bool with_titles = false)
{
    auto ours = our_occurrences(calendar.event_items, pc_zone, with_titles);
    ours.refused = calendar.simplified_count + calendar.first_time_left_out_count > 0;
    ours.without_leap_days = calendar.without_leap_days_count > 0;
    return ours;
}

std::vector<std::string> texts_of(const json::Value& list)
{
    std::vector<std::string> texts;
    for (const auto& entry : *list.as_array())
        texts.emplace_back(entry.text());
    return texts;
}

std::vector<std::string> only_in(const std::vector<std::string>& these, const std::vector<std::string>& those)
{
    std::vector<std::string> only;
    std::ranges::set_difference(these, those, std::back_inserter(only));
    return only;
}

/// Leaves out our ends where the table has none: an occurrence that a change of clocks meets lasts as
/// long on the clock for us, and as long in real time for the format.
void without_ends_over_changes(std::vector<std::string>& ours, const std::vector<std::string>& expected)
{
    for (auto& occurrence : ours) {
        const auto start = occurrence.substr(0, occurrence.find(' '));
        const auto end = occurrence.find(' ', start.size() + 1);
        const auto title = end == std::string::npos ? std::string() : occurrence.substr(end);
        if (std::ranges::binary_search(expected, start + " ~" + title))
            occurrence = start + " ~" + title;
    }
    std::ranges::sort(ours);
}

/// Leaves out the reader's ends where ours are unsure ("~").
void without_unsure_ends(const std::vector<std::string>& ours, std::vector<std::string>& expected)
{
    for (const auto& occurrence : ours) {
        const auto start = occurrence.substr(0, occurrence.find(' ') + 1);
        if (!occurrence.substr(start.size()).starts_with('~'))
            continue;
        for (auto& theirs : expected) {
            if (theirs.starts_with(start))
                theirs = start + "~" + theirs.substr(std::min(theirs.find(' ', start.size()), theirs.size()));
        }
    }
    std::ranges::sort(expected);
}

/// Leaves out the reader's alarms where ours are unsure ("~"): all of an occurrence's (" alarms ~"), or
/// one at a time that the clock shows twice, of which the file that we write may name either.
void without_unsure_alarms(const std::vector<std::string>& ours, std::vector<std::string>& expected)
{
    constexpr std::string_view alarms = " alarms ";
    const auto alarms_of = [&](const std::string& row) {
        std::vector<std::string> list;
        if (const auto at = row.find(alarms); at != std::string::npos) {
            for (const auto alarm : text::split(std::string_view(row).substr(at + alarms.size()), ','))
                list.emplace_back(alarm);
        }
        return list;
    };
    for (const auto& occurrence : ours) {
        const auto at = occurrence.find(alarms);
        if (at == std::string::npos || occurrence.find('~', at) == std::string::npos)
            continue;
        const auto bare = occurrence.substr(0, at);
        const auto own = alarms_of(occurrence);
        for (auto& theirs : expected) {
            if (theirs != bare && !theirs.starts_with(bare + std::string(alarms)))
                continue;
            const auto other = alarms_of(theirs);
            const bool alike = own == std::vector<std::string>{"~"} ||
                               (own.size() == other.size() && std::ranges::all_of(own, [&](const std::string& alarm) {
                                    return alarm == "~" || std::ranges::find(other, alarm) != other.end();
                                }));
            if (alike)
                theirs = occurrence;
        }
    }
    std::ranges::sort(expected);
}

/// Holds our occurrences against the reader's. A rule that we cannot follow keeps what it keeps, never a
/// date of its own; a series kept without the 29 Februaries has all of the rest.
void expect_the_same(Ours ours, std::vector<std::string> expected, std::string_view why)
{
    // Of a series kept as its first time, only the times count: the title and alarms of a change of its
    // rest that it cannot follow are not those of its times that RDATE adds.
    if (ours.refused) {
        for (auto* rows : {&ours.occurrences, &expected}) {
            for (auto& row : *rows)
                row = row.substr(0, row.find(' ', row.find(' ') + 1));
            std::ranges::sort(*rows);
        }
    }
    without_ends_over_changes(ours.occurrences, expected);
    const auto extra = only_in(ours.occurrences, expected);
    auto missing = only_in(expected, ours.occurrences);
    if (ours.without_leap_days)
        std::erase_if(missing, [&](const auto& occurrence) { return ours.on_leap_day(occurrence); });
    const auto differences = fmt::format("{}\nonly ours: {}\nonly the independent reader's: {}", why,
                                         fmt::join(extra, " | "), fmt::join(missing, " | "));
    EXPECT_TRUE(extra.empty()) << differences;
    if (!ours.refused) {
        EXPECT_TRUE(missing.empty()) << differences;
    }
}

/// Holds every case of a table against our reading of its calendar, on each PC that the table names.
void expect_the_readers_occurrences(const json::Value& table, bool with_titles = false)
{
    for (const auto& row : *table.as_array()) {
        const auto text = row["ics"].text();
        for (const auto& [pc, expected] : *row["pcs"].as_object()) {
            const auto pc_zone = zones::Zone::find(pc).value();
            expect_the_same(our_occurrences(read_calendar(text, pc_zone), pc_zone, with_titles), texts_of(expected),
                            fmt::format("{} on a PC in {}\n{}", row["name"].text(), pc, text));
        }
    }
}

json::Value generated(int seed, std::string_view name = "random_repeats.py")
{
    const auto* count = std::getenv("TAVIX_REPEAT_COUNT");
    return must(json::parse(output_of(fmt::format("{} {} {}", script(name), seed, count ? std::atoi(count) : 150))));
}

int seed_or(int seed)
{
    const auto* chosen = std::getenv("TAVIX_REPEAT_SEED");
    return chosen ? std::atoi(chosen) : seed;
}

/// Holds the calendars that we write of each series against the reader's reading of them, on a PC in
/// that zone. Our series are written with their rules where iCalendar has one, else as their occurrences
/// from a year before the time of writing (an hourly one from the day before); only those are compared.
void expect_the_same_when_written(const std::vector<std::vector<core::Item>>& all_series, zones::Zone pc_zone,
                                  const Ours& flags = {}, std::string_view name = "random_repeats.py",
                                  bool with_titles = false)
{
    const auto& pc = pc_zone.name();
    const auto [written, theirs] = read_back(name, all_series, pc_zone);
    ASSERT_EQ(theirs.as_array()->size(), all_series.size());
    for (std::size_t series = 0; series < all_series.size(); ++series) {
        // The past of an hourly series is left out from the day before.
        const auto hourly = std::ranges::any_of(
            all_series[series], [](const core::Item& item) { return item.repeat == core::Repeat::Hourly; });
        const std::string compared_from = hourly ? "2025-07-01" : "2024-07-02";
        const auto is_before = [&](const std::string& occurrence) { return occurrence < compared_from; };
        auto ours = our_occurrences(all_series[series], pc_zone, with_titles, true);
        ours.without_leap_days = flags.without_leap_days;
        std::erase_if(ours.occurrences, is_before);
        auto expected = texts_of((*theirs.as_array())[series]["pcs"][pc]);
        std::erase_if(expected, is_before);
        without_unsure_ends(ours.occurrences, expected);
        without_unsure_alarms(ours.occurrences, expected);
        expect_the_same(ours, expected, fmt::format("written on a PC in {}\n{}", pc, written[series]));
    }
}

/// The same for the events of every case of a table that we follow.
void expect_the_same_when_written(const json::Value& table)
{
    for (const auto* pc : {"UTC", "America/New_York", "Asia/Kolkata", "Australia/Adelaide", "Australia/Lord_Howe"}) {
        const auto pc_zone = zones::Zone::find(pc).value();
        std::vector<std::vector<core::Item>> all_series;
        for (const auto& row : *table.as_array()) {
            auto calendar = read_calendar(row["ics"].text(), pc_zone);
            if (calendar.simplified_count + calendar.first_time_left_out_count == 0)
                all_series.push_back(std::move(calendar.event_items));
        }
        expect_the_same_when_written(all_series, pc_zone);
    }
}

/// Series of every kind that an item can have, made at random but the same each time.
class RandomSeries {
public:
    explicit RandomSeries(unsigned seed)
        : m_random(seed)
    {}

    core::Item next()
    {
        core::Item item{.title = "Random", .event = core::EventPart{.all_day = pick(4) == 0}};
        if (pick(3) != 0)
            item.zone = zones::Zone::find(pick_of(zone_names)).value();
        const auto day = Date(2024, 1, 1) + pick(700);
        item.due = item.is_all_day() ? DateTime(day) : at_time(day, TimeOfDay(pick_of(hours), pick(2) * 30, 0));
        item.event->end = item.is_all_day() ? DateTime(day + pick(3)) : item.due + 60 * pick_of(lengths);
        give_a_rule(item);
        if (pick(3) == 0)
            item.times = 1 + pick(20);
        else if (pick(2) == 0)
            item.end_date = day + pick(600);
        if (pick(3) == 0) {
            core::Occurrences walk(item, item.due);
            auto start = walk.next();
            for (auto steps = 1 + pick(8); start && steps > 0; --steps)
                start = walk.next();
            if (start)
                item.skip.push_back(Date(*start));
        }
        return item;
    }

private:
    static constexpr std::array zone_names{"America/New_York", "Europe/Berlin", "Australia/Sydney", "Asia/Kolkata",
                                           "America/Santiago", "Europe/London", "Asia/Tehran",      "UTC"};
    static constexpr std::array hours{0, 1, 2, 9, 13, 23};
    static constexpr std::array lengths{0, 30, 60, 90, 1500};

    void give_a_rule(core::Item& item)
    {
        using core::Day;
        using core::Repeat;
        static constexpr std::array kinds{Repeat::Daily,   Repeat::Weekdays, Repeat::Weekly, Repeat::Weekly,
                                          Repeat::Monthly, Repeat::Monthly,  Repeat::Yearly, Repeat::Hourly};
        // An all-day event does not repeat by the hour.
        do
            item.repeat = pick_of(kinds);
        while (item.is_all_day() && item.repeat == Repeat::Hourly);
        item.interval = 1 + (pick(2) == 0 ? pick(3) : 0);
        if (item.repeat == Repeat::Weekly && pick(2) == 0) {
            std::vector<Weekday> days{weekday_of(Date(item.due))};
            for (int extra = pick(3); extra > 0; --extra)
                days.push_back(static_cast<Weekday>(pick(days_per_week)));
            std::ranges::sort(days);
            days.erase(std::ranges::unique(days).begin(), days.end());
            item.days = days;
        }
        if (item.repeat == Repeat::Hourly) {
            item.interval = 1 + pick(10);
            item.times = 1 + pick(40);
            const auto from = static_cast<int>(item.due.hour());
            if (pick(2) == 0)
                item.hours = core::Hours{.from = TimeOfDay(from, 0), .to = TimeOfDay(std::min(from + pick(8), 23), 0)};
        }
        if (item.repeat != Repeat::Monthly && item.repeat != Repeat::Yearly)
            return;
        if (pick(3) == 0)
            item.weekend = static_cast<core::Weekend>(1 + pick(2));
        if (pick(2) == 0) {
            static constexpr std::array ns{1, 2, 3, 4, 5, -1};
            const auto day = static_cast<Day>(pick(9));
            item.nth = core::NthDay{.n = day == Day::Day ? 1 + pick(31) : pick_of(ns), .day = day};
            if (day != Day::Day && day != Day::WorkDay && pick(4) == 0)
                item.nth->offset = pick(5) - 2;
            if (item.repeat == Repeat::Yearly)
                item.nth->month = 1 + pick(months_per_year);
            if (pick(4) == 0)
                item.also.push_back(core::NthDay{.n = 1 + pick(28), .day = Day::Day, .month = item.nth->month});
        } else if (pick(2) == 0) {
            item.month_day = 1 + pick(31);
        }
    }

    int pick(int below) { return static_cast<int>(m_random() % static_cast<unsigned>(below)); }

    template <typename T, std::size_t n>
    T pick_of(const std::array<T, n>& choices)
    {
        return choices[pick(static_cast<int>(n))];
    }

    std::mt19937 m_random;
};

TEST(RandomRepeats, KeepTheDatesOfTheCasesThatOnceCameOutWrong)
{
    const auto table = must(json::parse(must(files::read(test_file("vectors/repeats.json")))));
    expect_the_readers_occurrences(table);
    expect_the_same_when_written(table);
}

TEST(RandomRepeats, FallOnTheDatesThatAnIndependentReaderFinds)
{
    const auto table = generated(seed_or(1));
    EXPECT_GT(table.as_array()->size(), 0U);
    expect_the_readers_occurrences(table);
}

TEST(RandomRepeats, KeepTheExceptionsThatOtherProgramsWriteOfTheirSeries)
{
    const auto table = generated(seed_or(4), "random_exceptions.py");
    EXPECT_GT(table.as_array()->size(), 0U);
    expect_the_readers_occurrences(table, true);

    // What we write of them, read back by the independent reader: the series with the times it leaves
    // out, the occurrences moved and the changes of its rest each an event of its own.
    for (const auto* pc : {"UTC", "America/New_York", "Asia/Kolkata", "Australia/Adelaide", "Australia/Lord_Howe"}) {
        const auto pc_zone = zones::Zone::find(pc).value();
        std::vector<std::vector<core::Item>> all_series;
        Ours flags;
        for (const auto& row : *table.as_array()) {
            auto calendar = read_calendar(row["ics"].text(), pc_zone);
            flags.without_leap_days = flags.without_leap_days || calendar.without_leap_days_count > 0;
            all_series.push_back(std::move(calendar.event_items));
        }
        expect_the_same_when_written(all_series, pc_zone, flags, "random_exceptions.py", true);
    }
}

TEST(RandomRepeats, ReadTheSameFromTheCalendarsThatWeWrite)
{
    expect_the_same_when_written(generated(seed_or(2)));
}

TEST(RandomRepeats, ReadTheSameFromTheCalendarsThatWeWriteOfEveryKindOfSeries)
{
    const auto* count = std::getenv("TAVIX_REPEAT_COUNT");
    for (const auto* pc : {"UTC", "America/New_York", "Asia/Kolkata", "Australia/Adelaide", "Australia/Lord_Howe"}) {
        RandomSeries random(static_cast<unsigned>(seed_or(3)));
        std::vector<std::vector<core::Item>> all_series;
        for (int series = 0; series < (count ? std::atoi(count) : 150); ++series)
            all_series.push_back({random.next()});
        expect_the_same_when_written(all_series, zones::Zone::find(pc).value());
    }
}

} // namespace
} // namespace tavix::test
