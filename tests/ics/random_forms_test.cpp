#include "base/base64.h"
#include "base/civil_text.h"
#include "base/text.h"
#include "core/alert.h"
#include "core/occurrences.h"
#include "ics/component.h"
#include "ics/reader.h"
#include "independent_reader.h"
#include "support/results.h"

#include <fmt/ranges.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <iterator>

// Calendars made at random in the forms that other programs write (folds, line ends, marks, escapes,
// quoted parameters, ends, alarms, zones named in other ways, revisions, tasks), whose occurrences must
// be those that independent readers find: random_forms.py beside the table works them out.

namespace tavix::test {
namespace {

const auto window_start = zones::utc_instant(DateTime(2024, 1, 1, 0, 0, 0));
const auto window_end = zones::utc_instant(DateTime(2027, 1, 1, 0, 0, 0));
constexpr std::string_view forms = "random_forms.py";
constexpr std::array pcs{"UTC", "America/New_York", "Asia/Kolkata", "Australia/Adelaide"};

std::string utc_text(Instant instant)
{
    return iso_date_time(zones::utc_clock(instant)) + "Z";
}

/// The instants at which the item's alerts ring for an occurrence, as the script writes them.
std::string alarms_of(const core::Item& item, DateTime start, zones::Zone pc_zone)
{
    return fmt::format("{}", fmt::join(alarm_instants(item, start, pc_zone), ","));
}

/// The occurrences that start in the window as the script writes them: times, title, note, place and
/// alarms.
std::vector<std::string> our_occurrences(std::span<const core::Item> items, zones::Zone pc_zone)
{
    std::vector<std::string> rows;
    for (const auto& item : items) {
        const auto zone = item.zone.value_or(pc_zone);
        core::Occurrences walk(item, item.due);
        for (auto start = walk.next(); start && start->year() < 2028; start = walk.next()) {
            const auto span = core::occurrence_span(item, *start);
            std::string times;
            if (item.is_all_day()) {
                if (start->year() < 2024 || start->year() > 2026)
                    continue;
                times = fmt::format("{} {}", iso_date(Date(span.start)), iso_date(Date(span.end)));
            } else {
                const auto instant = zones::zone_to_utc(zone, *start).value();
                if (instant < window_start || instant >= window_end)
                    continue;
                // A start that the clock skips may be read after its end, which is then unsure.
                const auto end = zones::zone_to_utc(zone, span.end).value();
                times = fmt::format("{} {}", utc_text(instant), end < instant ? "~" : utc_text(end));
            }
            rows.push_back(fmt::format("{} | {} | {} | {} | {}", times, item.title, item.description,
                                       item.event->location, alarms_of(item, *start, pc_zone)));
        }
    }
    std::ranges::sort(rows);
    return rows;
}

std::vector<std::string> texts_of(const json::Value& list)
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
void without_unsure_parts(std::vector<std::string>& ours, const std::vector<std::string>& theirs)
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

std::vector<std::string> only_in(const std::vector<std::string>& these, const std::vector<std::string>& those)
{
    std::vector<std::string> only;
    std::ranges::set_difference(these, those, std::back_inserter(only));
    return only;
}

/// How we keep a calendar's series where it differs from the format.
struct Kept {
    /// A series' rule is one we cannot follow, and only what it keeps of it is here.
    bool refused = false;
    /// A series repeats monthly on the 29th, and is kept without the 29 Februaries of its clock.
    std::optional<zones::Zone> without_leap_days;

