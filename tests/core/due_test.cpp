/*
 * Checks what an item means at a given moment: whether an alert rings, whether a reminder has
 * come, how far an event has run, which occurrence a list shows and what the badge counts. Around
 * a change of clocks the same clock time can come twice or not at all, so these tests start from a
 * UTC moment, derive the clock time from it and pass both on. The rest covers badge filters, label
 * ids, stamps and the conversion of times between an item's zone and the PC's. Expected values are
 * clock times without a zone, so each has to be read on the clock that its test names.
 */
#include "core/badge.h"
#include "core/due.h"
#include "support/items.h"

#include <gtest/gtest.h>

#include <limits>

namespace tavix::core {
namespace {

using namespace test;

// For the tests in which no clock changes, where clock time and moment agree.
const auto utc = zones::Zone::utc();

TEST(NextAlert, StaysDueForAMinuteAfterAnEventWithoutLength)
{
    // The alerts fall at 09:45 and 09:55. What comes back is the start of the occurrence, 10:00,
    // and not the time of the alert.
    const auto event = item("2025-03-01T10:00", R"("Kind":"Event","Alert":[5,15])");
    EXPECT_FALSE(next_alert(event, {}, at("2025-03-01T09:44:59"), utc));
    // Without an end, the event can still alert during the minute after its start, 10:01:00
    // included.
    EXPECT_EQ(next_alert(event, {}, at("2025-03-01T10:01"), utc), event.due);
    EXPECT_FALSE(next_alert(event, {}, at("2025-03-01T10:01:01"), utc));
    // The 09:45 alert has been given and 09:55 is still to come, so nothing rings in between.
    EXPECT_FALSE(next_alert(event, at("2025-03-01T09:45"), at("2025-03-01T09:52"), utc));
    EXPECT_EQ(next_alert(event, at("2025-03-01T09:45"), at("2025-03-01T09:55"), utc), event.due);
}

TEST(NextAlert, StaysDueUntilTheEventEnds)
{
    const auto event = item("2025-03-01T10:00", R"("Kind":"Event","End":"2025-03-01T11:00:00","Alert":15)");
    EXPECT_EQ(next_alert(event, {}, at("2025-03-01T10:30"), utc), event.due);
    // The end is exclusive: at 11:00 sharp a missed alert is no longer given.
    EXPECT_FALSE(next_alert(event, {}, at("2025-03-01T11:00"), utc));
    // 15 of 60 minutes have passed. Before the start there is no share at all, rather than 0.
    EXPECT_EQ(event_progress(event, at("2025-03-01T10:15"), utc, zones::utc_instant(at("2025-03-01T10:15"))), 0.25);
    EXPECT_FALSE(event_progress(event, at("2025-03-01T09:59"), utc, zones::utc_instant(at("2025-03-01T09:59"))));
}

TEST(EventProgress, PassesInRealTimeAcrossAChangeOfClocks)
{
    // Shares as zoneinfo counts them. São Paulo's clock went on from 00:00 to 01:00 on 4 November 2018, so 23:30 to
    // 00:30 runs an hour, to 01:30; New York's shows 01:00 to 02:00 twice on 1 November 2026.
    const struct {
        const char* zone;
        // `start` and `end` are times on the zone's own clock, while `now_utc` is in UTC.
        const char* start;
        const char* end;
        const char* now_utc;
        double share;
    } cases[] = {
        {"America/Sao_Paulo", "2018-11-03T23:30", "2018-11-04T00:30:00", "2018-11-04T03:10", 2.0 / 3},
        {"America/New_York", "2026-11-01T00:30", "2026-11-01T02:30:00", "2026-11-01T05:30", 1.0 / 3},
        {"America/New_York", "2026-11-01T00:30", "2026-11-01T02:30:00", "2026-11-01T06:30", 2.0 / 3},
        {"Asia/Kolkata", "2026-11-01T10:00", "2026-11-01T11:00:00", "2026-11-01T04:45", 0.25},
    };
    for (const auto& [zone, start, end, now_utc, share] : cases) {
        const auto pc_zone = *zones::Zone::find(zone);
        const auto event = item(start, fmt::format(R"("Kind":"Event","End":"{}")", end));
        const auto moment = zones::utc_instant(at(now_utc));
        // In New York 00:30 to 02:30 runs three hours, from 04:30 to 07:30 UTC. At 05:30 and at
        // 06:30 UTC the clock shows the same 01:30, yet one third and two thirds have passed, so
        // the clock time alone cannot give the share.
        const auto progress = event_progress(event, pc_zone.clock_at(moment), pc_zone, moment);
        ASSERT_TRUE(progress) << zone << " " << now_utc;
        // Thirds have no exact binary form, hence the tolerance.
        EXPECT_NEAR(*progress, share, 1e-9) << zone << " " << now_utc;
    }
}

TEST(NextAlert, NamesTheOccurrenceWhoseAlertFiredLast)
{
    const auto daily = item("2025-03-01T10:00", R"("Kind":"Event","Repeat":"Daily","Alert":"1d 09:00")");
    // The alert for 6 March rings at 09:00 on the 5th. That day's own occurrence at 10:00 is
    // nearer, but its alert fell on the 4th, so the later one is named.
    EXPECT_EQ(next_alert(daily, {}, at("2025-03-05T09:00"), utc), at("2025-03-06T10:00"));

    const auto yearly = item("2025-03-31T10:00", R"("Kind":"Event","Repeat":"Yearly","Alert":"1m 09:00")");
    // A month before 31 March would be 31 February, so the alert falls on the month's last day,
    // the 28th. The alert recorded a minute earlier does not hold it back.
    EXPECT_EQ(next_alert(yearly, at("2026-02-28T08:59"), at("2026-02-28T09:00"), utc), at("2026-03-31T10:00"));
}

TEST(DueNow, FollowsTheStatus)
{
    // Now is an hour after the due time. A reminder already marked overdue does not come due
    // again, and a snooze without an end does not end by itself. A snooze is over at its very
    // second, but not one second before. A pending event is not due, while one whose status says
    // so is.
    const std::pair<std::string_view, bool> cases[] = {
        {R"("Status":"Pending")", true},
        {R"("Status":"Overdue")", false},
        {R"("Status":"Snoozed")", false},
        {R"("Status":"Snoozed","SnoozeUntil":"2025-03-01T10:00:00")", true},
        {R"("Status":"Snoozed","SnoozeUntil":"2025-03-01T10:00:01")", false},
        {R"("Kind":"Event","End":"2025-03-02")", false},
        {R"("Kind":"Event","Status":"Due")", true},
    };
    for (const auto& [members, due] : cases)
        EXPECT_EQ(is_due_now(item("2025-03-01T09:00", members), at("2025-03-01T10:00"), utc,
                             zones::utc_instant(at("2025-03-01T10:00"))),
                  due)
            << members;
}

TEST(DueNow, ATimeThatTheClockSkipsComesAsItsAlertRings)
{
    // The moments at which each time comes, as zoneinfo reads a skipped time (with the offset before the change) and
    // python3-dateutil's resolve_imaginary moves it on.
    const std::tuple<std::string_view, std::string_view, std::string_view, std::string_view, bool> cases[] = {
        {"America/New_York", "", "2026-03-08T02:30", "2026-03-08T07:15", false},
        {"America/New_York", "", "2026-03-08T02:30", "2026-03-08T07:30", true},
        {"UTC", R"("Zone":"America/New_York")", "2026-03-08T02:30", "2026-03-08T07:29", false},
        {"UTC", R"("Zone":"America/New_York")", "2026-03-08T02:30", "2026-03-08T07:30", true},
        {"Australia/Lord_Howe", "", "2026-10-04T02:15", "2026-10-03T15:40", false},
        {"Australia/Lord_Howe", "", "2026-10-04T02:15", "2026-10-03T15:45", true},
        {"America/New_York", R"("Status":"Snoozed","SnoozeUntil":"2026-03-08T02:40:00")", "2026-03-08T01:00",
         "2026-03-08T07:35", false},
        // A time that the clock shows twice has come once it shows it.
        {"America/New_York", "", "2026-11-01T01:30", "2026-11-01T05:20", false},
        {"America/New_York", "", "2026-11-01T01:30", "2026-11-01T05:40", true},
    };
    for (const auto& [pc, members, due, utc_now, comes] : cases) {
        // At 07:15 UTC New York's clock already shows 03:15, later than the stored 02:30, which
        // nevertheless rings at 07:30 UTC. A plain comparison of clock times would call it due a
        // quarter of an hour early. A snooze until the skipped 02:40 likewise ends at 07:40 UTC,
        // so at 07:35 it still holds.
        const auto reminder = item(std::string(due), members);
        const Now now{.instant = zones::utc_instant(at(std::string(utc_now))),
                      .pc_zone = zones::Zone::of_pc(std::string(pc))};
        // The clock time is the one in the reminder's own zone, if it has one, so the cases with a
        // PC on UTC must give the same answers as those with a PC in New York.
        EXPECT_EQ(is_due_now(reminder, now_in_zone(reminder.zone, now), now.pc_zone, now.instant), comes)
            << pc << members << " at " << utc_now;
        // Overdue counts on the badge from that moment too, and not before.
        EXPECT_EQ(BadgeClock(now, {.snoozed = false, .to_come = false}, {}).counts(reminder), comes)
            << pc << members << utc_now;
    }
}

TEST(AlertPassedBeforeStart, ReadsAStartThatTheClockSkipsAsItRings)
{
    // New York's 02:30 on 8 March 2026 comes at 07:30 UTC, so its "15 minutes before" passed at 07:15 UTC.
    const std::string event = R"("Kind":"Event","End":"2026-03-08T02:45:00","Alert":15)";
    const std::tuple<std::string_view, std::string, std::string_view, bool> cases[] = {
        {"2026-03-08T02:30", event, "2026-03-08T07:10", false},
        {"2026-03-08T02:30", event, "2026-03-08T07:20", true},
        {"2026-03-08T02:30", event, "2026-03-08T07:30", false},
        {"2026-03-07T02:30", R"("Kind":"Event","End":"2026-03-07T02:45:00","Alert":15,"Repeat":"Daily")",
         "2026-03-08T07:20", true},
        {"2026-03-08T02:30", R"("Alert":15)", "2026-03-08T07:20", true},
        {"2026-03-08T02:30", R"("Alert":15)", "2026-03-08T07:30", false},
    };
    const auto pc_zone = zones::Zone::of_pc("America/New_York");
    for (const auto& [due, members, utc_now, passed] : cases) {
        const auto alerting = item(std::string(due), members);
        const auto moment = zones::utc_instant(at(std::string(utc_now)));
        // True between the alert and the start: 07:10 UTC is too early, 07:20 lies in the gap and
        // 07:30 is the start itself. At 07:20 the clock shows 03:20, past both the stored start
        // and end, so the answer has to come from the moment. The daily case is due the day before
        // and is judged by its occurrence on the 8th.
        EXPECT_EQ(alert_passed_before_start(alerting, pc_zone.clock_at(moment), moment, pc_zone), passed)
            << due << members << " at " << utc_now;
    }
}

TEST(Badge, CountsAnEventAtTimesThatTheClockSkipsUntilItHasRun)
{
    // New York's 02:30 to 02:45 on 8 March 2026 runs from 07:30 to 07:45 UTC, as python3-dateutil's resolve_imaginary
    // reads both times.
    const auto event = item("2026-03-08T02:30", R"("Kind":"Event","End":"2026-03-08T02:45:00")");
    const std::pair<std::string_view, bool> cases[] = {
        {"2026-03-08T07:10", true}, {"2026-03-08T07:40", true}, {"2026-03-08T07:45", false}};
    for (const auto& [utc_now, counts] : cases) {
        const Now now{.instant = zones::utc_instant(at(std::string(utc_now))),
                      .pc_zone = zones::Zone::of_pc("America/New_York")};
        // At 07:10 UTC the clock shows 03:10, later than both stored times, but the event is still
        // to come and counts. The end is exclusive, so it stops counting at 07:45 sharp.
        EXPECT_EQ(BadgeClock(now, {}, {}).counts(event), counts) << utc_now;
    }
}

TEST(Badge, CountsAnEventOnNowByTheMomentWhereTheClockShowsItsTimesTwice)
{
    // Moments as zoneinfo reads them. New York's clocks go back from 02:00 to 01:00 on 1 November 2026. At 06:10 UTC,
    // the second 01:10, the event from the first 01:30 (05:30 UTC) to 02:30 (07:30 UTC) is on, and one that ended at
    // the first 01:15 (05:15 UTC) is over, also as a series whose next time is tomorrow.
    const Now now{.instant = zones::utc_instant(at("2026-11-01T06:10")),
                  .pc_zone = zones::Zone::of_pc("America/New_York")};
    // The clock shows 01:10 again, which is before the stored end of 01:15, so by clock time this
    // event would seem to be running still.
    const auto daily = item("2026-11-01T00:30", R"("Kind":"Event","End":"2026-11-01T01:15:00","Repeat":"Daily")");
    const std::tuple<core::Item, bool> cases[] = {
        {item("2026-11-01T01:30", R"("Kind":"Event","End":"2026-11-01T02:30:00")"), true},
        {item("2026-11-01T00:30", R"("Kind":"Event","End":"2026-11-01T01:15:00")"), false},
        {daily, false},
    };
    // With events to come switched off, what is left to count is an event running at this moment.
    for (const auto& [event, counts] : cases)
        EXPECT_EQ(BadgeClock(now, {}, {.to_come = false}).counts(event), counts) << event.due;
    // The same series counts once events on now are left out and the badge looks ahead, through
    // its occurrence of the next day.
    EXPECT_TRUE(BadgeClock(now, {}, {.now = false, .ahead = 2}).counts(daily));
}

TEST(ListedStart, IsTheOccurrenceStillToRunOrRunningByTheMoment)
{
    // Moments as zoneinfo reads them. New York shows 01:00 to 02:00 twice on 1 November 2026: 05:10 UTC is the first
    // 01:10, 06:10 UTC the second, when the occurrence that ended at the first 01:15 (05:15 UTC) is over. Lord Howe
    // shows 01:30 to 02:00 twice on 5 April 2026: 14:35 UTC is the first 01:35, 15:05 UTC the second, after the end at
    // the first 01:40 (14:40 UTC). Kolkata's clock is not changed: 01:15 there is 19:45 UTC.
    const struct {
        const char* zone;
        const char* start;
        const char* end;
        const char* now_utc;
        // The start expected back, as a time on the zone's clock.
        const char* shown;
    } cases[] = {
        {"America/New_York", "2026-11-01T00:30", "2026-11-01T01:15:00", "2026-11-01T05:10", "2026-11-01T00:30"},
        {"America/New_York", "2026-11-01T00:30", "2026-11-01T01:15:00", "2026-11-01T06:10", "2026-11-02T00:30"},
        {"America/New_York", "2026-10-31T01:00", "2026-10-31T01:15:00", "2026-11-01T06:10", "2026-11-02T01:00"},
        {"Australia/Lord_Howe", "2026-04-05T01:00", "2026-04-05T01:40:00", "2026-04-04T14:35", "2026-04-05T01:00"},
        {"Australia/Lord_Howe", "2026-04-05T01:00", "2026-04-05T01:40:00", "2026-04-04T15:05", "2026-04-06T01:00"},
        {"Asia/Kolkata", "2026-11-01T00:30", "2026-11-01T01:15:00", "2026-10-31T19:40", "2026-11-01T00:30"},
        {"Asia/Kolkata", "2026-11-01T00:30", "2026-11-01T01:15:00", "2026-10-31T19:50", "2026-11-02T00:30"},
    };
    for (const auto& [zone, start, end, now_utc, shown] : cases) {
        const auto pc_zone = *zones::Zone::find(zone);
        const auto moment = zones::utc_instant(at(now_utc));
        const auto now = pc_zone.clock_at(moment);
        const auto daily = item(start, fmt::format(R"("Kind":"Event","End":"{}","Repeat":"Daily")", end));
        // In the third case the series began the day before, so the occurrence of 1 November, from
        // 01:00 to 01:15, has to be worked out first. It ended at 05:15 UTC, and at 06:10 the
        // answer is therefore 2 November.
        EXPECT_EQ(listed_start(daily, now, pc_zone, moment), at(shown)) << zone << " " << now_utc;
        // Both functions have to name the same occurrence, whether it is running or still to come.
        EXPECT_EQ(next_start(daily, now, pc_zone, moment), at(shown)) << zone << " " << now_utc;
    }
}

TEST(Badge, TodayEndsAtThePcsMidnightOnEachItemsClock)
{
    // Berlin's midnight after 1 March is 23:00 UTC, which is 06:00 on 2 March in Bangkok and 18:00
    // on 1 March in New York. Each pair of cases lies a minute before that limit and exactly on
    // it; the limit itself no longer belongs to today.
    const auto now = now_at("2025-03-01T12:00", "Europe/Berlin");
    // One clock for all, as for a whole list: each zone's midnight is its own.
    BadgeClock today(now, {}, {});
    // An `ahead` of 0 sets no such limit, so items at or after midnight count too.
    BadgeClock any_time(now, {.ahead = 0}, {.ahead = 0});
    const std::tuple<std::string_view, std::string_view, bool> cases[] = {
        {"2025-03-02T05:59", R"("Zone":"Asia/Bangkok")", true},
        {"2025-03-02T06:00", R"("Zone":"Asia/Bangkok")", false},
        {"2025-03-01T23:59", "", true},
        {"2025-03-02T00:00", "", false},
        {"2025-03-01T17:59", R"("Zone":"America/New_York","Kind":"Event")", true},
        {"2025-03-01T18:00", R"("Zone":"America/New_York","Kind":"Event")", false},
        {"2025-03-02T06:00", R"("Zone":"Asia/Bangkok","Kind":"Event")", false},
    };
    for (const auto& [due, members, counts] : cases) {
        EXPECT_EQ(today.counts(item(std::string(due), members)), counts) << due << members;
        EXPECT_TRUE(any_time.counts(item(std::string(due), members))) << due << members;
    }
}

TEST(Badge, CountsOverdueRemindersByHowLong)
{
    const auto counts = [](const char* due, OverdueFor limit) {
        return BadgeClock(now_at("2025-03-02T12:00"), {.overdue_for = limit}, {}).counts(item(due));
    };
    // At noon on 2 March the first reminder is 23 hours overdue and the other two are 25, so the
    // limit between `Less` and `More` lies between these.
    EXPECT_TRUE(counts("2025-03-01T13:00", OverdueFor::Less));
    EXPECT_FALSE(counts("2025-03-01T11:00", OverdueFor::Less));
    EXPECT_TRUE(counts("2025-03-01T11:00", OverdueFor::More));
}

TEST(Badge, FiltersOwnEventsByLabelAndOthersByCalendar)
{
    // The two lists work in opposite senses: `leave` names labels to leave out, `calendars` names
    // calendars to let through. An event with a calendar is judged by that alone, so label 7 does
    // not keep it out.
    const EventBadge options{.leave = {LabelId(7)}, .calendars = {CalendarId(1)}};
    EXPECT_FALSE(passes_badge_filter(options, LabelId(7), std::nullopt));
    EXPECT_TRUE(passes_badge_filter(options, LabelId(7), CalendarId(1)));
    EXPECT_FALSE(passes_badge_filter(options, default_label, CalendarId(2)));
}

TEST(LabelId, OfASharedItemComesFromTheShare)
{
    // The share decides and the stored label 7 has no say. The fixed number pins how the id is
    // derived, so any change to that derivation shows up here.
    EXPECT_EQ(label_id(item("2025-03-01", R"("Label":7,"Share":"abc")")).value, 0x4a2190541574bU);
    EXPECT_EQ(label_id(item("2025-03-01", R"("Label":7)")).value, 7U);
}

TEST(Stamps, ComeJustAfterTheOneHeldAndNeverWrapRound)
{
    constexpr auto largest = std::numeric_limits<std::int64_t>::max();
    // With no stamp held, counting starts at 1.
    EXPECT_EQ(stamp_after(std::nullopt), 1);
    EXPECT_EQ(stamp_after(1'767'225'600'000), 1'767'225'600'001);
    EXPECT_EQ(stamp_after(largest - 1), largest);
    // One more would overflow a signed integer, which is undefined in C++, so the largest stamp is
    // returned unchanged. From there on a new stamp no longer differs from the one held.
    EXPECT_EQ(stamp_after(largest), largest);
}

TEST(Clocks, ConvertAcrossDaylightSavingChanges)
{
    const auto in_berlin = now_at("2025-01-01", "Europe/Berlin");
    const auto in_utc = item("2025-01-01", R"("Zone":"UTC")");
    // A time that the PC's clock skips is handed back as it stands. A repeated one is read as its
    // first showing, still in summer time: 02:30 at two hours ahead of UTC is 00:30.
    EXPECT_EQ(to_item_zone(in_utc, at("2025-03-30T02:30"), in_berlin), at("2025-03-30T02:30")); // skipped
    EXPECT_EQ(to_item_zone(in_utc, at("2025-10-26T02:30"), in_berlin), at("2025-10-26T00:30")); // repeated

    const auto berlin_item = item("2025-01-01", R"("Zone":"Europe/Berlin")");
    // In this direction a skipped time is read with the offset before the change: 02:30 at one
    // hour ahead is 01:30 UTC.
    EXPECT_EQ(to_local_time(berlin_item, at("2025-03-30T02:30"), now_at("2025-01-01")), at("2025-03-30T01:30"));
    EXPECT_EQ(to_local_time(berlin_item, at("2025-10-26T02:30"), now_at("2025-01-01")), at("2025-10-26T00:30"));
    // Summer time has to hold for dates decades ahead as well: noon at two hours ahead is 10:00.
    EXPECT_EQ(to_local_time(berlin_item, at("2090-07-01T12:00"), now_at("2025-01-01")), at("2090-07-01T10:00"));
    // Lord Howe's clocks go on half an hour, from 02:00 to 02:30: a skipped 02:15 is 02:45 there.
    const auto lord_howe_item = item("2024-01-01", R"("Zone":"Australia/Lord_Howe")");
    // 02:45 at eleven hours ahead of UTC is 15:45 on the day before.
    EXPECT_EQ(to_local_time(lord_howe_item, at("2024-10-06T02:15"), now_at("2024-01-01")), at("2024-10-05T15:45"));
}

} // namespace
} // namespace tavix::core
