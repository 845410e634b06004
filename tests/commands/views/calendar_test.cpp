/*
 * Checks what the "calendar" command answers for a month, a week and a day. Each test adds items
 * to a rig whose clock starts at 10:30 on 10 March 2026 in Berlin, asks for a view, and compares a
 * few members joined as text by pick, which looks in the record first and then in its chip. Items
 * get their numbers in the order they are added, so the ids expected follow from the order of the
 * calls. Tests about daylight saving move the rig's clock by UTC instants, since a local time can
 * be skipped or come twice.
 */
#include "commands/views/answers.h"
#include "support/conventions.h"
#include "support/items.h"
#include "support/rig.h"

#include <gmock/gmock.h>

#include <array>
#include <map>
#include <set>

namespace tavix::commands {
namespace {

using namespace test;
using testing::ElementsAre;
using testing::HasSubstr;

class CalendarGrid : public testing::Test {
protected:
    CalendarGrid()
    {
        // The positions used below rest on Monday being first: the grid of March 2026 then begins
        // on 23 February, so days.at(15) is 10 March and days.at(20) is Sunday 15 March.
        must(m_rig.store().change_settings([](store::Settings& settings) {
            settings.first_day = Weekday::Monday;
            settings.week_numbers = true;
        }));
    }

    // Hands back the result unopened, so that a test can also read the error of a refused day.
    Result<json::Value> ask(const char* view, const char* day)
    {
        return m_rig.call("calendar", json::Object{{"view", view}, {"day", day}});
    }

    json::Value grid(const char* view, const char* day) { return must(ask(view, day)); }
    json::Value column(const char* day) { return grid("day", day)["days"].at(0); }

    /// Every chip of the month view of March 2026, each after its day of the month.
    std::vector<std::string> march_chips(std::initializer_list<std::string_view> keys)
    {
        // The grid has six rows, from 23 February to 5 April, and chips of the days outside March
        // are listed too. A "25" can therefore mean 25 February.
        std::vector<std::string> chips;
        const auto march = grid("month", "2026-03-01");
        for (const auto& day : *march["days"].as_array()) {
            for (const auto& chip : pick_each(day["chips"], keys))
                chips.push_back(fmt::format("{}: {}", pick(day, {"day"}), chip));
        }
        return chips;
    }

    void add(const char* due, std::string_view members = {}) { m_rig.add(item(due, members)); }

    void add_event(const char* start, const char* end, std::string_view members = R"("Title":"")")
    {
        // The end is parsed and written out again, so callers may leave out seconds or the time. A
        // comma follows it in any case, which is why the default for members is an empty title and
        // not an empty text: that would leave invalid JSON.
        add(start, fmt::format(R"("Kind":"Event","End":"{}",{})", iso_date_time(at(end)), members));
    }