    bool on_leap_day(const std::string& row) const
    {
        if (row[10] != 'T')
            return row.substr(4, 6) == "-02-29";
        const auto utc = must(parse_stored_time(row.substr(0, 19)));
        return iso_date(Date(without_leap_days->clock_at(zones::utc_instant(utc)))).substr(4, 6) == "-02-29";
    }
};

/// Holds ours against the reader's. A series whose rule we cannot follow keeps its first time, which
/// must be one of the reader's.
void expect_the_same(std::vector<std::string> ours, const std::vector<std::string>& theirs, Kept kept,
                     std::string_view why)
{
    without_unsure_parts(ours, theirs);
    const auto extra = only_in(ours, theirs);
    auto missing = only_in(theirs, ours);
    if (kept.without_leap_days) {
        std::erase_if(missing, [&](const std::string& row) { return kept.on_leap_day(row); });
    }
    const auto differences = fmt::format("{}\nonly ours:\n  {}\nonly the independent reader's:\n  {}", why,
                                         fmt::join(extra, "\n  "), fmt::join(missing, "\n  "));
    EXPECT_TRUE(extra.empty()) << differences;
    if (!kept.refused) {
        EXPECT_TRUE(missing.empty()) << differences;
    }
}

int number_or(const char* variable, int otherwise)
{
    const auto* chosen = std::getenv(variable);
    return chosen ? std::atoi(chosen) : otherwise;
}

ics::ParsedCalendar read_calendar(std::string_view bytes, zones::Zone pc_zone)
{
    const core::Now now{.instant = zones::utc_instant(DateTime(2026, 3, 1, 12, 0, 0)), .pc_zone = pc_zone};
    return must(ics::parse_calendar(ics::calendar_text(bytes), now));
}

Kept kept_of(const ics::ParsedCalendar& calendar, zones::Zone pc_zone)
{
    Kept kept{.refused = calendar.simplified_count + calendar.first_time_left_out_count > 0};
    const auto series = std::ranges::find_if(calendar.event_items, &core::Item::repeats);
    if (calendar.without_leap_days_count > 0 && series != calendar.event_items.end())
        kept.without_leap_days = series->zone.value_or(pc_zone);
    return kept;
}

/// Holds what we write of each calendar's events against the reader's reading of it on that PC: the
/// same occurrences from a year before the time of writing.
void expect_the_same_when_written(const std::vector<std::vector<core::Item>>& calendars, zones::Zone pc_zone)
{
    const auto& pc = pc_zone.name();
    const auto [written, theirs] = read_back(forms, calendars, pc_zone);
    ASSERT_EQ(theirs.as_array()->size(), calendars.size());
    const auto is_before = [](const std::string& row) { return row < "2024-07-02"; };
    for (std::size_t number = 0; number < calendars.size(); ++number) {
        auto ours = our_occurrences(calendars[number], pc_zone);
        std::erase_if(ours, is_before);
        auto expected = texts_of((*theirs.as_array())[number]["pcs"][pc]);
        std::erase_if(expected, is_before);
        expect_the_same(ours, expected, {}, fmt::format("written on a PC in {}\n{}", pc, written[number]));
    }
}

TEST(RandomForms, GiveTheOccurrencesTextsAndAlarmsThatIndependentReadersFind)
{
    const auto seed = number_or("TAVIX_FORMS_SEED", 1);
    const auto count = number_or("TAVIX_FORMS_COUNT", 300);
    const auto table = must(json::parse(output_of(fmt::format("{} {} {}", script(forms), seed, count))));
    ASSERT_EQ(table.as_array()->size(), static_cast<std::size_t>(count));
    for (const auto* pc : pcs) {
        const auto pc_zone = zones::Zone::find(pc).value();
        std::vector<std::vector<core::Item>> calendars;
        for (const auto& row : *table.as_array()) {
            const auto bytes = base64::decode(row["bytes"].text()).value();
            auto calendar = read_calendar(bytes, pc_zone);
            const auto why = fmt::format("{} on a PC in {}\n{}", row["name"].text(), pc, bytes);
            EXPECT_EQ(calendar.task_count, static_cast<std::size_t>(row["tasks"].as_int().value())) << why;
            expect_the_same(our_occurrences(calendar.event_items, pc_zone), texts_of(row["pcs"][pc]),
                            kept_of(calendar, pc_zone), why);
            calendars.push_back(std::move(calendar.event_items));
        }
        // What we write of them, read back by the independent readers.
        expect_the_same_when_written(calendars, pc_zone);
    }
}

} // namespace
} // namespace tavix::test
