/*
 * Checks the "detail" command, which answers for one item at one of its times, and for the items
 * before and after it. The fixture's rig stands at 10:00 on 10 March 2026 in Berlin, and the times
 * expected for a series are measured from that moment. Tests add items, numbered from 1 in the
 * order of the calls, then ask by number and, where it matters, by a time of the series. Without a
 * number the command falls back on what "open_detail" was last called with.
 */
#include "commands/views/answers.h"
#include "support/items.h"
#include "support/rig.h"

#include <gmock/gmock.h>

namespace tavix::commands {
namespace {

using namespace test;

class ItemDetail : public testing::Test {
protected:
    Result<json::Value> ask(json::Value id, json::Value at = nullptr)
    {
        // Both id and time may be null: a null id asks for what was last opened, a null time for
        // the item as it stands now.
        return m_rig.call("detail", json::Object{{"id", std::move(id)}, {"at", std::move(at)}, {"around", true}});
    }

    /// The numbers of the previous and the next item.
    std::string neighbours(int id, json::Value at = nullptr)
    {
        const auto detail = must(ask(id, std::move(at)));
        // A side without a neighbour reads as null, so "[null,2]" is an item with nothing before
        // it and item 2 after it.
        return json::to_text(std::pair(detail["prev"]["id"], detail["next"]["id"]));
    }

    void add(const char* due, std::string_view members = {}) { m_rig.add(item(due, members)); }

