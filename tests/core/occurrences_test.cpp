/*
 * Checks how a rule unfolds into occurrences. One table of rules is put through listing, walking,
 * searching, counting and completing, which must all agree on the same starts. Single tests then
 * cover the edges: rules that match no day, skipped dates, end dates, counts, and events that are
 * still running. The first day of the week is a setting outside the items that changes the result
 * of some rules, so the fixture sets it before each case and sets it again afterwards.
 */
#include "base/text.h"
#include "core/completing.h"
#include "core/day_rules.h"
#include "core/occurrences.h"
#include "support/items.h"

#include <gtest/gtest.h>

namespace tavix::core {
namespace {

using namespace test;

// Reads dates or times separated by spaces, in the order given.
std::vector<DateTime> times(std::string_view texts)
{
    std::vector<DateTime> read;
    for (const auto word : text::words(texts))
        read.push_back(at(std::string(word)));
    return read;
}

struct Series {
    // Members of the item's JSON, without the surrounding braces.
    std::string_view rule;
    std::string_view starts; ///< The first is `Due`.
    // Matters to rules that skip weeks, since it decides which days belong to one week.
    Weekday first_day = Weekday::Monday;
};

// GoogleTest prints a failing case with this, so the first start serves to identify it.
std::ostream& operator<<(std::ostream& out, const Series& each)
{
    return out << "from " << each.starts.substr(0, each.starts.find(' '));
}

// A due time counts as the first start even if the rule would not choose it, like Wednesday 5
// March with Tuesday and Friday. Every second week from Monday 3 March, Sunday the 9th is in the
// same week if weeks begin on Monday; if they begin on Sunday, the next week chosen begins on the
// 16th. Hourly steps within set hours count from the opening hour: 09:00, 13:00, 17:00. Without
// set hours they run on through the days left out, so 15 steps of 11 hours lead from 3 March at
// 10:00 to 10 March at 07:00.
const Series series[] = {
    {R"("Repeat":"Daily","Interval":2)", "2025-03-01T10:00 2025-03-03T10:00 2025-03-05T10:00"},
    {R"("Repeat":"Weekdays")", "2025-03-01T09:00 2025-03-03T09:00 2025-03-04T09:00"},
    {R"("Repeat":"Weekly","Interval":2,"Days":["Tuesday","Friday"])", "2025-03-05 2025-03-07 2025-03-18 2025-03-21"},
    {R"("Repeat":"Weekly","Interval":2,"Days":["Sunday","Monday"])", "2025-03-03 2025-03-09 2025-03-17"},
    {R"("Repeat":"Weekly","Interval":2,"Days":["Sunday","Monday"])", "2025-03-03 2025-03-16 2025-03-17",
     Weekday::Sunday},
    {R"("Repeat":"Hourly","Interval":4,"Hours":["09:00:00","17:00:00"],"Days":["Friday","Monday"])",
     "2025-03-07T10:30 2025-03-07T13:00 2025-03-07T17:00 2025-03-10T09:00"},
    {R"("Repeat":"Hourly","Interval":11,"Days":["Monday"])", "2025-03-03T10:00 2025-03-03T21:00 2025-03-10T07:00"},
    {R"("Repeat":"Monthly","MonthDay":31)", "2025-01-31 2025-02-28 2025-03-31 2025-04-30"},
    {R"("Repeat":"Monthly","Nth":[5,"Monday"])", "2024-12-30 2025-03-31 2025-06-30"},
    {R"("Repeat":"Monthly","Nth":[-1,"WorkDay"])", "2025-04-30 2025-05-30 2025-06-30"},
    {R"("Repeat":"Monthly","Nth":[3,"WorkDay"])", "2025-03-05 2025-04-03 2025-05-05"},
    {R"("Repeat":"Monthly","MonthDay":1,"Weekend":"Before")", "2025-01-31 2025-02-28 2025-04-01"},
    {R"("Repeat":"Yearly","MonthDay":29)", "2024-02-29 2025-02-28 2026-02-28 2027-02-28 2028-02-29"},
    {R"("Repeat":"Yearly","Nth":[-1,"Friday",0,11],"Also":[[5,"Day",0,3]])", "2025-11-28 2026-03-05 2026-11-27"},
    {R"("Repeat":"Yearly","Nth":[5,"Monday",0,2])", "2016-02-29 2044-02-29 2072-02-29 2112-02-29"},
    // January's Monday lies after February's 1st.
    {R"("Repeat":"Monthly","Nth":[1,"Day"],"Also":[[-1,"Friday",3]])",
     "2025-01-01 2025-02-01 2025-02-03 2025-03-01 2025-03-03 2025-03-31"},
    // 28 February stands for 1 March, so the series stays on the odd months.
    {R"("Repeat":"Monthly","Interval":2,"Nth":[15,"Day"],"Also":[[1,"Day"]],"Weekend":"Before")",
     "2025-01-15 2025-02-28 2025-03-14 2025-05-01 2025-05-15"},
};

class Repeats : public testing::TestWithParam<Series> {
protected:
    Repeats() { set_first_day_of_week(GetParam().first_day); }
    // The setting outlives the fixture, so without this the last case's value would reach later
    // tests.
    ~Repeats() override { set_first_day_of_week(Weekday::Sunday); }

