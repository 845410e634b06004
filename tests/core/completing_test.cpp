/*
 * Completes items at chosen times and compares the result with items built from JSON members.
 * `complete_occurrence` changes its argument in place, so several tests go through `completed`,
 * which works on a copy, while the clock-change and history tests call it directly because they
 * need another zone or a running series. The outcomes covered are an item that ends, an event that
 * stays where it is, and a series that moves on with its count, ticks, history and alert state.
 * The last test reads checklist text into steps.
 */
#include "core/checklist.h"
#include "core/completing.h"
#include "core/item_json.h"
#include "support/items.h"

#include <gmock/gmock.h>

namespace tavix::core {
namespace {

using namespace test;

// Takes the item by value, so a caller's `before` keeps its old state for the comparison.
Item completed(Item item, const char* done)
{
    complete_occurrence(item, at(done), zones::Zone::utc(), std::nullopt);
    return item;
}

TEST(Completing, TheLastOccurrenceOnlyBecomesDone)
{
    for (const auto* rule : {R"("Repeat":"None")", R"("Repeat":"Daily","Times":1)"}) {
        const auto members = fmt::format(R"({},"Checklist":"- [x] a")", rule);
        // Whole items are compared, so `Fired` has to go while the tick stays: ticks are cleared
        // when a series moves on, not when it ends.
        EXPECT_EQ(completed(item("2025-03-03T09:00", members + R"(,"Fired":"2025-03-03")"), "2025-03-03T10:00"),
                  item("2025-03-03T09:00", members + R"(,"Status":"Done")"));
    }
}

TEST(Completing, AnEventOnlyLosesItsSnooze)
{
    const auto event =
        item("2025-03-03", R"("Kind":"Event","Repeat":"Daily","Status":"Snoozed","SnoozeUntil":"2025-03-04")");
    // `Due` stays on 3 March although the event repeats daily: completing an event does not move
    // its series.
    EXPECT_EQ(completed(event, "2025-03-03T10:00"), item("2025-03-03", R"("Kind":"Event","Repeat":"Daily")"));
}

TEST(Completing, ASeriesMovesOnAfresh)
{
    // Done on 4 March at 10:00, an hour after that day's time, so the series goes on to 5 March.
    // The missed 4 March takes nothing from the count: `Times` falls by one, from 2 to 1.
    const auto before = item("2025-03-03T09:00", R"("Repeat":"Daily","Times":2,"Checklist":"- [x] a\n- [X] b")");
    EXPECT_EQ(completed(before, "2025-03-04T10:00"),
              item("2025-03-05T09:00", R"("Repeat":"Daily","Times":1,"Checklist":"- [ ] a\n- [ ] b",)"
                                       R"("History":[["2025-03-03T09:00:00","2025-03-04T10:00:00"]])"));
}

TEST(Completing, AKeptMissedTimeIsOverdueWithoutAlertingAgain)
{
    const auto next = completed(item("2025-03-03T09:00", R"("Repeat":"Daily","KeepMissed":true)"), "2025-03-04T10:00");
    EXPECT_EQ(next.due, at("2025-03-04T09:00"));
    EXPECT_EQ(next.status, Status::Overdue);
    // The completion time is stored as the last alert, so the 09:00 alert, already past by then,
    // does not ring.
    EXPECT_EQ(next.alerted, at("2025-03-04T10:00"));
}

TEST(Completing, AKeptMissedTimeThatTheClockSkipsIsOverdueOnlyOnceItComes)
{
    // Done on 8 March 2026, the day New York's clock skips from 02:00 to 03:00: the next missed time, 02:30, rings at
    // 03:30 (07:30Z, as python3-dateutil's resolve_imaginary moves it on), so until then it is still to come.
    const std::tuple<std::string_view, std::string_view, std::string_view, Status> cases[] = {
        {"America/New_York", "", "2026-03-08T03:10", Status::Pending},
        {"America/New_York", "", "2026-03-08T03:40", Status::Overdue},
        {"UTC", R"(,"Zone":"America/New_York")", "2026-03-08T03:10", Status::Pending},
        {"UTC", R"(,"Zone":"America/New_York")", "2026-03-08T03:30", Status::Overdue},
        // Lord Howe skips half an hour: 02:15 rings at 02:45.
        {"Australia/Lord_Howe", "", "2026-10-04T02:40", Status::Pending},
        {"Australia/Lord_Howe", "", "2026-10-04T02:50", Status::Overdue},
    };
    for (const auto& [pc, zone, done, status] : cases) {
        // One day before the change, so that the next daily time is one that the clock skips.
        const auto due = pc == "Australia/Lord_Howe" ? "2026-10-03T02:15" : "2026-03-07T02:30";
        auto reminder = item(due, fmt::format(R"("Repeat":"Daily","KeepMissed":true{})", zone));
        // `done` is read on the item's own clock where it has one, and on the PC's otherwise.
        const auto clock = reminder.zone.value_or(zones::Zone::of_pc(std::string(pc)));
        const auto done_at = at(std::string(done));
        complete_occurrence(reminder, done_at, zones::Zone::of_pc(std::string(pc)), clock.first_instant(done_at));
        // The stored due time stays the skipped 02:30; only the status depends on when that time
        // rings.
        EXPECT_EQ(reminder.due, at(due) + seconds_per_day) << pc << zone << done;
        EXPECT_EQ(reminder.status, status) << pc << zone << done;
        EXPECT_EQ(reminder.alerted, status == Status::Overdue ? std::optional(done_at) : std::nullopt) << pc << done;
    }
}

TEST(Completing, TheNextTimeCountsFromWhereTheItemSays)
{
    // Due on Monday at 09:00, done on Wednesday at 10:17:42.
    const std::pair<std::string_view, const char*> cases[] = {
        {R"("Repeat":"Daily","NextFrom":"Done")", "2025-03-06T10:17"},
        {R"("Repeat":"Weekly","NextFrom":"DoneTime")", "2025-03-10T10:17"},
        {R"("Repeat":"Weekly","NextFrom":"DoneDay")", "2025-03-12T09:00"},
        {R"("Repeat":"Weekly","NextFrom":"DoneDay","Days":["Monday","Tuesday"])", "2025-03-06T09:00"},
        {R"("Repeat":"Monthly","NextFrom":"DoneDay","MonthDay":3)", "2025-04-05T09:00"},
        {R"("Repeat":"Hourly","NextFrom":"DoneDay","Interval":2,"Hours":["09:00:00","17:00:00"])", "2025-03-05T12:17"},
        {R"("Repeat":"Hourly","NextFrom":"Done","Interval":2,"Hours":["09:00:00","12:00:00"])", "2025-03-06T09:00"},
    };
    // With Monday and Tuesday chosen, the step from Monday is one day, so Wednesday leads to
    // Thursday 6 March. A time taken from 10:17:42 loses its seconds. In the last case two hours
    // on is 12:17, past the window's end at 12:00, so 09:00 the next day is taken.
    for (const auto& [rule, next] : cases) {
        const auto before = item("2025-03-03T09:00", rule);
        const auto after = completed(before, "2025-03-05T10:17:42");
        EXPECT_EQ(after.due, at(next)) << rule;
        EXPECT_EQ(after.hours, before.hours);
    }
}

TEST(Completing, TheHistoryKeepsTheLastFiftyAndCountsThoseBefore)
{
    // Five years of a daily series, done on the day but for the times given, which are done the next day.
    struct Case {
        // Places in the series, counted from 0, that are done a day late.
        std::vector<int> late;
        std::int64_t on_time_in_a_row;
    };
    // The streak is what follows the last late place: 1825 - 99 = 1726 and 1825 - 1800 = 25. The
    // former reaches far beyond the fifty entries kept, so it depends on what is counted for the
    // dropped ones.
    const Case cases[] = {{{}, 1826}, {{99}, 1726}, {{99, 1800}, 25}, {{1825}, 0}};
    for (const auto& [late, streak] : cases) {
        auto daily = item("2025-01-01T09:00", R"("Repeat":"Daily")");
        for (int time = 0; time < 1826; ++time) {
            const bool is_late = std::ranges::find(late, time) != late.end();
            // Done exactly 24 hours late, an item passes over the next day's time as well. Without
            // the step back below, a late case would end after 2029-12-31.
            complete_occurrence(daily, daily.due + (is_late ? 24 * 3600 : 3600), zones::Zone::utc(), std::nullopt);
            if (is_late)
                daily.due -= 24 * 3600; // done a day late, the series goes on from the day it was due
        }
        // As the stored form keeps it.
        const auto kept = must(item_from_json(item_to_json(daily)));
        ASSERT_EQ(kept.history.size(), 50U);
        EXPECT_EQ(kept.history.back().start, at("2029-12-31T09:00"));
        EXPECT_EQ(times_done(kept), 1826);
        EXPECT_EQ(on_time_in_a_row(kept), streak) << late.size();
    }
}

TEST(Checklist, ReadsAStepFromEveryLineWithText)
{
    // Ticks count in either case and with indentation, and blank lines give no step. A box without
    // text after it is no box: `- [x]` becomes an unticked step named `[x]`.
    EXPECT_THAT(checklist_steps("- [x] a \r\n\n  - [X]  b\n- [ ] c\n- - d\n- [x]\ne"),
                testing::ElementsAre(Step{"a", true}, Step{"b", true}, Step{"c"}, Step{"d"}, Step{"[x]"}, Step{"e"}));
}

} // namespace
} // namespace tavix::core