    // Declared before the rig, so it is built first and outlives it. The titles and day names
    // expected below are English.
    Conventions m_conventions{Language::English};
    Rig m_rig{"2026-03-10T10:30:00", "Europe/Berlin"};
};

TEST_F(CalendarGrid, NamesItsPeriodAndItsNeighbours)
{
    // A step by a month keeps the day where it can and otherwise takes the month's last: from 31
    // March back to 28 February and on to 30 April. The last row asks for "Month" with a capital,
    // which isn't the month view and is answered as a day.
    const std::tuple<const char*, const char*, std::string_view> cases[] = {
        {"month", "2026-03-31", "March 2026|2026-02-28|2026-04-30|[9,10,11,12,13,14]"},
        {"week", "2026-03-04", "2 – 8 March 2026|2026-02-25|2026-03-11|[10]"},
        {"week", "2026-03-01", "23 Feb – 1 Mar 2026|2026-02-22|2026-03-08|[9]"},
        {"week", "2026-01-01", "29 Dec 2025 – 4 Jan 2026|2025-12-25|2026-01-08|[1]"},
        {"Month", "2027-01-03", "Sunday 3 January 2027|2027-01-02|2027-01-04|[53]"},
    };
    for (const auto& [view, day, expected] : cases)
        EXPECT_EQ(pick(grid(view, day), {"title", "prev", "next", "weeks"}), expected);

    // Today comes from the rig's clock and not from the day asked for: 10:30 gives hour 10 and
    // part 30/60 = 0.5.
    const auto march = grid("month", "2026-03-15");
    EXPECT_EQ(pick(march, {"today", "nowHour", "nowPart"}), "2026-03-10|10|0.5");
    EXPECT_EQ(march["names"].at(0), "Mon");
    EXPECT_EQ(pick(march["days"].at(0), {"date", "other", "today"}), "2026-02-23|true|false");
    EXPECT_EQ(pick(march["days"].at(15), {"date", "other", "today"}), "2026-03-10|false|true");
}

// The numbers expected are the ISO week of the Thursday in the row. With Sunday first, 3 January
// 2027 opens the row up to 9 January, whose Thursday is the 7th, in week 1; the day before closes
// a row whose Thursday is 31 December, in week 53.
TEST_F(CalendarGrid, ADayHasTheNumberOfTheWeekThatHoldsItWhateverTheFirstDay)
{
    // 2026 has 53 weeks; with the week begun on Sunday or Saturday, 3 January 2027 lies in the row of week 1.
    const std::tuple<Weekday, const char*, std::string_view> cases[] = {
        {Weekday::Monday, "2027-01-03", "[53]|[53]"},   {Weekday::Monday, "2027-01-04", "[1]|[1]"},
        {Weekday::Sunday, "2027-01-02", "[53]|[53]"},   {Weekday::Sunday, "2027-01-03", "[1]|[1]"},
        {Weekday::Saturday, "2027-01-01", "[53]|[53]"}, {Weekday::Saturday, "2027-01-02", "[1]|[1]"},
        {Weekday::Sunday, "2026-03-15", "[12]|[12]"},   {Weekday::Saturday, "2026-03-14", "[12]|[12]"},
    };
    for (const auto& [first_day, day, expected] : cases) {
        must(m_rig.store().change_settings([&](store::Settings& settings) { settings.first_day = first_day; }));
        // The same date is asked for as a day and as a week, so the two views can't number it
        // differently.
        EXPECT_EQ(fmt::format("{}|{}", pick(grid("day", day), {"weeks"}), pick(grid("week", day), {"weeks"})), expected)
            << day;
    }
}

TEST_F(CalendarGrid, AskedWithoutChipsIsItsFrameWithWhatEachDayHolds)
{
    add("2026-03-11T09:00");
    add_event("2026-03-11T09:00", "2026-03-11T09:10", R"("Repeat":"Hourly","Times":3)");
    add_event("2026-03-10", "2026-03-13", R"("AllDay":true)");
    add_event("2026-03-11T22:00", "2026-03-12T02:00");

    // What a month cell lists, each item once however often it occurs that day.
    std::map<std::string, json::Value> listed;
    const auto month = grid("month", "2026-03-01");
    for (const auto& day : *month["days"].as_array())
        listed[*day["date"].as_string()] = day["chips"].as_array()->size();
    // The 10th has only the all-day event. The 11th has all four items, with the series of three
    // times counted once. The 12th has the all-day event and the end of the night.
    EXPECT_THAT((std::array{listed["2026-03-10"], listed["2026-03-11"], listed["2026-03-12"]}), ElementsAre(1, 4, 2));

    for (const auto* view : {"month", "week", "day"}) {
        // The frame expected is made from the full answer: lists emptied, lanes set to 0, count
        // and the frame mark added. Any other member, such as the title or the neighbours, thus
        // has to be the same with and without chips.
        auto expected = grid(view, "2026-03-11");
        EXPECT_FALSE(expected.as_object()->contains("frame"));
        auto& object = *expected.as_object();
        object["spans"] = json::Array{};
        object["frame"] = true;
        for (auto& day : *object["days"].as_array()) {
            auto& members = *day.as_object();
            EXPECT_FALSE(members.contains("count"));
            for (const auto* items : {"chips", "hours", "allDay", "blocks", "shares"})
                members[items] = json::Array{};
            members["lanes"] = 0;
            // The count is the month's even for the week and day views, so the three times of the
            // hourly series add one here as well.
            members["count"] = listed[*members["date"].as_string()];
        }
        const auto frame =
            m_rig.call("calendar", json::Object{{"view", view}, {"day", "2026-03-11"}, {"chips", false}});
        EXPECT_EQ(must(frame), expected) << view;
    }
}

TEST_F(CalendarGrid, AnswersForAFarYearAndRefusesWhatIsNoDate)
{
    // The daily series has no end, so the last day of the year 9999 must still show it, with its
    // hours unchanged. The refused days are one that the month lacks, a word, and a year out of
    // range.
    add_event("2026-03-01T09:00", "2026-03-01T10:00", R"("Repeat":"Daily","Zone":"Europe/Berlin")");
    EXPECT_THAT(pick_each(column("9999-12-31")["blocks"], {"hours"}), ElementsAre("09:00 – 10:00"));
    for (const auto* day : {"2026-02-30", "soon", "+200000-01-01"})
        EXPECT_THAT(error_of(ask("month", day)), HasSubstr(" isn't a date: "));
}

TEST_F(CalendarGrid, AnEventInAnotherZoneFollowsBothDaylightSavingChanges)
{
    // New York changes its clocks on 8 March and 1 November, Berlin on 29 March and 25 October.
    add_event("2026-01-01T18:30", "2026-01-01T18:45", R"("Repeat":"Daily","Zone":"America/New_York")");
    // In winter 18:30 in New York is 23:30 UTC, 00:30 the next day in Berlin. From 8 March it is
    // 22:30 UTC, still 23:30 the same day, so that date holds two times. From 29 March Berlin is
    // at 00:30 again and that date holds none. Autumn goes the same way: two on 25 October, none
    // on 1 November. The member "at" stays in the event's own zone, "time" is Berlin's.
    const std::pair<const char*, std::vector<std::string>> days[] = {
        {"2026-03-08", {"2026-03-07T18:30:00|00:30", "2026-03-08T18:30:00|23:30"}},
        {"2026-03-28", {"2026-03-28T18:30:00|23:30"}},
        {"2026-03-29", {}},
        {"2026-03-30", {"2026-03-29T18:30:00|00:30"}},
        {"2026-10-25", {"2026-10-24T18:30:00|00:30", "2026-10-25T18:30:00|23:30"}},
        {"2026-11-01", {}},
        {"2026-11-02", {"2026-11-01T18:30:00|00:30"}},
    };
    for (const auto& [day, blocks] : days)
        EXPECT_EQ(pick_each(column(day)["blocks"], {"at", "time"}), blocks) << day;
}

TEST_F(CalendarGrid, OverlappingBlocksStandSideBySideAndLeaveRoomForReminders)
{
    add_event("2026-03-11T09:00", "2026-03-11T10:00");
    add_event("2026-03-11T09:30", "2026-03-11T11:00");
    add_event("2026-03-11T10:00", "2026-03-11T10:30");
    add_event("2026-03-11T11:00", "2026-03-11T11:00");
    add_event("2026-03-11T11:10", "2026-03-11T11:15");
    add_event("2026-03-11T14:00", "2026-03-11T15:00");
    add("2026-03-11T14:15");
    add("2026-03-11T12:00");

    const auto day = column("2026-03-11");
    // From and to are minutes since midnight: 09:30 is 570. The event at 10:00 takes lane 0 again,
    // as the first one ends just then. The one that starts and ends at 11:00 still holds its lane
    // at 11:10, so the next goes beside it. The event at 14:00 overlaps no other event but gets
    // two columns, because of the reminder at 14:15.
    EXPECT_THAT(pick_each(day["blocks"], {"from", "to", "lane", "cols"}),
                ElementsAre("540|600|0|2", "570|660|1|2", "600|630|0|2", "660|660|0|2", "670|675|1|2", "840|900|0|2"));
    EXPECT_THAT(pick_each(day["hours"].at(14), {"time"}), ElementsAre("14:15"));
    // The share is the part of an hour's width that events take: all of it at 11, none at 12 where
    // there is just a reminder, and half at 14 where both need room.
    EXPECT_THAT((std::array{day["shares"].at(11), day["shares"].at(12), day["shares"].at(14)}),
                ElementsAre(1.0, 0.0, 0.5));
}

// An event over midnight is cut into blocks in the week, 1320 to 1440 and 0 to 120. The one that
// lasts 24 hours goes to the all-day row instead. The one that ends at 00:00 on the 16th doesn't
// reach that day, so in the month it is an ordinary chip on the 15th.
TEST_F(CalendarGrid, ANightIsTwoBlocksInAWeekAndASpanInAMonth)
{
    add_event("2026-03-11T22:00", "2026-03-12T02:00");
    add_event("2026-03-13T12:00", "2026-03-14T12:00");
    add_event("2026-03-15T22:00", "2026-03-16T00:00");

    const auto week = grid("week", "2026-03-11");
    EXPECT_THAT(pick_each(week["days"].at(2)["blocks"], {"from", "to", "time"}), ElementsAre("1320|1440|22:00"));
    // The second part has no start time of its own to show, so "time" is empty while "hours" still
    // gives the whole event.
    EXPECT_THAT(pick_each(week["days"].at(3)["blocks"], {"from", "to", "time", "hours"}),
                ElementsAre("0|120||22:00 – 02:00"));
    EXPECT_THAT(pick_each(week["days"].at(5)["allDay"], {"id", "span"}), ElementsAre("2|true"));
    EXPECT_THAT(march_chips({"id", "span"}),
                ElementsAre("11: 1|true", "12: 1|true", "13: 2|true", "14: 2|true", "15: 3|false"));
}

TEST_F(CalendarGrid, ASpanGetsALaneInEachWeekRow)
{
    add("2026-03-15T08:00");
    add_event("2026-03-15T09:00", "2026-03-15T09:10", R"("Repeat":"Hourly","Times":3)");
    add_event("2026-03-15", "2026-03-15", R"("AllDay":true)");
    add_event("2026-03-14", "2026-03-17", R"("AllDay":true)");
    add_event("2026-03-13", "2026-03-15", R"("AllDay":true)");

    const auto march = grid("month", "2026-03-01");
    // Cell 18 is 13 March. Event 4 runs from the 14th to the 17th and is cut after Sunday, cell
    // 20: two days in lane 1 below event 5, then two days from cell 21. Lanes are given anew in
    // each row, so the second part moves up to lane 0. Before and after tell on which side the
    // event goes on. Event 3 lasts a single day and gets no span.
    EXPECT_THAT(pick_each(march["spans"], {"id", "day", "days", "lane", "before", "after"}),
                ElementsAre("5|18|3|0|false|false", "4|19|2|1|false|true", "4|21|2|0|true|false"));
    // Spans come first in the order of their lanes, then the all-day event, then the rest by time.
    EXPECT_THAT(pick_each(march["days"].at(20)["chips"], {"id"}), ElementsAre("5", "4", "3", "1", "2"));
    EXPECT_EQ(march["days"].at(20)["lanes"], 2);
}

// Thirteen hourly series make 13 × 24 = 312 times a day, so 300 are shown and 12 counted. The 23
// hours before 23:00 take 299 places, which leaves one for 23:00, the last block.
TEST_F(CalendarGrid, ADayShowsAtMostThreeHundredOfItsTimesAndCountsTheRest)
{
    // A calendar file of a few kilobytes can hold hundreds of series that repeat every hour, or of events that last
    // for years, which would all be on every day.
    for (int series = 0; series < 13; ++series)
        add_event("2026-03-01T00:00", "2026-03-01T00:10", R"("Repeat":"Hourly")");
    const auto day = column("2026-03-11");
    EXPECT_EQ(day["blocks"].as_array()->size(), 300);
    EXPECT_EQ(day["blocks"].as_array()->back()["from"], 23 * 60);
    EXPECT_EQ(day["more"], 12);
    const auto week = grid("week", "2026-03-11");
    EXPECT_EQ(pick_each(week["days"], {"more"}), std::vector<std::string>(7, "12"));

    const auto march = [&] { return grid("month", "2026-03-01"); };
    // A month lists a series once a day, so there are 13 chips and nothing is left over.
    EXPECT_FALSE(march()["days"].at(10).as_object()->contains("more"));
    for (int event = 0; event < 301; ++event)
        add_event("2026-02-01", "2026-04-30", R"("AllDay":true)");
    const auto month = march();
    // Now 301 + 13 = 314 items fall on the day, 14 over the limit. The all-day events cover the
    // whole grid, so each of the 300 shown has a span in each of the six rows. The week counts
    // times instead: 301 + 312 - 300 = 313.
    EXPECT_EQ(pick(month["days"].at(10), {"lanes", "more"}), "300|14");
    EXPECT_EQ(month["days"].at(10)["chips"].as_array()->size(), 300);
    EXPECT_EQ(month["spans"].as_array()->size(), 300 * 6);
    EXPECT_EQ(pick(grid("week", "2026-03-11")["days"].at(0), {"lanes", "more"}), "300|313");
}

TEST_F(CalendarGrid, AMonthListsAnHourlySeriesOnTheDaysThatShowIt)
{
    // On another clock, across both clocks' changes, with times that run into the next day, a window of hours,
    // a skipped day and a count that ends in the month.
    const std::string_view series[] = {
        R"("Repeat":"Hourly","Zone":"America/New_York")",
        R"("Repeat":"Hourly","Interval":5,"Zone":"America/New_York")",
        R"("Repeat":"Hourly","Interval":7,"Zone":"Asia/Kolkata","Hours":{"From":"09:00:00","To":"17:00:00"})",
        R"("Repeat":"Hourly","Interval":3,"Times":150,"Skip":["2026-03-12"])",
    };
    for (const auto members : series) {
        // Each rule is tried with an event of ten minutes and one of five and a half hours. The
        // long one can begin on one day and end on the next, and has to be listed on both.
        add_event("2026-02-27T22:50", "2026-02-27T23:00", members);
        add_event("2026-02-27T20:30", "2026-02-28T02:00", members);
    }
    const auto ids = [](const json::Value& list) {
        const auto each = pick_each(list, {"id"});
        return std::set<std::string>(each.begin(), each.end());
    };
    const auto month = grid("month", "2026-03-01");
    for (const auto& day : *month["days"].as_array()) {
        const auto date = *day["date"].as_string();
        // Called through this, since the variable being declared already hides the method of the
        // same name in its own initializer.
        const auto column = this->column(date.c_str());
        auto shown = ids(column["blocks"]);
        shown.merge(ids(column["allDay"]));
        // The day view works as the yardstick: the month has to list the same series as that day's
        // blocks and all-day row. The sets drop repeats, so the next check compares sizes to catch
        // a series listed twice.
        EXPECT_EQ(ids(day["chips"]), shown) << date;
        EXPECT_EQ(ids(day["chips"]).size(), day["chips"].as_array()->size()) << date;
    }
}

TEST_F(CalendarGrid, AnOverdueSeriesShowsTheTimesThatWereMissed)
{
    // The overdue time of 8 March stays the current one, and those of the 9th and 10th count as
    // past. The next is on the 11th at 09:00, 22.5 hours or 1350 minutes after 10:30, and the
    // series isn't shown beyond it.
    add("2026-03-08T09:00", R"("Status":"Overdue","Repeat":"Daily","NextOnly":true)");
    EXPECT_THAT(march_chips({"current", "past", "next", "ahead"}),
                ElementsAre("8: true|false|false|null", "9: false|true|false|null", "10: false|true|false|null",
                            "11: false|false|true|1350"));
}

TEST_F(CalendarGrid, AReminderAtATimeThatTheClockSkipsIsDueAsItRings)
{
    // New York's clocks go from 02:00 to 03:00 on 8 March 2026: 02:30 rings at 03:30 there, 07:30 UTC.
    add("2026-03-08T02:30", R"("Zone":"America/New_York")");
    m_rig.clock().set(zones::utc_instant(at("2026-03-08T07:15")));
    EXPECT_THAT(march_chips({"unanswered", "ahead"}), ElementsAre("8: false|15"));
    // At the very minute it is due the reminder counts as unanswered, and "ahead" is null and not
    // 0.
    m_rig.clock().set(zones::utc_instant(at("2026-03-08T07:30")));
    EXPECT_THAT(march_chips({"unanswered", "ahead"}), ElementsAre("8: true|null"));
}

TEST_F(CalendarGrid, AnEventAtATimeThatTheClockSkipsRunsFromWhenItsAlertRings)
{
    // New York's 02:30 and 02:45 on 8 March 2026 are 07:30 and 07:45 UTC.
    add_event("2026-03-08T02:30", "2026-03-08T02:45", R"("Zone":"America/New_York")");
    // The start belongs to the event and the end doesn't: at 07:45 it is past and no longer on. At
    // 07:10 there are 20 minutes until 07:30.
    const std::pair<const char*, const char*> cases[] = {
        {"2026-03-08T07:10", "8: false|false|20"},
        {"2026-03-08T07:40", "8: false|true|null"},
        {"2026-03-08T07:45", "8: true|false|null"},
    };
    for (const auto& [utc, chips] : cases) {
        m_rig.clock().set(zones::utc_instant(at(utc)));
        EXPECT_THAT(march_chips({"past", "onNow", "ahead"}), ElementsAre(chips)) << utc;
    }
}

TEST_F(CalendarGrid, AnEventIsOnNowAsItRunsInAnHourThatThePcsClockRepeats)
{
    // Moments as zoneinfo reads them. New York's clocks go back from 02:00 to 01:00 on 1 November 2026. The event
    // from the first 01:30 (05:30 UTC) to 02:30 (07:30 UTC) runs at the second 01:10 (06:10 UTC); the one that ended
    // at the first 01:15 (05:15 UTC) is past. Kolkata's 11:00 to 12:00 is 05:30 to 06:30 UTC, the first 01:30 to the
    // second.
    Rig rig("2026-11-01T00:00:00", "America/New_York");
    const auto event = [&](const char* title, const char* start, const char* end, std::string_view zone = {}) {
        // The zone brings its own leading comma, so leaving it out keeps the JSON valid. The end
        // goes in as it stands, which is why the calls write it with seconds.
        rig.add(item(start, fmt::format(R"("Title":"{}","Kind":"Event","End":"{}"{})", title, end, zone)));
    };
    event("running", "2026-11-01T01:30", "2026-11-01T02:30:00");
    event("ended", "2026-11-01T00:30", "2026-11-01T01:15:00");
    event("in Kolkata", "2026-11-01T11:00", "2026-11-01T12:00:00", R"(,"Zone":"Asia/Kolkata")");
    const struct {
        const char* utc;
        std::vector<std::string> chips;
    } cases[] = {
        {"2026-11-01T06:10", {"ended|true|false", "running|false|true", "in Kolkata|false|true"}},
        {"2026-11-01T05:10", {"ended|false|true", "running|false|false", "in Kolkata|false|false"}},
    };
    // The second case is the first 01:10, an hour before the other and with the same reading on
    // the clock. There only the event from 00:30 is on, and the other two start 20 minutes later.
    for (const auto& [utc, expected] : cases) {
        rig.clock().set(zones::utc_instant(at(utc)));
        const auto month = must(rig.call("calendar", json::Object{{"view", "month"}, {"day", "2026-11-01"}}));
        std::vector<std::string> chips;
        for (const auto& day : *month["days"].as_array())
            std::ranges::copy(pick_each(day["chips"], {"title", "past", "onNow"}), std::back_inserter(chips));
        EXPECT_THAT(chips, testing::UnorderedElementsAreArray(expected)) << utc;
    }
}

TEST_F(CalendarGrid, AnEventAtATimeThatTheClockSkipsIsUnansweredWhileItsAlertIsUp)
{
    // New York's 02:30 to 02:45 on 8 March 2026 runs from 07:30 to 07:45 UTC; its alert rang at the start.
    add_event("2026-03-08T02:30", "2026-03-08T02:45",
              R"("Zone":"America/New_York","Alert":0,"Status":"Due","Fired":"2026-03-08T02:30:00")");
    m_rig.clock().set(zones::utc_instant(at("2026-03-08T07:35")));
    EXPECT_THAT(march_chips({"onNow", "unanswered"}), ElementsAre("8: true|true"));
}

TEST_F(CalendarGrid, ASeriesShownToItsNextTimeKeepsToTheOneRunningInTheHourTheClockSkips)
{
    // New York's 02:30 to 02:45 on 8 March 2026 runs from 07:30 to 07:45 UTC, so at 07:35 it is the one on.
    add_event("2026-03-07T02:30", "2026-03-07T02:45", R"("Zone":"America/New_York","Repeat":"Daily","NextOnly":true)");
    // New York's clock reads 03:35 at this moment, later than the 02:45 at which the event ends.
    // Comparing the readings would call it past and go on to 9 March; comparing the instants keeps
    // it on.
    m_rig.clock().set(zones::utc_instant(at("2026-03-08T07:35")));
    EXPECT_THAT(march_chips({"onNow"}), ElementsAre("7: false", "8: true"));
}

TEST_F(CalendarGrid, ASeriesShownToItsNextTimeGoesOnToItWhereTheClockShowsItsTimesTwice)
{
    // At 06:10 UTC, New York's second 01:10 on 1 November 2026, the time that ended at the first 01:15 (05:15 UTC) is
    // past and the next is tomorrow's.
    Rig rig("2026-11-01T00:00:00", "America/New_York");
    rig.add(item("2026-10-31T00:30", R"("Kind":"Event","End":"2026-10-31T01:15:00","Repeat":"Daily","NextOnly":true)"));
    // The clock reads 01:10 here, before the end at 01:15, though that end was 55 minutes ago.
    // Only the instants tell that it is past and that 2 November is next.
    rig.clock().set(zones::utc_instant(at("2026-11-01T06:10")));
    const auto month = must(rig.call("calendar", json::Object{{"view", "month"}, {"day", "2026-11-01"}}));
    std::vector<std::string> chips;
    for (const auto& day : *month["days"].as_array()) {
        for (const auto& chip : pick_each(day["chips"], {"past", "onNow"}))
            chips.push_back(fmt::format("{}: {}", pick(day, {"day"}), chip));
    }
    EXPECT_THAT(chips, ElementsAre("1: true|false", "2: false|false"));
}

TEST_F(CalendarGrid, MissedTimesStopAtTheCount)
{
    // With a count of one, the overdue reminder has no further times to have missed on the days up
    // to the 10th. The series that is done shows just the day it stands at.
    add("2026-03-03T09:00", R"("Status":"Overdue","Repeat":"Daily","Times":1)");
    add("2026-03-04T09:00", R"("Status":"Done","Repeat":"Daily")");
    EXPECT_THAT(march_chips({"id"}), ElementsAre("3: 1", "4: 2"));
}

TEST_F(CalendarGrid, AnEventShownNextOnlyKeepsItsPast)
{
    add_event("2026-02-25T09:00", "2026-02-25T10:00", R"("Repeat":"Weekly","NextOnly":true,"Skip":["2026-03-04"])");
    // The 25 is 25 February, in the grid's first row. The 4th is skipped, the 11th is the next
    // time, and the 18th and 25th of March are left out.
    EXPECT_THAT(march_chips({"past"}), ElementsAre("25: true", "11: false"));
}

TEST_F(CalendarGrid, ATipTellsWhatTheChipHasNoRoomFor)
{
    // The label has to be in the settings for the reminder's "Label":1 to find its name and
    // colour.
    must(m_rig.store().change_settings([](store::Settings& settings) {
        settings.labels = {{.id = core::LabelId(1), .name = "Work", .color = "pink"}};
    }));
    add("2026-03-10T09:00", R"("Title":"Tea","Status":"Snoozed","SnoozeUntil":"2026-03-10T11:00:00","Label":1)");
    add_event(
        "2026-03-10T16:00", "2026-03-10T17:00",
        R"("Title":"Call","Zone":"Asia/Bangkok","Country":"TH","Repeat":"Yearly","Location":"Home","Description":"Hi")");
    // 16:00 in Bangkok is 09:00 UTC and 10:00 in Berlin, so at 10:30 the call is on. That also
    // places it after the reminder of 09:00.
    EXPECT_THAT(march_chips({"tip", "tint", "onNow"}),
                ElementsAre("10: Tea\nTue 10 Mar 2026   09:00  ·  Snoozed until 11:00\nLabel: Work|true|false",
                            "10: Call\nTue 10 Mar 2026   16:00 – 17:00   🇹🇭 Bangkok · 10:00 here\n"
                            "Every year on 10 March\nHome\n\nHi|false|true"));
    // A screen reader is told of the series too, which the tip shows only to the pointer.
    EXPECT_THAT(march_chips({"repeatSentence"}), ElementsAre("10: ", "10: Every year on 10 March"));
    // And of the label, which the chip shows by its colour.
    EXPECT_THAT(march_chips({"label"}), ElementsAre("10: Work", "10: "));
    // And of what the tip says of a reminder's zone and an event's place, which the chip doesn't show.
    EXPECT_THAT(march_chips({"when", "location"}),
                ElementsAre("10: Tue 10 Mar 2026   09:00|",
                            "10: Tue 10 Mar 2026   16:00 – 17:00   🇹🇭 Bangkok · 10:00 here|Home"));
    add("2026-03-09T09:00", R"("Title":"Pay","Zone":"Asia/Bangkok","Country":"TH")");
    EXPECT_EQ(march_chips({"when"}).front(), "9: Mon 9 Mar 2026   09:00   🇹🇭 Bangkok · 03:00 here");
    add("2026-03-11T09:00", R"("Title":"Read","Description":")" + std::string(5000, 'x') + R"(")");
    // A description is cut at 1000 letters and ends in an ellipsis. The reminder is on the latest
    // day so far, so its chip is the last one.
    EXPECT_EQ(march_chips({"tip"}).back(), "11: Read\nWed 11 Mar 2026   09:00\n\n" + std::string(1000, 'x') + "…");
    // Nor is an emoji cut from its skin tone.
    add("2026-03-12T09:00", R"("Title":"Nod","Description":")" + std::string(999, 'x') + R"(👍🏽 yes")");
    // After 999 letters the limit falls between the hand and its skin tone. Both are dropped, so
    // the text stops one short of 1000.
    EXPECT_EQ(march_chips({"tip"}).back(), "12: Nod\nThu 12 Mar 2026   09:00\n\n" + std::string(999, 'x') + "…");
}

} // namespace
} // namespace tavix::commands
