#include "base/civil_text.h"
#include "base/files.h"
#include "core/occurrences.h"
#include "ics/reader.h"
#include "ics/writer.h"
#include "support/paths.h"
#include "support/results.h"
#include "support/temp_folder.h"

#include <fmt/ranges.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>

// Repeating events made at random, and a table of those that once came out wrong, whose occurrences
// must be those that an independent reader finds (random_repeats.py beside the table works them out).

namespace tavix::test {
namespace {

const auto window_start = zones::utc_instant(DateTime(2024, 1, 1, 0, 0, 0));
const auto window_end = zones::utc_instant(DateTime(2027, 1, 1, 0, 0, 0));

std::string utc_text(zones::Zone zone, DateTime time)
{
    return iso_date_time(zones::utc_clock(zones::zone_to_utc(zone, time).value())) + "Z";
}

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

/// The occurrences that start in the window, written as the script writes them.
Ours our_occurrences(const ics::ParsedCalendar& calendar, zones::Zone pc_zone)
{
    Ours ours{.refused = calendar.simplified_count + calendar.first_time_left_out_count > 0,
              .without_leap_days = calendar.without_leap_days_count > 0};
    for (const auto& item : calendar.event_items) {
        const auto zone = item.zone.value_or(pc_zone);
        ours.clock = zone;
        core::Occurrences walk(item, item.due);
        for (auto start = walk.next(); start && start->year() < 2028; start = walk.next()) {
            const auto span = core::occurrence_span(item, *start);
            if (item.is_all_day()) {
                if (start->year() >= 2024 && start->year() <= 2026)
                    ours.occurrences.push_back(
                        fmt::format("{} {}", iso_date(Date(span.start)), iso_date(Date(span.end))));
                continue;
            }
            const auto instant = zones::zone_to_utc(zone, *start).value();
            if (instant >= window_start && instant < window_end)
                ours.occurrences.push_back(fmt::format("{} {}", utc_text(zone, span.start), utc_text(zone, span.end)));
        }
    }
    std::ranges::sort(ours.occurrences);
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
        if (std::ranges::binary_search(expected, start + " ~"))
            occurrence = start + " ~";
    }
    std::ranges::sort(ours);
}

/// Holds our occurrences against the reader's. A rule that we cannot follow keeps what it keeps, never a
/// date of its own; a series kept without the 29 Februaries has all of the rest.
void expect_the_same(Ours ours, const std::vector<std::string>& expected, std::string_view why)
{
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
void expect_the_readers_occurrences(const json::Value& table)
{
    for (const auto& row : *table.as_array()) {
        const auto text = row["ics"].text();
        for (const auto& [pc, expected] : *row["pcs"].as_object()) {
            const auto pc_zone = zones::Zone::find(pc).value();
            expect_the_same(our_occurrences(read_calendar(text, pc_zone), pc_zone), texts_of(expected),
                            fmt::format("{} on a PC in {}\n{}", row["name"].text(), pc, text));
        }
    }
}

std::string output_of(const std::string& command)
{
    const std::unique_ptr<FILE, decltype(&pclose)> reader(popen(command.c_str(), "r"), pclose);
    std::string output;
    std::array<char, 4096> buffer{};
    while (reader && std::fgets(buffer.data(), buffer.size(), reader.get()) != nullptr)
        output += buffer.data();
    return output;
}

std::string script()
{
    return fmt::format("/usr/bin/python3 '{}'", test_file("vectors/random_repeats.py").string());
}

json::Value generated(int seed)
{
    const auto* count = std::getenv("TAVIX_REPEAT_COUNT");
    return must(json::parse(output_of(fmt::format("{} {} {}", script(), seed, count ? std::atoi(count) : 150))));
}

int seed_or(int seed)
{
    const auto* chosen = std::getenv("TAVIX_REPEAT_SEED");
    return chosen ? std::atoi(chosen) : seed;
}

/// Holds the calendars that we write of every case of a table that we follow against the reader's
/// reading of them, on each PC. Our series are written with their rules where iCalendar has one, else as
/// their occurrences from a year before the time of writing; only those are compared.
void expect_the_same_when_written(const json::Value& table)
{
    const auto written_at = zones::utc_instant(DateTime(2025, 7, 1, 0, 0, 0));
    const std::string_view compared_from = "2024-07-02";
    const auto is_before = [&](const std::string& occurrence) { return occurrence < compared_from; };
    const TempFolder folder;
    for (const auto* pc : {"UTC", "America/New_York", "Asia/Kolkata"}) {
        const auto pc_zone = zones::Zone::find(pc).value();
        std::vector<Ours> ours;
        std::string files;
        for (const auto& row : *table.as_array()) {
            const auto calendar = read_calendar(row["ics"].text(), pc_zone);
            if (calendar.simplified_count + calendar.first_time_left_out_count > 0)
                continue;
            const auto path = folder / fmt::format("{}.ics", ours.size());
            must(files::write(path, ics::write_calendar("Random", calendar.event_items, written_at)));
            files += fmt::format(" '{}'", path.string());
            ours.push_back(our_occurrences(calendar, pc_zone));
            std::erase_if(ours.back().occurrences, is_before);
        }
        const auto theirs = must(json::parse(output_of(fmt::format("{} --file {}{}", script(), pc, files))));
        ASSERT_EQ(theirs.as_array()->size(), ours.size());
        for (std::size_t file = 0; file < ours.size(); ++file) {
            auto expected = texts_of((*theirs.as_array())[file]["pcs"][pc]);
            std::erase_if(expected, is_before);
            const auto written = must(files::read(folder / fmt::format("{}.ics", file)));
            expect_the_same(ours[file], expected, fmt::format("written on a PC in {}\n{}", pc, written));
        }
    }
}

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

TEST(RandomRepeats, ReadTheSameFromTheCalendarsThatWeWrite)
{
    expect_the_same_when_written(generated(seed_or(2)));
}

} // namespace
} // namespace tavix::test
