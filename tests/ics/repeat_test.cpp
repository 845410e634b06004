#include "calendar_texts.h"
#include "core/day_rules.h"
#include "libical.h"

namespace tavix::test {
namespace {

struct Case {
    std::string_view start;
    std::string_view rule;
    std::string_view expected;
};

/// A zone of the calendar's own a minute ahead of UTC, which no zone of the database keeps: its times
/// go on the PC's clock, where a start may move to another date.
constexpr std::string_view offbeat_zone =
    "BEGIN:VTIMEZONE|TZID:Offbeat|BEGIN:STANDARD|DTSTART:19700101T000000|TZOFFSETTO:+0001|END:STANDARD|END:VTIMEZONE|";

ics::ParsedCalendar read_rule(std::string_view start, std::string_view rule, std::string_view pc_zone = "UTC")
{
    const auto dtstart = start.starts_with(';') ? fmt::format("DTSTART{}", start) : fmt::format("DTSTART:{}", start);
    return read_lines(fmt::format("{}{}", offbeat_zone, vevent(fmt::format("{}|RRULE:{}", dtstart, rule))), pc_zone);
}

void expect_repeats(std::initializer_list<Case> cases, std::string_view pc_zone = "UTC")
{
    for (const auto& [start, rule, expected] : cases) {
        const auto calendar = read_rule(start, rule, pc_zone);
        EXPECT_EQ(stored(calendar,
                         {"Repeat", "Interval", "Days", "MonthDay", "Nth", "Also", "Times", "EndDate", "WeekStart"}),
                  expected)
            << rule;
        EXPECT_EQ(calendar.simplified_count, expected == "Repeat:None" ? 1U : 0U) << rule;
    }
}

TEST(Repeat, BecomesTheItemsOwnFields)
{
    expect_repeats({
        {"20240115", " freq = DAILY;junk;INTERVAL=9999;COUNT=0;UNTIL=never", "Repeat:Daily Interval:9999"},
        {"20240115", "FREQ=DAILY;BYDAY=FR,MO,TU,WE,TH;COUNT=5", "Repeat:Weekdays Times:5"},
        {"20240113", "FREQ=DAILY;BYDAY=SA, SU,SA", "Repeat:Weekly Days:[Saturday,Sunday]"},
        {"20240115", "FREQ=WEEKLY;INTERVAL=99;WKST=MO", "Repeat:Weekly Interval:99"},
        {"20240128", "FREQ=MONTHLY", "Repeat:Monthly MonthDay:28"},
        {"20240115", "FREQ=MONTHLY;BYMONTHDAY=1,15", "Repeat:Monthly MonthDay:15 Also:[{Day:Day,N:1,Offset:0}]"},
        {"20240115", "FREQ=MONTHLY;BYDAY=+1MO,3MO",
         "Repeat:Monthly Nth:{Day:Monday,N:3,Offset:0} Also:[{Day:Monday,N:1,Offset:0}]"},
        {"20240214", "FREQ=YEARLY", "Repeat:Yearly MonthDay:14"},
        {"20240115", "freq=weekly;byday=mo,we;until=20240131t090000z",
         "Repeat:Weekly Days:[Monday,Wednesday] EndDate:2024-01-31"},
        {"20240115", "FREQ=YEARLY;BYMONTH=7", "Repeat:Yearly Nth:{Day:Day,Month:7,N:15,Offset:0}"},
        {"20240715", "FREQ=YEARLY;BYMONTH=1,7",
         "Repeat:Yearly Nth:{Day:Day,Month:7,N:15,Offset:0} Also:[{Day:Day,Month:1,N:15,Offset:0}]"},
        // Without BYMONTH, a yearly rule counts its weekdays through the year and takes its days of
        // the month in the start's month.
        {"20240108", "FREQ=YEARLY;BYDAY=2MO", "Repeat:Yearly Nth:{Day:Monday,Month:1,N:2,Offset:0}"},
        {"20241229", "FREQ=YEARLY;BYDAY=-1SU", "Repeat:Yearly Nth:{Day:Sunday,Month:12,N:-1,Offset:0}"},
        {"20240105", "FREQ=YEARLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=5",
         "Repeat:Yearly Nth:{Day:WorkDay,Month:1,N:5,Offset:0}"},
        {"20240115", "FREQ=YEARLY;BYMONTHDAY=15", "Repeat:Yearly MonthDay:15"},
        {"20240115", "FREQ=WEEKLY;COUNT=3|RRULE:freq=weekly;count=3 ", "Repeat:Weekly Times:3"},
    });
}

TEST(Repeat, IsNeverApproximated)
{
    for (const auto* rule : {
             "FREQ=MINUTELY",
             "INTERVAL=2",
             "FREQ=DAILY;INTERVAL=0",
             "FREQ=DAILY;INTERVAL=x",
             "FREQ=DAILY;INTERVAL=10000",
             "FREQ=HOURLY;INTERVAL=24",
             "FREQ=WEEKLY;INTERVAL=100",
             "FREQ=HOURLY;BYDAY=MO",
             "FREQ=DAILY;INTERVAL=2;BYDAY=MO",
             "FREQ=WEEKLY;BYDAY=",
             "FREQ=WEEKLY;BYDAY=+MO",
             "FREQ=WEEKLY;BYDAY=1MO",
             "FREQ=WEEKLY;BYSETPOS=1",
             "FREQ=MONTHLY;INTERVAL=2;BYMONTH=1",
             "FREQ=MONTHLY;BYDAY=MO",
             "FREQ=MONTHLY;BYDAY=-2SU",
             "FREQ=MONTHLY;BYMONTHDAY=-3",
             "FREQ=MONTHLY;BYMONTHDAY=1, 15",
             "FREQ=MONTHLY;BYMONTHDAY=13;BYDAY=FR",
             "FREQ=MONTHLY;BYSETPOS=1",
             "FREQ=MONTHLY;BYDAY=MO,TU;BYSETPOS=1",
             "FREQ=MONTHLY;BYDAY=MO;BYSETPOS=1,2",
             "FREQ=YEARLY;BYMONTH=13",
             "FREQ=YEARLY;BYMONTH=-1",
             // Numbered weekdays of the whole year that fall in other months in some years.
             "FREQ=YEARLY;BYDAY=5MO",
             "FREQ=YEARLY;BYDAY=MO",
             // Several rules, whose starts together no item holds.
             "FREQ=MONTHLY;BYDAY=3MO|RRULE:FREQ=MONTHLY;BYDAY=1WE",
         })
        expect_repeats({{"20240115", rule, "Repeat:None"}});
    // A series of dates ignores the hours that its rule picks.
    expect_repeats({{"20240115T090000", "FREQ=WEEKLY;BYHOUR=9", "Repeat:None"}});
}

TEST(Repeat, NeverFallsOnADayThatTheRuleLacks)
{
    expect_repeats({
        {"20240229", "FREQ=MONTHLY", "Repeat:None"},
        {"20240129", "FREQ=MONTHLY;BYMONTH=2;BYMONTHDAY=29", "Repeat:None"},
        {"20240131", "FREQ=MONTHLY;INTERVAL=5", "Repeat:None"},
        {"20240229", "FREQ=YEARLY", "Repeat:None"},
        {"20240430", "FREQ=YEARLY;BYMONTH=4,5;BYMONTHDAY=31", "Repeat:None"},
        {"20240131", "FREQ=MONTHLY;INTERVAL=6",
         "Repeat:Yearly Nth:{Day:Day,Month:1,N:31,Offset:0} Also:[{Day:Day,Month:7,N:31,Offset:0}]"},
        {"20240131", "FREQ=MONTHLY;BYMONTH=1,3;BYMONTHDAY=31",
         "Repeat:Yearly Nth:{Day:Day,Month:1,N:31,Offset:0} Also:[{Day:Day,Month:3,N:31,Offset:0}]"},
        {"20240131", "FREQ=MONTHLY;BYMONTH=2;BYMONTHDAY=31", "Repeat:None"},
    });
}

TEST(Repeat, KeepsAMonthlySeriesOnThe29thWithoutTheLeapDays)
{
    const std::tuple<std::string_view, std::string_view, std::size_t> cases[] = {
        {"20240129T090000", "FREQ=MONTHLY", 11},
        {"20240115T090000", "FREQ=MONTHLY;BYMONTHDAY=15,29", 23},
        {"20231229T090000", "FREQ=MONTHLY;INTERVAL=2", 5},
        {"20240129T090000", "FREQ=MONTHLY;BYMONTH=1,2,3", 2},
        // A count takes in the 29 Februaries, and the series ends where the file's does.
        {"20240129T090000", "FREQ=MONTHLY;COUNT=13", 11},
        {"20231029T090000", "FREQ=MONTHLY;COUNT=6", 2},
        {"20240115T090000", "FREQ=MONTHLY;BYMONTHDAY=15,29;COUNT=8", 7},
        {"20231229T090000", "FREQ=MONTHLY;INTERVAL=2;COUNT=2", 0},
        {"20240129T090000", "FREQ=MONTHLY;BYMONTH=1,2,3;COUNT=3", 2},
        {"20270329T090000", "FREQ=MONTHLY;COUNT=20", 0},
    };
    for (const auto& [start, rule, per_year] : cases) {
        const auto calendar = read_rule(start, rule);
        EXPECT_EQ(calendar.simplified_count, 0U) << rule;
        EXPECT_EQ(calendar.without_leap_days_count, 1U) << rule;

        // All that libical finds but the 29 Februaries, over years with and without one.
        auto expected = libical_starts(icalrecurrencetype_from_string(std::string(rule).c_str()),
                                       icaltime_from_string(std::string(start).c_str()));
        std::erase_if(expected, [](DateTime time) { return time.month() == 2 && time.day() == 29; });
        auto ours = our_starts(calendar.event_items.at(0));
        EXPECT_EQ(std::ranges::count_if(ours, [](DateTime time) { return time.year() == 2024; }), per_year) << rule;
        if (!rule.contains("COUNT"))
            ours.resize(expected.size());
        EXPECT_EQ(ours, expected) << rule;
    }
}

TEST(Repeat, KeepsTheStartOfASeriesThatEndsBeforeIt)
{
    for (const auto* until : {"20240110", "20240114T235959Z", "00010101T000000Z"}) {
        const auto calendar = read_rule("20240115T090000", fmt::format("FREQ=WEEKLY;BYDAY=MO,FR;UNTIL={}", until));
        EXPECT_EQ(stored(calendar, {"Due", "Repeat", "Days", "EndDate"}), "Due:2024-01-15T09:00:00 Repeat:None")
            << until;
        EXPECT_EQ(calendar.simplified_count, 0U) << until;
    }
}

TEST(Repeat, EndsWithTheLastStartThatUntilAllows)
{
    expect_repeats(
        {
            {"20240101T090000", "FREQ=DAILY;UNTIL=20240110T085959", "Repeat:Daily EndDate:2024-01-09"},
            {"20240101T090000", "FREQ=DAILY;UNTIL=20240110T080000Z", "Repeat:Daily EndDate:2024-01-10"},
            {"20240101T090000", "FREQ=DAILY;UNTIL=20240110", "Repeat:Daily EndDate:2024-01-10"},
            {"20240101", "FREQ=DAILY;UNTIL=20241231T235959Z", "Repeat:Daily EndDate:2024-12-31"},
            // 11:00 on the PC's clock in summer; its last start is at 10:00 in winter.
            {"20240701T090000Z", "FREQ=DAILY;UNTIL=20241201T090000Z", "Repeat:Daily EndDate:2024-12-01"},
            {"20240101T090000", "FREQ=HOURLY;UNTIL=20240101T113000", "Repeat:Hourly Times:3 EndDate:2024-01-01"},
        },
        "Europe/Berlin");
}

TEST(Repeat, EndsASeriesOnThePcsClockNoEarlierThanTheTimeThatItsUntilWritesInUtcsForm)
{
    // Other readers take the time written, as the format has it; files of its older form write the moment of the
    // last start on their own clock.
    const std::pair<std::string_view, std::string_view> ends[] = {
        {"UTC", "20240405T085959Z"}, {"America/New_York", "20240405T085959Z"}, {"Asia/Kolkata", "20240405T032959Z"}};
    for (const auto& [pc_zone, before_the_last] : ends) {
        expect_repeats({{"20240401T090000", "FREQ=DAILY;UNTIL=20240405T090000Z", "Repeat:Daily EndDate:2024-04-05"},
                        {"20240401T090000", fmt::format("FREQ=DAILY;UNTIL={}", before_the_last),
                         "Repeat:Daily EndDate:2024-04-04"}},
                       pc_zone);
    }
    expect_repeats({{"20240401T090000", "FREQ=DAILY;UNTIL=20240405T130000Z", "Repeat:Daily EndDate:2024-04-05"}},
                   "America/New_York");
}

TEST(Repeat, EndsAnAllDaySeriesOnTheDateThatItsUntilWrites)
{
    // The dates of an all-day series are the same on every PC, and so is its last: both independent
    // readers take the date of a time that UNTIL gives, whatever its hour.
    for (const auto* pc_zone : {"UTC", "America/New_York", "Asia/Kolkata"}) {
        expect_repeats(
            {
                {";VALUE=DATE:20270105", "FREQ=WEEKLY;UNTIL=20270126T000000Z", "Repeat:Weekly EndDate:2027-01-26"},
                {";VALUE=DATE:20270105", "FREQ=WEEKLY;UNTIL=20270126T235959Z", "Repeat:Weekly EndDate:2027-01-26"},
                {";VALUE=DATE:20270105", "FREQ=WEEKLY;UNTIL=20270125T230000Z", "Repeat:Weekly EndDate:2027-01-25"},
                {";VALUE=DATE:20270105", "FREQ=WEEKLY;UNTIL=20270126T120000", "Repeat:Weekly EndDate:2027-01-26"},
            },
            pc_zone);
    }
}

TEST(Repeat, MovesItsDaysWithAStartThatMovedToAnotherDate)
{
    core::set_first_day_of_week(Weekday::Monday);
    expect_repeats(
        {
            {";TZID=Offbeat:20240101T230000", "FREQ=WEEKLY;BYDAY=MO,SA", "Repeat:Weekly Days:[Tuesday,Sunday]"},
            // Its weeks, Monday to Sunday on the file's clock, start on Tuesdays on ours.
            {";TZID=Offbeat:20240101T230000", "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,SU",
             "Repeat:Weekly Interval:2 Days:[Tuesday,Monday] WeekStart:Tuesday"},
            {";TZID=Offbeat:20240101T230000", "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=1", "Repeat:None"},
            {";TZID=Offbeat:20240130T230000", "FREQ=MONTHLY;BYMONTHDAY=30", "Repeat:None"},
            {";TZID=Offbeat:20240228T230000", "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=28", "Repeat:None"},
            // A series in UTC keeps the clock of UTC, where it moves nowhere.
            {"20240101T230000Z", "FREQ=WEEKLY;BYDAY=MO,SA", "Repeat:Weekly Days:[Monday,Saturday]"},
            {"20240131T200000Z", "FREQ=MONTHLY",
             "Repeat:Yearly Nth:{Day:Day,Month:1,N:31,Offset:0} "
             "Also:[{Day:Day,Month:3,N:31,Offset:0},{Day:Day,Month:5,N:31,Offset:0},"
             "{Day:Day,Month:7,N:31,Offset:0},{Day:Day,Month:8,N:31,Offset:0},"
             "{Day:Day,Month:10,N:31,Offset:0},{Day:Day,Month:12,N:31,Offset:0}]"},
        },
        "Asia/Bangkok");

    const auto in_own_zone = read_lines("BEGIN:VTIMEZONE|TZID:Office|BEGIN:STANDARD|DTSTART:19700101T000000|"
                                        "TZOFFSETTO:+0013|END:STANDARD|END:VTIMEZONE|" +
                                            vevent("DTSTART;TZID=Office:20240101T230000|RRULE:FREQ=WEEKLY;BYDAY=MO,SA"),
                                        "Asia/Bangkok");
    EXPECT_EQ(stored(in_own_zone, {"Due", "Days"}), "Due:2024-01-02T05:47:00 Days:[Tuesday,Sunday]");
}

/// Reads the rule on a PC whose clock is `hours` ahead of UTC all year round: from a start in UTC,
/// which keeps its own clock, and from one in the offbeat zone, which goes on the PC's.
void expect_libical_s_starts(const std::string& rule, DateTime from, std::string_view pc_zone, int hours)
{
    const auto parsed_rule = icalrecurrencetype_from_string(rule.c_str());
    const auto starts_from = [&](DateTime start) {
        return libical_starts(parsed_rule, icaltime_from_string((ics::time_stamp(start) + 'Z').c_str()));
    };
    const auto first = starts_from(from).at(0);
    const auto expected = starts_from(first);

    const auto in_utc = read_rule(ics::time_stamp(first) + 'Z', rule, pc_zone);
    EXPECT_EQ(in_utc.event_items.at(0).zone, zones::Zone::utc()) << rule;
    EXPECT_EQ(our_starts(in_utc.event_items.at(0)), expected) << rule << " from " << first << "Z in " << pc_zone;

    auto on_pc_clock = expected;
    for (auto& start : on_pc_clock)
        start += hours * seconds_per_hour - seconds_per_minute;
    const auto offbeat = read_rule(";TZID=Offbeat:" + ics::time_stamp(first), rule, pc_zone);
    const bool moved = Date(on_pc_clock.front()) != Date(first);
    if (moved && offbeat.simplified_count == 1 && (rule.contains("FR;BYSETPOS") || rule.contains("BYMONTHDAY=1,")))
        return;
    EXPECT_EQ(our_starts(offbeat.event_items.at(0)), on_pc_clock) << rule << " from " << first << " in " << pc_zone;
}

TEST(Repeat, GivesTheSameStartsAsLibical)
{
    core::set_first_day_of_week(Weekday::Monday);
    const std::string patterns[] = {
        "HOURLY",
        "DAILY",
        "WEEKLY",
        "WEEKLY;BYDAY=TU,TH,SA",
        "MONTHLY",
        "MONTHLY;BYMONTHDAY=1,15,-1",
        "MONTHLY;BYMONTHDAY=9,20",
        "MONTHLY;BYDAY=2TU",
        "MONTHLY;BYDAY=5FR",
        "MONTHLY;BYDAY=1MO,-1SU",
        "MONTHLY;BYDAY=WE;BYSETPOS=-1",
        "MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=3",
        "YEARLY",
        "YEARLY;BYMONTH=2,9",
        "YEARLY;BYMONTH=3;BYDAY=-1SU",
        "YEARLY;BYMONTH=4,10;BYDAY=1MO,3FR",
        "YEARLY;BYMONTH=12;BYMONTHDAY=31",
        "YEARLY;BYDAY=-1SU",
        "YEARLY;BYDAY=2TU",
        "YEARLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1",
        "YEARLY;BYMONTHDAY=15",
    };
    for (const auto& pattern : patterns) {
        for (const std::string more : {"", ";INTERVAL=3;COUNT=7", ";INTERVAL=2;UNTIL=20300612T045959Z"}) {
            // Days of every n-th week are those of the weeks that the display starts; see below.
            if (pattern.contains(',') && pattern.starts_with("WEEKLY") && more.contains("INTERVAL"))
                continue;
            for (const auto from : {DateTime(2024, 1, 12, 5, 0, 0), DateTime(2025, 8, 20, 22, 30, 0)}) {
                const auto rule = "FREQ=" + pattern + more;
                expect_libical_s_starts(rule, from, "UTC", 0);
                expect_libical_s_starts(rule, from, "Asia/Bangkok", 7);
                expect_libical_s_starts(rule, from, "Pacific/Honolulu", -10);
            }
        }
    }
}

TEST(Repeat, KeepsTheWeeksOfEveryFewFromTheFirstDayThatItsFileNames)
{
    // From a Saturday. The file's weeks start on its WKST, Monday when it has none, and the series keeps
    // that day whatever the display sets as the first day of the week, before or after the import.
    constexpr std::array rules{
        "FREQ=WEEKLY;INTERVAL=2;BYDAY=SA,SU",
        "FREQ=WEEKLY;INTERVAL=2;BYDAY=SA,SU;WKST=SU",
        "FREQ=WEEKLY;INTERVAL=3;BYDAY=MO,WE,SA;WKST=MO",
        "FREQ=WEEKLY;INTERVAL=2;BYDAY=SA,MO;WKST=SA",
        "FREQ=WEEKLY;INTERVAL=2;BYDAY=TU,SA;WKST=TH;COUNT=9",
        "FREQ=WEEKLY;INTERVAL=2;BYDAY=SA;WKST=TH",
        "FREQ=WEEKLY;INTERVAL=4;WKST=SU",
        "FREQ=WEEKLY;BYDAY=SA,SU,TU;WKST=WE",
        "FREQ=DAILY;BYDAY=SA,SU",
    };
    constexpr std::string_view start = "20240106T090000";
    for (const auto* rule : rules) {
        const auto expected = libical_starts(icalrecurrencetype_from_string(rule), icaltime_from_string(start.data()));
        for (int before = 0; before < days_per_week; ++before) {
            core::set_first_day_of_week(Weekday::Sunday + before);
            const auto calendar = read_rule(start, rule);
            EXPECT_EQ(calendar.simplified_count, 0U) << rule << " from " << before;
            for (int after = 0; after < days_per_week; ++after) {
                core::set_first_day_of_week(Weekday::Sunday + after);
                EXPECT_EQ(our_starts(calendar.event_items.at(0)), expected)
                    << rule << " from " << before << ", " << after;
            }
        }
    }
    core::set_first_day_of_week(Weekday::Sunday);

    // A first day that does not read leaves the weeks unknown.
    EXPECT_EQ(read_rule(start, "FREQ=WEEKLY;INTERVAL=2;BYDAY=SA,SU;WKST=XX").simplified_count, 1U);
}

} // namespace
} // namespace tavix::test