    Rig m_rig{"2026-03-10T10:00:00", "Europe/Berlin"};
};

TEST_F(ItemDetail, SaysWhyThereIsNothingToShow)
{
    add("2026-03-10");
    EXPECT_EQ(error_of(ask(nullptr)), "Nothing to show.");
    EXPECT_EQ(error_of(ask(2)), "That reminder has been deleted.");
    // The item exists and the date is real, but an occurrence is named by a date with a time, so
    // the date alone is refused.
    EXPECT_THAT(error_of(ask(1, "2026-03-10")), testing::HasSubstr("2026-03-10 isn't a time: "));
}

TEST_F(ItemDetail, WithoutAnIdShowsWhatWasLastOpened)
{
    add("2026-03-01T09:00", R"("Kind":"Event","Repeat":"Daily")");
    must(m_rig.call("open_detail", R"({"id":1,"at":"2026-03-20T09:00:00"})"));
    // The time given to "open_detail" is kept with the number: 20 March is shown, and not the
    // series' next time.
    EXPECT_EQ(pick(must(ask(nullptr)), {"id", "when"}), "1|Fri 20 Mar 2026   09:00");
}

TEST_F(ItemDetail, OnlyTheCurrentOccurrenceCanBeCompletedOrSnoozed)
{
    add("2026-03-09T09:00", R"("Status":"Overdue","Repeat":"Daily")");
    add("2026-03-10T09:00", R"("Status":"Due")");
    const auto actions = [&](int id, json::Value at) {
        return pick(must(ask(id, std::move(at))), {"status", "canComplete", "canSnooze"});
    };
    // The series stands at 9 March, so that time can be acted on, while 11 March is only to come.
    EXPECT_EQ(actions(1, "2026-03-09T09:00:00"), "Overdue|true|true");
    EXPECT_EQ(actions(1, "2026-03-11T09:00:00"), "Pending|false|false");
    EXPECT_EQ(actions(2, nullptr), "Due|true|false");
}

TEST_F(ItemDetail, AnOccurrenceGoneSinceGivesWayToTheItemAsItIsNow)
{
    // As a window left open asks again after the item was moved, done or had that day deleted.
    add("2026-03-11T10:00");
    add("2026-03-10T09:00", R"("Repeat":"Daily","History":[["2026-03-09T09:00","2026-03-09T09:05"]])");
    add("2026-03-01T12:00", R"("Kind":"Event","Repeat":"Daily","Skip":["2026-03-12"])");
    const auto shown = [&](int id, const char* at) { return pick(must(ask(id, at)), {"at", "when"}); };
    // The time asked for was 09:00, and the item is now at 10:00. Below, 9 March is already in the
    // history and 12 March is skipped, so both give way to 10 March.
    EXPECT_EQ(shown(1, "2026-03-11T09:00:00"), "2026-03-11T10:00:00|Wed 11 Mar 2026   10:00");
    EXPECT_EQ(shown(2, "2026-03-09T09:00:00"), "2026-03-10T09:00:00|Tue 10 Mar 2026   09:00");
    EXPECT_EQ(shown(3, "2026-03-12T12:00:00"), "2026-03-10T12:00:00|Tue 10 Mar 2026   12:00");
    // What still occurs stays, a past occurrence of an event too.
    EXPECT_EQ(shown(2, "2026-03-12T09:00:00"), "2026-03-12T09:00:00|Thu 12 Mar 2026   09:00");
    EXPECT_EQ(shown(3, "2026-03-02T12:00:00"), "2026-03-02T12:00:00|Mon 2 Mar 2026   12:00");
}

TEST_F(ItemDetail, TellsTheHistoryAlertsAndPlace)
{
    add("2026-03-11T09:00",
        R"("Zone":"Asia/Bangkok","Country":"TH","Alert":[5,60],"History":[)"
        R"(["2026-03-07","2026-03-08"],["2026-03-09","2026-03-09"],["2026-03-10","2026-03-10T15:00:00"]])");
    // The first entry was done a day late, so the run counts the two after it. The last was done
    // at 15:00 in Bangkok, 08:00 UTC, which is 09:00 in Berlin. Alerts are listed with the
    // earliest to ring first.
    EXPECT_EQ(pick(must(ask(1)), {"history", "alerts", "place"}),
              R"(Done 3 times  ·  2 on time in a row  ·  last today at 09:00|["1 hour before","5 minutes before"]|)"
              "🇹🇭 Thailand · Bangkok (UTC+07:00)");
}

TEST_F(ItemDetail, CountsWhatWasDoneBeforeTheLastFifty)
{
    // A daily series done for two years: the history lists the last fifty, the counts hold the times before them.
    std::string history;
    // Months of 28 days keep the dates valid: day 28 is 28 January, day 29 is 1 February and day
    // 50 is 22 February. With the earlier counts this makes 680 + 50 = 730 done and 40 + 50 = 90
    // on time.
    for (int day = 1; day <= 50; ++day)
        history += fmt::format(R"({}["2026-{:02}-{:02}T09:00:00","2026-{:02}-{:02}T09:30:00"])", day == 1 ? "" : ",",
                               1 + (day - 1) / 28, 1 + (day - 1) % 28, 1 + (day - 1) / 28, 1 + (day - 1) % 28);
    add("2026-03-11T09:00", R"("Repeat":"Daily","EarlierDone":680,"EarlierOnTime":40,"History":[)" + history + "]");
    EXPECT_EQ(pick(must(ask(1)), {"history"}), "Done 730 times  ·  90 on time in a row  ·  last Sun 22 Feb at 09:30");
}

TEST_F(ItemDetail, ItsNeighboursPassOverTheOtherTimesOfASeries)
{
    add("2025-12-24T09:00");
    add("2026-03-01T12:00", R"("Kind":"Event","Repeat":"Daily")");
    add("2026-03-20T09:00");
    add("2027-03-01T09:00");
    add("2028-06-01T09:00");

    EXPECT_EQ(neighbours(1), "[null,2]");
    // The daily series takes one place among the items, at its next time, 12:00 today, and not at
    // its start on 1 March.
    EXPECT_EQ(must(ask(1))["next"]["at"], "2026-03-10T12:00:00");
    EXPECT_EQ(neighbours(2), "[1,3]");
    // Asked at 25 March, the series looks for its neighbours from there: item 3 on the 20th is now
    // before it.
    EXPECT_EQ(neighbours(2, "2026-03-25T12:00:00"), "[3,4]");
    // Item 5 comes 15 months after item 4 and isn't offered as the next one.
    EXPECT_EQ(neighbours(4), "[3,null]");
    EXPECT_EQ(neighbours(2, "+200000-01-01T12:00:00"), "[null,null]");
}

TEST_F(ItemDetail, AnHourlySeriesHasItsNeighboursAtTheTimeThatItIsAt)
{
    add("2026-03-09T09:00");
    add("2026-03-01T00:05", R"("Kind":"Event","End":"2026-03-01T00:15:00","Repeat":"Hourly")");
    add("2026-03-20T09:00");

    EXPECT_EQ(neighbours(1), "[null,2]");
    // The run from 09:05 to 09:15 is over at 10:00, so the series stands at 10:05. That puts it
    // between items 1 and 3, though it began before both.
    EXPECT_EQ(must(ask(1))["next"]["at"], "2026-03-10T10:05:00");
    EXPECT_EQ(neighbours(2), "[1,3]");
    EXPECT_EQ(neighbours(3), "[2,null]");
}

} // namespace
} // namespace tavix::commands
