#include "base/base64.h"
#include "ics/component.h"
#include "occurrence_rows.h"

#include <gmock/gmock.h>

// Calendars made at random in the forms that other programs write (folds, line ends, marks, escapes,
// quoted parameters, ends, alarms, zones named in other ways, revisions, tasks), whose occurrences must
// be those that independent readers find: random_forms.py beside the table works them out.

namespace tavix::test {
namespace {

constexpr std::string_view forms = "random_forms.py";
constexpr std::array pcs{"UTC", "America/New_York", "Asia/Kolkata", "Australia/Adelaide", "Australia/Lord_Howe"};

ics::ParsedCalendar read_calendar(std::string_view bytes, zones::Zone pc_zone)
{
    const core::Now now{.instant = zones::utc_instant(DateTime(2026, 3, 1, 12, 0, 0)), .pc_zone = pc_zone};
    return must(ics::parse_calendar(ics::calendar_text(bytes), now));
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