    // Must stay declared before `m_item`, whose initialiser reads its first element.
    std::vector<DateTime> m_starts = times(GetParam().starts);
    Item m_item = item(iso_date_time(m_starts.front()), GetParam().rule);
};

TEST_P(Repeats, WalkListCountAndCompleteAlike)
{
    // The upper limit is exclusive, so one second is added to take in the last start.
    EXPECT_EQ(starts_between(m_item, m_item.due, m_starts.back() + 1, m_item.due), m_starts);

    Occurrences walk(m_item, m_item.due);
    auto completed = m_item;
    for (std::int64_t index = 0; const auto start : m_starts) {
        EXPECT_EQ(walk.next(), start);
        // The search looks for starts after the given time, hence one second less. A reminder has
        // no length, so its span begins and ends at the same time.
        EXPECT_EQ(next_occurrence(m_item, start - 1), (Span{start, start}));
        EXPECT_EQ(count_before(m_item, start), index++);
        EXPECT_EQ(completed.due, start);
        // Completed at its own start, the item must move to the next one in the list, which the
        // next turn of the loop checks.
        complete_occurrence(completed, start, zones::Zone::utc(), std::nullopt);
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, Repeats, testing::ValuesIn(series));

TEST(Occurrences, ARuleWithoutAnyDayHasNoNextOccurrence)
{
    // February has a fifth Monday only when the 29th is one, and every fourth year from 2025 is an
    // odd year, so no leap year is ever reached.
    auto fifth_monday = item("2025-02-03", R"("Repeat":"Yearly","Interval":4,"Nth":[5,"Monday",0,2])");
    auto no_weekdays = item("2025-02-03", R"("Repeat":"Weekly")");
    auto no_hours = item("2025-02-03", R"("Repeat":"Hourly")");
    // An empty list of days is dropped when read from JSON, so it has to be set on the item
    // itself.
    no_weekdays.days.emplace();
    no_hours.days.emplace();
    for (auto* each : {&fifth_monday, &no_weekdays, &no_hours}) {
        EXPECT_FALSE(next_occurrence(*each, each->due));
        // With nothing to move on to, completing has to end the item instead of searching on.
        complete_occurrence(*each, each->due, zones::Zone::utc(), std::nullopt);
        EXPECT_EQ(each->status, Status::Done);
    }
    // With no day to find, the day asked about comes back.
    EXPECT_EQ(first_rule_day(no_weekdays, on("2025-03-01")), on("2025-03-01"));
}

TEST(Occurrences, ASkippedDateUsesUpTheCount)
{
    const auto counted = item("2025-03-01", R"("Repeat":"Daily","Times":3,"Skip":["2025-03-02"])");
    Occurrences walk(counted, counted.due);
    EXPECT_EQ(walk.next(), at("2025-03-01"));
    EXPECT_EQ(walk.next(), at("2025-03-03"));
    EXPECT_FALSE(walk.next());
    // Three are counted although the walk gives two: the skipped 2 March takes its place in the
    // count.
    EXPECT_EQ(count_before(counted, at("2026-01-01")), 3);
}

TEST(Occurrences, TheEndDateIsTheLastDay)
{
    const auto ending = item("2025-03-01T23:00", R"("Repeat":"Daily","EndDate":"2025-03-03")");
    EXPECT_FALSE(is_last_occurrence(ending, at("2025-03-02T23:00")));
    EXPECT_TRUE(is_last_occurrence(ending, at("2025-03-03T23:00")));
    // The end date counts as a whole day, so 23:00 on it still belongs to the series.
    EXPECT_EQ(starts_between(ending, at("2025-03-03"), at("2025-04-01"), ending.due), times("2025-03-03T23:00"));
}

TEST(Occurrences, ACountIsSpentFromNowOn)
{
    const auto overdue = item("2025-03-01", R"("Repeat":"Daily","Times":3)");
    // Missed days before 10 March use up none of the three, so the 12th is still within the count
    // and the 13th is not.
    EXPECT_EQ(starts_between(overdue, at("2025-03-12"), at("2025-04-01"), at("2025-03-10")), times("2025-03-12"));
}

TEST(Occurrences, GoOnAfterAVeryLongRunOfSkippedDates)
{
    // Long enough that a search which gave up after a modest number of steps, or called itself
    // once for each skipped date, would fail.
    constexpr int skipped_days = 100'000;
    auto daily = item("2025-03-01", R"("Repeat":"Daily")");
    // The dates go in from last to first, so the search must not depend on their being in order.
    // The due date itself is among them.
    for (int day = skipped_days - 1; day >= 0; --day) {
        daily.skip.push_back(Date(daily.due) + day);
    }
    const DateTime first_left = Date(daily.due) + skipped_days;
    EXPECT_EQ(next_unskipped(daily, daily.due), first_left);
    EXPECT_EQ(Occurrences(daily, daily.due).next(), first_left);
}

TEST(Occurrences, ARunningEventIsItsOwnNextOccurrence)
{
    const auto timed = item("2025-03-01T10:00", R"("Kind":"Event","End":"2025-03-01T11:00:00","Repeat":"Daily")");
    // A minute before its end the event still names its own start; at the end itself the next
    // day's takes over.
    EXPECT_EQ(occurrence_start(timed, at("2025-03-05T10:59")), at("2025-03-05T10:00"));
    EXPECT_EQ(occurrence_start(timed, at("2025-03-05T11:00")), at("2025-03-06T10:00"));

    const auto all_day = item("2025-03-01", R"("Kind":"Event","AllDay":true,"End":"2025-03-02","Repeat":"Weekly")");
    // The stored end date, 2 March, is the last day included, so the span reaches to the midnight
    // after it. For the occurrence of 8 and 9 March that is 10 March.
    EXPECT_EQ(next_occurrence(all_day, at("2025-03-09T23:59")), (Span{at("2025-03-08"), at("2025-03-10")}));
}

TEST(DayRules, ASeriesBeginsOnItsFirstRuleDay)
{
    // The item is due in 1970, so the result has to come from the date asked about, Saturday 1
    // March 2025.
    const auto first = [](std::string_view rule) { return first_rule_day(item("1970-01-01", rule), on("2025-03-01")); };
    EXPECT_EQ(first(R"("Repeat":"Weekdays")"), on("2025-03-03"));
    // The first day found may lie before the one asked about: the 1st is a Saturday and moves back
    // to Friday.
    EXPECT_EQ(first(R"("Repeat":"Monthly","Weekend":"Before")"), on("2025-02-28"));
    // Three days after February's last Friday, the 28th, is 3 March, so the month before has to be
    // searched too.
    EXPECT_EQ(first(R"("Repeat":"Monthly","Nth":[-1,"Friday",3])"), on("2025-03-03"));
    EXPECT_EQ(first(R"("Repeat":"Yearly","Nth":[5,"Monday",0,2])"), on("2044-02-29"));
}

TEST(DayRules, AddingMonthsStaysInTheTargetMonth)
{
    EXPECT_EQ(add_months(on("2024-01-31"), 1), on("2024-02-29"));
    // Thirteen months back from March 2025 is February 2024, so the year is crossed and the day
    // cut to the 29th.
    EXPECT_EQ(add_months(on("2025-03-31"), -13), on("2024-02-29"));
    // 2100 is divisible by 100 but not by 400, so it is no leap year.
    EXPECT_EQ(add_months(on("2100-01-31"), 1), on("2100-02-28"));
}

} // namespace
} // namespace tavix::core
