#include "core/item_json.h"
#include "occurrence_rows.h"

#include <gmock/gmock.h>

#include <set>

// Items made at random as a person makes them in the form, written by us as the calendar of a shared
// label's address and as one sent occurrence, which independent readers must read as we hold them, in a
// file that keeps the format's rules; and which we read back as the same. random_written.py beside the
// table makes the items and reads the files.

namespace tavix::test {
namespace {

constexpr std::string_view written_by_us = "random_written.py";
constexpr std::array pcs{"UTC", "America/New_York", "Asia/Kolkata", "Australia/Adelaide", "Australia/Lord_Howe"};

struct Case {
    std::string name;
    std::vector<core::Item> items;
};

std::vector<Case> random_cases(int seed, int count)
{
    const auto table = must(json::parse(output_of(fmt::format("{} {} {}", script(written_by_us), seed, count))));
    std::vector<Case> cases;
    for (const auto& row : *table.as_array()) {
        auto& one = cases.emplace_back(Case{.name = std::string(row["name"].text())});
        for (const auto& item : *row["items"].as_array())
            one.items.push_back(must(core::item_from_json(item)));
    }
    return cases;
}

/// The items as a calendar holds them: a reminder also rings at its time.
std::vector<core::Item> as_written(std::vector<core::Item> items)
{
    for (auto& item : items) {
        if (!item.is_event() &&
            std::ranges::find(item.alerts, core::AlertOffset::minutes_before(0)) == item.alerts.end())
            item.alerts.push_back(core::AlertOffset::minutes_before(0));
    }
    return items;
}

/// The first day compared: what we write of a series' past goes back a year from the time of writing, that of
/// an hourly one a day.
std::string compared_from(const std::vector<core::Item>& items)
{
    const auto hourly = [](const core::Item& item) { return item.repeat == core::Repeat::Hourly; };
    return std::ranges::any_of(items, hourly) ? "2025-07-01" : "2024-07-02";
}

std::vector<std::string> from(std::vector<std::string> rows, std::string_view first)
{
    std::erase_if(rows, [&](const std::string& row) { return row < first; });
    return rows;
}

/// Whether a case's alarms are unsure: those of a floating time some days before at a time of day are written
/// as the minutes between on our clock, which a reader takes partly as real time (the format has no lead in days
/// and hours of opposite signs, and a floating time names no clock whose changes it could count).
bool alarms_unsure(const std::vector<core::Item>& items)
{
    return std::ranges::any_of(items, [](const core::Item& item) {
        return !item.zone && !item.is_all_day() && std::ranges::any_of(item.alerts, [](const core::AlertOffset& alert) {
            return alert.kind != core::AlertOffset::Kind::MinutesBefore;
        });
    });
}

std::vector<std::string> without_alarms(std::vector<std::string> rows)
{
    for (auto& row : rows)
        row.erase(row.rfind(" | "));
    std::ranges::sort(rows);
    return rows;
}

/// Both lists of rows without the alarms of an occurrence whose alarms either holds as unsure ("~"): one at a
/// time that its clock shows twice, where the two readings may name the moment on different clocks.
void without_unsure_alarms_of_either(std::vector<std::string>& ours, std::vector<std::string>& theirs)
{
    const auto bare = [](const std::string& row) { return row.substr(0, row.rfind(" | ")); };
    std::set<std::string> unsure;
    for (const auto* rows : {&ours, &theirs}) {
        for (const auto& row : *rows) {
            if (row.substr(row.rfind(" | ")).find('~') != std::string::npos)
                unsure.insert(bare(row));
        }
    }
    for (auto* rows : {&ours, &theirs}) {
        for (auto& row : *rows) {
            if (unsure.contains(bare(row)))
                row = bare(row) + " | ~";
        }
        std::ranges::sort(*rows);
    }
}

std::string problems_of(const json::Value& read)
{
    return fmt::format("{}", fmt::join(texts_of(read["problems"]), "\n"));
}

/// Holds the starts in 2025 that python3-recurring-ical-events finds, which leaves out series written on a
/// zone's clock, against ours: all of them where no series is.
void expect_the_starts(std::vector<std::string> theirs, const std::vector<core::Item>& items,
                       const std::vector<std::string>& rows, std::string_view why)
{
    theirs = from(std::move(theirs), compared_from(items));
    std::vector<std::string> starts;
    for (const auto& row : rows) {
        if (row.starts_with("2025"))
            starts.push_back(row.substr(0, row.find(' ')));
    }
    std::ranges::sort(starts);
    EXPECT_THAT(only_in(theirs, starts), testing::IsEmpty()) << why;
    const auto in_a_zone = [](const core::Item& item) { return item.zone && item.zone->name() != "UTC"; };
    if (std::ranges::none_of(items, in_a_zone)) {
        EXPECT_EQ(theirs, starts) << why;
    }
}

TEST(RandomWritten, ReadAsWeHoldThemByIndependentReadersAndByUsAgain)
{
    const auto cases = random_cases(number_or("TAVIX_WRITTEN_SEED", 3), number_or("TAVIX_WRITTEN_COUNT", 120));
    for (const auto* pc : pcs) {
        const auto pc_zone = zones::Zone::find(pc).value();
        const core::Now now{.instant = zones::utc_instant(DateTime(2025, 7, 1, 0, 0, 0)), .pc_zone = pc_zone};
        std::vector<std::vector<core::Item>> calendars;
        for (const auto& one : cases)
            calendars.push_back(one.items);
        const auto [written, theirs] = read_back(written_by_us, calendars, pc_zone);
        ASSERT_EQ(theirs.as_array()->size(), cases.size());
        for (std::size_t number = 0; number < cases.size(); ++number) {
            const auto& read = (*theirs.as_array())[number];
            const auto why = fmt::format("{} on a PC in {}\n{}", cases[number].name, pc, written[number]);
            EXPECT_EQ(problems_of(read), "") << why;

            const auto first = compared_from(cases[number].items);
            const auto unsure = alarms_unsure(cases[number].items);
            const auto rows = [&](std::vector<std::string> all) {
                all = from(std::move(all), first);
                return unsure ? without_alarms(std::move(all)) : all;
            };
            const auto ours = rows(our_occurrences(as_written(cases[number].items), pc_zone));
            expect_the_same(ours, rows(texts_of(read["pcs"][pc])), {}, why);
            expect_the_starts(texts_of(read["starts"]), cases[number].items, ours, why);

            // Imported again by another Tavix, it holds the same.
            const auto again = must(ics::parse_calendar(written[number], now));
            EXPECT_EQ(again.simplified_count + again.first_time_left_out_count, 0U) << why;
            auto read_again = rows(our_occurrences(again.event_items, pc_zone));
            auto held = ours;
            without_unsure_alarms_of_either(held, read_again);
            expect_the_same(held, read_again, {}, fmt::format("read again: {}", why));
        }
    }
}

/// The occurrence of a series that starts at `start`, as an item of its own.
core::Item occurrence_of(const core::Item& series, DateTime start)
{
    auto one = series;
    one.repeat = core::Repeat::None;
    one.days.reset();
    one.nth.reset();
    one.also.clear();
    one.month_day.reset();
    one.hours.reset();
    one.times.reset();
    one.end_date.reset();
    one.skip.clear();
    one.due = start;
    if (one.event && one.event->end)
        one.event->end = *series.event->end + (start - series.due);
    return one;
}

TEST(RandomWritten, SentOneOccurrenceAtATimeAreReadAsWeHoldIt)
{
    const auto cases = random_cases(number_or("TAVIX_WRITTEN_SEED", 3), number_or("TAVIX_WRITTEN_COUNT", 120));
    const auto written_at = zones::utc_instant(DateTime(2025, 7, 1, 0, 0, 0));
    for (const auto* pc : pcs) {
        const auto pc_zone = zones::Zone::find(pc).value();
        const TempFolder folder;
        std::string files;
        std::vector<std::string> written;
        std::vector<core::Item> sent;
        for (std::size_t number = 0; number < cases.size(); ++number) {
            // One from the middle of a series, as a person picks one in the calendar.
            const auto& item = cases[number].items.front();
            const auto starts = starts_until_2028(item);
            const auto start = starts.empty() ? item.due : starts[starts.size() / 2];
            sent.push_back(occurrence_of(item, start));
            written.push_back(ics::write_occurrence(item, start, written_at));
            const auto path = folder / fmt::format("{}.ics", number);
            must(files::write(path, written.back()));
            files += fmt::format(" '{}'", path.string());
        }
        const auto theirs =
            must(json::parse(output_of(fmt::format("{} --file {}{}", script(written_by_us), pc, files))));
        ASSERT_EQ(theirs.as_array()->size(), cases.size());
        for (std::size_t number = 0; number < cases.size(); ++number) {
            const auto& read = (*theirs.as_array())[number];
            const auto why = fmt::format("{} on a PC in {}\n{}", cases[number].name, pc, written[number]);
            EXPECT_EQ(problems_of(read), "") << why;
            auto ours = our_occurrences(as_written({sent[number]}), pc_zone);
            auto read_rows = texts_of(read["pcs"][pc]);
            if (alarms_unsure({sent[number]})) {
                ours = without_alarms(std::move(ours));
                read_rows = without_alarms(std::move(read_rows));
            }
            expect_the_same(ours, read_rows, {}, why);
        }
    }
}

} // namespace
} // namespace tavix::test
