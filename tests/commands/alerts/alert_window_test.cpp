/*
 * Drives alert windows, snoozing and custom alerts through their commands, at exact moments of a
 * clock that the tests set. A test adds items, sets the clock and runs a cycle with `tick`, which
 * gives the number of alerts that popped up. The window of an item then goes by "alert-" and the
 * item's number; its content comes from the `alert` command, and a press is another command sent
 * under that label. After the clock or the zone has moved, another tick lets the engine take
 * notice before the window is asked again. Tables of cases mostly use a fresh rig for each row, as
 * a moved clock would carry over.
 */
#include "commands/alerts/alert_rig.h"

namespace tavix::test {
namespace {

// Amount and hour are passed as text, the way a person types them, so that cases can hold "010",
// "+5" or nothing. The item is always number 1 and the minute "00".
std::string choice(std::string_view mode, std::string_view amount, std::string_view hour = "", bool before = false)
{
    return fmt::format(R"({{"id":1,"mode":"{}","amount":"{}","hour":"{}","minute":"00","before":{}}})", mode, amount,
                       hour, before);
}

TEST(AlertWindow, ShowsTheOccurrenceThatAlerts)
{
    AlertRig rig;
    rig.add_item("2026-02-23T12:10", R"("Kind":"Event","End":"2026-02-23T13:00:00","Repeat":"Weekly","Times":2,
        "Location":"Hall","Alert":10)");
    rig.add_item("2026-03-02T21:10", R"("Repeat":"Daily","Alert":10,"Zone":"Asia/Tokyo","Country":"JP")");
    // Both alerts are due at 12:00 here: 21:10 in Tokyo is 12:10 on this clock, less ten minutes.
    // The weekly event began on 23 February and has two times, so the one on 2 March is its last.
    EXPECT_EQ(rig.tick(), 2);
    EXPECT_TRUE(has(must(rig.answer("alert")), R"("when":"Mon 2 Mar 2026   12:10 – 13:00   ·   Hall","event":true,
        "next":"This is the last one","start":"today at 12:10","starting":"","snoozeHour":"13","busy":null)"));
    EXPECT_TRUE(has(must(rig.call("alert", "{}", "alert-2")), R"("early":true,"next":"Next: Tomorrow at 21:10",
        "when":"Mon 2 Mar 2026   21:10   🇯🇵 Tokyo · 12:10 here   ·   repeats every day")"));
    // The start stands inside "Before its start ({0})", the next time on a line of its own.
    const auto speak = [&](std::string_view code) {
        must(rig.store().change_settings([&](store::Settings& settings) { settings.language = std::string(code); }));
    };
    speak("de");
    EXPECT_TRUE(has(must(rig.answer("alert")), R"("next":"Dies ist das letzte Mal","start":"heute um 12:10")"));
    EXPECT_EQ(must(rig.call("alert", "{}", "alert-2"))["next"], "Nächstes Mal: Morgen um 21:10");
    speak("en");

    // The start counts as "now" for its whole minute: 12:10:59 still belongs to it, 12:11:00 does
    // not.
    rig.tick_at("12:10:59");
    EXPECT_TRUE(has(must(rig.answer("alert")), R"("start":"","starting":"Starting now")"));
    rig.tick_at("12:11");
    EXPECT_EQ(must(rig.answer("alert"))["starting"], "Already started");
    // The reminder's 12:10 falls into the event that runs until 13:00, and `busy` gives that end.
    EXPECT_EQ(must(rig.call("alert", "{}", "alert-2"))["busy"]["at"], "13:00");
    // A plus sign before the number is accepted and leads to the same item. Refused below are a
    // missing number, letters, a minus sign and 2^64, which is one more than 64 bits can hold.
    EXPECT_EQ(must(rig.call("alert", "{}", "alert-+1"))["title"], must(rig.answer("alert"))["title"]);
    for (const auto* const label : {"main", "alert-", "alert-x", "alert--1", "alert-18446744073709551616"})
        EXPECT_EQ(error_of(rig.call("alert", "{}", label)), "not an alert window") << label;
}

TEST(AlertWindow, TellsTheNextDayOfAnAllDayEventWithoutATime)
{
    // An all-day event has no time of day: its next occurrence is a day, in every language.
    struct Case {
        std::string_view now, language, next;
    };
    const Case cases[] = {
        {"2026-03-02T09:00:00", "en", "Next: Wed 4 Mar"},
        {"2026-03-03T00:00:00", "en", "Next: Tomorrow"},
        {"2026-03-02T09:00:00", "de", "Nächstes Mal: Mi., 4. März"},
        {"2026-03-02T09:00:00", "ja", "次回：3月4日(水)"},
    };
    for (const auto& each : cases) {
        AlertRig rig(std::string(each.now), "America/New_York");
        must(rig.store().change_settings(
            [&](store::Settings& settings) { settings.language = std::string(each.language); }));
        // Counted from midnight at the start of 3 March, 900 minutes before is 09:00 on 2 March
        // and 0 is midnight itself. These are the two moments in the cases: from the first, the
        // next day of the series is Wednesday 4 March, from the second it is "Tomorrow".
        rig.add_item("2026-03-03", R"("Kind":"Event","AllDay":true,"Repeat":"Daily","Alert":[900,0])");
        EXPECT_EQ(rig.tick(), 1) << each.now;
        EXPECT_EQ(must(rig.answer("alert"))["next"], each.next) << each.now << " " << each.language;
    }
}

TEST(AlertWindow, ShowsTheDayOfAnEventThatBeganInTheHourTheClockSkipped)
{
    // Jerusalem's clocks go from 02:00 to 03:00 on Friday 27 March 2026; the event is read as 03:30, and rings then.
    AlertRig rig("2026-03-27T01:59:00", "Asia/Jerusalem");
    rig.add_item("2026-03-23T02:30", R"("Kind":"Event","End":"2026-03-23T02:45:00","Repeat":"Weekdays","Alert":0)");
    // The same event with its zone named, which is also the PC's: both ways of storing it must
    // ring and read alike.
    rig.add_item("2026-03-23T02:30", R"("Kind":"Event","End":"2026-03-23T02:45:00","Repeat":"Weekdays","Alert":0,
        "Zone":"Asia/Jerusalem")");
    EXPECT_EQ(rig.tick(), 0);
    // One real minute after 01:59 the clock shows 03:00. That is past the written 02:30 but half
    // an hour before the moment the event is read as, so nothing may ring yet.
    rig.advance(std::chrono::minutes(1));
    EXPECT_EQ(rig.tick(), 0);
    rig.advance(std::chrono::minutes(30));
    EXPECT_EQ(rig.tick(), 2);
    for (const auto* const label : {"alert-1", "alert-2"}) {
        // The window keeps the times as written, 02:30 – 02:45, though it rings at 03:30. The
        // series runs on weekdays, so after Friday comes Monday, when 02:30 exists again.
        EXPECT_TRUE(has(must(rig.call("alert", "{}", label)),
                        R"("when":"Fri 27 Mar 2026   02:30 – 02:45","next":"Next: Mon 30 Mar at 02:30")"))
            << label;
    }
}

TEST(AlertWindow, TellsTheNextTimeAsItComesWhereTheClockSkipsIt)
{
    // Read as zoneinfo reads a time in a gap: on New York's clock 02:30 on 8 March 2026 comes as 03:30, on Lord
    // Howe's 02:15 on 4 October as 02:45; an hourly series' 02:30 and 03:30 are then one moment.
    struct Case {
        std::string_view pc, due, members, next;
    };
    const Case cases[] = {
        {"America/New_York", "2026-03-07T02:30", R"("Repeat":"Daily")", "Next: Tomorrow at 03:30"},
        {"America/New_York", "2026-03-08T01:30", R"("Repeat":"Hourly")", "Next: Today at 03:30"},
        {"America/New_York", "2026-03-07T02:30", R"("Kind":"Event","Repeat":"Daily","Alert":0)",
         "Next: Tomorrow at 03:30"},
        {"UTC", "2026-03-07T02:30", R"("Repeat":"Daily","Zone":"America/New_York")", "Next: Tomorrow at 03:30"},
        {"Australia/Lord_Howe", "2026-10-03T02:15", R"("Repeat":"Daily")", "Next: Tomorrow at 02:45"},
        {"America/New_York", "2026-03-09T02:30", R"("Repeat":"Daily")", "Next: Tomorrow at 02:30"},
    };
    for (const auto& each : cases) {
        const auto due = std::string(each.due) + ":00";
        const bool zoned = each.members.find("Zone") != std::string_view::npos;
        // The clock starts at the item's own time, so the first tick rings. For the item with a
        // zone the PC is on UTC, where 02:30 in New York on 7 March, still five hours behind, is
        // 07:30.
        AlertRig rig(zoned ? "2026-03-07T07:30:00" : due, std::string(each.pc));
        rig.add_item(std::string(each.due), std::string(each.members));
        EXPECT_EQ(rig.tick(), 1) << each.members;
        EXPECT_EQ(must(rig.answer("alert"))["next"], each.next) << each.pc << each.members;
    }

    // Snoozed at 03:20 on 7 March until 03:00 the next day, it doesn't sleep through that day's time, which comes at
    // 03:30; for 24 hours, it does.
    AlertRig rig("2026-03-07T02:30:00", "America/New_York");
    rig.add_item("2026-03-07T02:30", R"("Repeat":"Daily")");
    rig.tick();
    rig.set_now("2026-03-07T03:20:00");
    EXPECT_EQ(must(rig.answer("snooze_past", choice("until", "", "3"))), "");
    // A day's length by the clock face would end at 03:20, before the 03:30 occurrence, and give
    // an empty answer. The hours are real ones: with one hour skipped, 24 of them end at 04:20.
    EXPECT_EQ(must(rig.answer("snooze_past", choice("hours", "24"))), "tomorrow at 03:30");

    // The question sets that time beside the snooze's end, which is told on the PC's clock: so is the time, of a
    // reminder in Tokyo too (09:00 there is 19:00 here).
    AlertRig tokyo("2026-03-01T19:00:00", "America/New_York");
    tokyo.add_item("2026-03-02T09:00", R"("Repeat":"Daily","Zone":"Asia/Tokyo")");
    EXPECT_EQ(tokyo.tick(), 1);
    EXPECT_EQ(must(tokyo.answer("snooze_hint", choice("hours", "25"))), "Alerts again tomorrow at 20:00:00");
    // The next occurrence is at 19:00 on 2 March here. Twenty-five hours from 19:00 on 1 March end
    // at 20:00 and sleep through it; twenty-three end at 18:00, so the answer is empty.
    EXPECT_EQ(must(tokyo.answer("snooze_past", choice("hours", "25"))), "tomorrow at 19:00");
    EXPECT_EQ(must(tokyo.answer("snooze_past", choice("hours", "23"))), "");
}

TEST(AlertWindow, SaysWhenAnEventThatStartsInTheHourTheClockSkippedBegins)
{
    // Such a start is read an hour on (half an hour on Lord Howe), as python3-dateutil reads it, which is when
    // its alerts ring: before that moment it is still to come, and then begins.
    struct Case {
        std::string_view pc, due, members, early, start, begins;
    };
    // The last column is the moment in UTC at which the event begins. In New York 02:30 is read as
    // 03:30, four hours behind UTC and so 07:30; on Lord Howe 02:15 is read as 02:45, eleven hours
    // ahead and so 15:45 the day before.
    const Case cases[] = {
        {"America/New_York", "2026-03-08T02:30", "", "2026-03-08T07:15", "today at 03:30", "2026-03-08T07:30"},
        {"UTC", "2026-03-08T02:30", R"(,"Zone":"America/New_York")", "2026-03-08T07:15", "today at 07:30",
         "2026-03-08T07:30"},
        {"Australia/Lord_Howe", "2026-10-04T02:15", "", "2026-10-03T15:35", "today at 02:45", "2026-10-03T15:45"},
    };
    for (const auto& each : cases) {
        AlertRig rig("2026-03-01T00:00:00", std::string(each.pc));
        rig.add_item(std::string(each.due), fmt::format(R"("Kind":"Event","Alert":[15,10,0]{})", each.members));
        // Sets the clock by UTC, since a local reading near the skipped hour could be one that
        // does not exist. The tick must come before the question, so that the alerts due by then
        // have popped up.
        const auto view_at = [&](std::string_view utc, std::chrono::seconds later = {}) {
            rig.clock().set(zones::utc_instant(at(std::string(utc))) + later);
            rig.tick();
            return must(rig.answer("alert"));
        };
        const auto early = view_at(each.early);
        EXPECT_EQ(early["start"], each.start) << each.pc;
        EXPECT_EQ(early["starting"], "") << each.pc;
        // The starting minute includes its 59th second and ends at the 60th, counted from the
        // moment the event is read as, not from the time written in it.
        EXPECT_TRUE(has(view_at(each.begins, std::chrono::seconds(59)), R"("start":"","starting":"Starting now")"))
            << each.pc;
        EXPECT_EQ(view_at(each.begins, std::chrono::seconds(60))["starting"], "Already started") << each.pc;
    }

    // One at a reading that the clock shows twice began at the first: in the second it is not to come again.
    AlertRig twice("2026-11-01T01:30:00", "America/New_York");
    twice.add_item("2026-11-01T01:30", R"("Kind":"Event","Alert":0)");
    EXPECT_EQ(twice.tick(), 1);
    // Forty minutes after the first 01:30 the clock has gone back at 02:00 and shows 01:10. By the
    // reading alone the event would still be twenty minutes away.
    twice.advance(std::chrono::minutes(40));
    EXPECT_TRUE(has(must(twice.answer("alert")), R"("start":"","starting":"Already started")"));
}

TEST(AlertWindow, TellsAReminderAtATimeThatTheClockSkipsAsItComes)
{
    // Read as python3-dateutil's resolve_imaginary and zoneinfo read it: its window, early until then, names that
    // moment as the clock shows it.
    const std::array<std::array<std::string_view, 5>, 3> cases{{
        {"America/New_York", "2026-03-08T02:30", "", "2026-03-08T07:15", "Sun 8 Mar 2026   03:30"},
        {"UTC", "2026-03-08T02:30", R"(,"Zone":"America/New_York")", "2026-03-08T07:15",
         "Sun 8 Mar 2026   03:30   New York · 07:30 here"},
        {"Australia/Lord_Howe", "2026-10-04T02:15", "", "2026-10-03T15:35", "Sun 4 Oct 2026   02:45"},
    }};
    for (const auto& [pc, due, members, early, when] : cases) {
        AlertRig rig("2026-03-01T00:00:00", std::string(pc));
        rig.add_item(std::string(due), fmt::format(R"("Alert":15{})", members));
        rig.clock().set(zones::utc_instant(at(std::string(early))));
        EXPECT_EQ(rig.tick(), 1) << pc;
        const auto view = must(rig.answer("alert"));
        EXPECT_EQ(view["early"], true) << pc;
        EXPECT_EQ(view["when"], when) << pc;
    }
}

TEST(AlertWindow, StaysThatOfAReminderWhoseTimeRangWhenTheClockComesBeforeIt)
{
    // A reminder at 10:00 rings then, or an hour before; then the PC's clock shows an earlier time: it moves west or
    // is set back. The window of the time itself keeps its snooze, as that alert rang; that of the hour before stays
    // early until its time comes.
    struct Case {
        std::string_view members, to, set_to;
        bool early;
    };
    // The zone or the reading to change to; an empty one leaves that part as it is. In the fourth
    // case 09:02 in Kolkata becomes 03:32 in UTC, so 10:00 is still ahead. In the last it becomes
    // 17:17 on Chatham, where 10:00 has passed, so the window is no longer early.
    const Case cases[] = {
        {"", "UTC", "", false},
        {"", "America/New_York", "", false},
        {"", "", "2026-03-03T09:02:00", false},
        {R"("Alert":60)", "UTC", "", true},
        {R"("Alert":60)", "Pacific/Chatham", "", false},
    };
    for (const auto& each : cases) {
        AlertRig rig("2026-03-03T08:59:00", "Asia/Kolkata");
        rig.add_item("2026-03-03T10:00", each.members);
        // Goes to the moment of the alert: 10:00 without an `Alert` member, 09:00 with one of 60
        // minutes. The rig was built at 08:59 so that neither has passed before the item is added.
        rig.set_now(each.members.empty() ? "2026-03-03T10:00:00" : "2026-03-03T09:00:00");
        EXPECT_EQ(rig.tick(), 1);
        rig.advance(std::chrono::minutes(2));
        if (!each.to.empty())
            rig.desktop().session.zone = std::string(each.to);
        if (!each.set_to.empty())
            rig.set_now(each.set_to);
        rig.tick();
        EXPECT_EQ(must(rig.answer("alert"))["early"], each.early) << each.members << each.to << each.set_to;
    }
}

// A daily reminder of 2 March that has just rung, with its window "alert-1" open. It repeats, so
// doing it moves it to 3 March at 09:00 instead of ending it.
class AlertingReminder : public testing::Test {
protected:
    AlertingReminder()
    {
        rig.add_item("2026-03-02T09:00", R"("Repeat":"Daily")");
        rig.tick();
    }

    AlertRig rig;
};

// Closing the window without pressing anything counts as doing the reminder: it goes on to its
// next day.
TEST_F(AlertingReminder, IsDoneWhenItsWindowIsClosed)
{
    rig.context().windows.close("alert-1");
    rig.settle();
    EXPECT_TRUE(has(rig.row(0), R"("Due":"2026-03-03T09:00:00","Status":"Pending")"));
}

TEST_F(AlertingReminder, LosesItsWindowToAnyAnswerAndGetsItBackByUndo)
{
    const std::pair<std::string_view, std::string> answers[] = {
        {"alert_done", "{}"},
        {"alert_dismiss", "{}"},
        {"alert_snooze", choice("hours", "1")},
        {"snooze_item", choice("hours", "1")},
        {"complete", R"({"ids":[1]})"},
        {"delete", R"({"ids":[1]})"},
        {"delete_occurrence", R"({"id":1,"at":"2026-03-02T09:00:00","scope":"This"})"},
    };
    for (const auto& [command, arguments] : answers) {
        must(rig.answer(command, arguments));
        EXPECT_FALSE(rig.has_window()) << command;
        // Undo puts back the state that the next answer starts from, so all of them can share one
        // rig. It does not open the window itself; the next tick does, because the reminder is due
        // again.
        rig.undo(rig.notice());
        EXPECT_EQ(rig.tick(), 1) << command;
        EXPECT_TRUE(has(rig.row(0), R"("Due":"2026-03-02T09:00:00","Status":"Due")"));
    }
}

TEST_F(AlertingReminder, IsNotTouchedByAStaleWindow)
{
    must(rig.call("complete", R"({"ids":[1]})"));
    const auto completed = rig.items();
    for (const auto* const command : {"alert_done", "alert_dismiss", "alert_snooze"}) {
        // Opens a window for an item that no longer alerts, as if it had been left over. Each
        // press still succeeds and closes the window, but the item stays as the completion left
        // it.
        rig.context().windows.show_alert(ItemNumber(1));
        must(rig.answer(command, choice("hours", "1")));
        EXPECT_FALSE(rig.has_window());
        EXPECT_EQ(rig.items(), completed) << command;
    }
}

/// Another device's copy of the alerting reminder, installed as a sync does it: renamed there, and standing as it
/// stood on that device when it was saved.
void take_copy_from_elsewhere(AlertRig& rig, std::string_view fields)
{
    // The copy is built from the row as it stands, so it is still the same item; the title and the
    // given fields alone differ.
    auto copy = must(core::item_from_json(with(rig.row(0), fmt::format(R"("Title":"Tea with Ann",{})", fields))));
    must(rig.store().lock_items().install({std::move(copy)}));
}

TEST_F(AlertingReminder, TakesAPressThatASyncOvertookAtTheSameOccurrence)
{
    struct Case {
        std::string_view elsewhere;
        std::string_view command;
        std::string_view after;
    };
    // What decides is the occurrence, not the status: in the first five cases the copy is still
    // due on 2 March at 09:00, so the press takes effect, even on one snoozed elsewhere.
    const Case cases[] = {
        {R"("Status":"Overdue")", "alert_done", R"("Due":"2026-03-03T09:00:00","Status":"Pending")"},
        {R"("Status":"Pending")", "alert_done", R"("Due":"2026-03-03T09:00:00","Status":"Pending")"},
        {R"("Status":"Snoozed","SnoozeUntil":"2026-03-02T12:10:00")", "alert_done",
         R"("Due":"2026-03-03T09:00:00","Status":"Pending")"},
        {R"("Status":"Overdue")", "alert_snooze", R"("Due":"2026-03-02T09:00:00","Status":"Snoozed")"},
        {R"("Status":"Pending")", "alert_dismiss", R"("Due":"2026-03-02T09:00:00","Status":"Overdue")"},
        // Moved on there, or moved to later: the occurrence shown is no longer the item's, so nothing is done.
        {R"("Status":"Pending","Due":"2026-03-02T15:00:00")", "alert_done",
         R"("Due":"2026-03-02T15:00:00","Status":"Pending")"},
        {R"("Status":"Pending","Due":"2026-03-03T09:00:00")", "alert_snooze",
         R"("Due":"2026-03-03T09:00:00","Status":"Pending")"},
        {R"("Status":"Done")", "alert_dismiss", R"("Status":"Done")"},
    };
    for (const auto& [elsewhere, command, after] : cases) {
        // A fresh rig in place of the fixture's, as every case changes the item and installs
        // another copy over it.
        AlertRig rig;
        rig.add_item("2026-03-02T09:00", R"("Repeat":"Daily")");
        ASSERT_EQ(rig.tick(), 1);
        EXPECT_EQ(must(rig.answer("alert"))["at"], "2026-03-02T09:00:00");
        take_copy_from_elsewhere(rig, elsewhere);
        // `at` is the occurrence the window showed when it was opened. The command compares it
        // with the item as it is now, which a sync may have changed underneath.
        const auto press = with(parsed(choice("hours", "1")), R"("at":"2026-03-02T09:00:00")");
        EXPECT_EQ(rig.answer(command, json::to_text(press)), parsed("null")) << elsewhere << command;
        rig.settle();
        EXPECT_FALSE(rig.has_window()) << elsewhere << command;
        // The title shows that the press was applied to the synced copy and did not write back the
        // older item the window was opened for.
        EXPECT_TRUE(has(rig.row(0), fmt::format(R"("Title":"Tea with Ann",{})", after))) << elsewhere << command;
    }
}

TEST_F(AlertingReminder, SaysWhenASnoozeWouldEnd)
{
    rig.set_now("2026-03-02T14:20:37");
    // An unknown mode counts as minutes, and leading zeros are allowed: "010" at 14:20:37 gives
    // 14:30:37. An hour that has passed today means tomorrow. An amount with a sign gives an empty
    // hint instead of an error.
    const std::pair<std::string, std::string_view> cases[] = {
        {choice("whatever", "010"), "Alerts again at 14:30:37"},
        {choice("until", "", "9"), "Alerts again tomorrow at 09:00:00"},
        {choice("days", "3"), "Alerts again Thu 5 Mar at 14:20:37"},
        {choice("minutes", "+5"), ""},
    };
    for (const auto& [arguments, hint] : cases)
        EXPECT_EQ(must(rig.answer("snooze_hint", arguments)), hint);
    // Counting now begins at the full minute: 14:20:37 becomes 14:20:00, and an hour later is
    // 15:20:00.
    must(rig.store().change_settings([](store::Settings& settings) { settings.snooze_from = "Minute"; }));
    EXPECT_EQ(must(rig.answer("snooze_hint", choice("hours", "1"))), "Alerts again at 15:20:00");

    // A snooze that ends exactly at the next occurrence already counts as sleeping through it; one
    // that ends an hour earlier gives an empty answer.
    EXPECT_EQ(must(rig.call("snooze_past", choice("until", "", "9"))), "tomorrow at 09:00");
    EXPECT_EQ(must(rig.call("snooze_past", choice("until", "", "8"))), "");
    // The time wraps at midnight and keeps two digits: 23:50 plus 15 minutes is 00:05.
    EXPECT_EQ(must(rig.call("snooze_shift", R"({"hour":"23","minute":"50","by":15})")), parsed(R"(["00","05"])"));
}

TEST(Snooze, CountsBackFromAnEventsStartOrRefusesAndKeepsTheWindow)
{
    AlertRig rig;
    rig.add_item("2026-03-02T22:00", R"("Kind":"Event","Alert":60,"Zone":"Asia/Tokyo")");
    rig.tick();
    // The event starts at 22:00 in Tokyo, 13:00 here, and alerts at 12:00. Seventy minutes before
    // its start would be 11:50, which has passed.
    EXPECT_EQ(error_of(rig.answer("alert_snooze", choice("minutes", "70", "", true))),
              "That's already past: choose less time before its start.");
    EXPECT_EQ(error_of(rig.answer("alert_snooze", choice("minutes", "1000"))), "Enter a number from 1 to 999.");
    EXPECT_EQ(error_of(rig.answer("alert_snooze", choice("until", "", "24"))), "Enter a time like 14:30.");
    EXPECT_EQ(error_of(rig.call("snooze_item", choice("hours", "1"))), "Only a reminder still to do can be snoozed.");
    EXPECT_TRUE(rig.has_window());

    // The end is stored on the event's own clock, 21:45 in Tokyo, and so comes at 12:45 here:
    // nothing rings a minute earlier.
    must(rig.answer("alert_snooze", choice("minutes", "15", "", true)));
    EXPECT_EQ(rig.row(0)["SnoozeUntil"], "2026-03-02T21:45:00");
    EXPECT_EQ(rig.tick_at("12:44"), 0);
    EXPECT_EQ(rig.tick_at("12:45"), 1);
}

TEST(CustomAlert, SaysWhenItFiresOrWhatIsWrong)
{
    struct Case {
        /// Changes to a reminder today at 15:00; none for no draft.
        std::optional<std::string_view> draft;
        std::string_view mode, amount, hour, expected;
    };
    // An alert is either a number of minutes before or, for days and weeks with an hour, text such
    // as "7d 09:00". Forty hours before 15:00 are 2400 minutes and end at 23:00 two days earlier;
    // 673 hours are one more than four weeks. An hour equal to the item's time means the start for
    // an event, but the day before for a reminder. For an all-day event the minutes count from
    // midnight: two days less nine hours are 2340.
    const Case cases[] = {
        {"", "minutes", "30", "", "30: Alerts at 14:30 (30 minutes before)"},
        {"", "hours", "40", "", "2400: Alerts 2 days before at 23:00 (1 day 16 hours before)"},
        {"", "hours", "673", "", "An alert can be up to 4 weeks before."},
        {"", "until", "", "15", "1440: Alerts the day before at 15:00 (1 day before)"},
        {R"("event":true)", "until", "", "15", "0: Alerts at 15:00 (At the start)"},
        {R"("event":true)", "days", "0", "15", R"("0d 15:00": Alerts today at 15:00)"},
        {"", "days", "0", "15", "On the day, it has to be before its time: an earlier time, or 1 day before."},
        {R"("picked":"2026-03-10")", "weeks", "+1", "9", R"("7d 09:00": Alerts tomorrow at 09:00)"},
        {R"("event":true,"allDay":true)", "days", "2", "9", "2340: Alerts Sat 28 Feb at 09:00"},
        {"", "months", "13", "9", "Enter a number of months from 1 to 12."},
        {R"("hour":"")", "minutes", "5", "", "Enter its time first."},
        {std::nullopt, "minutes", "90", "", "90: 1 hour 30 minutes before"},
        {std::nullopt, "weeks", "3", "", "4320: 3 days before"},
        {std::nullopt, "days", "29", "", "Enter a number of days from 1 to 28."},
    };
    FormRig rig;
    for (const auto& each : cases) {
        const auto answer =
            rig.call_with("custom_alert", each.draft ? rig.draft(*each.draft) : json::Value(),
                          fmt::format(R"("allDay":true,"mode":"{}","amount":"{}","hour":"{}","minute":"00")", each.mode,
                                      each.amount, each.hour));
        // The expected text joins both parts of an answer, or holds the error alone. As JSON, the
        // day form keeps its quotes and a number of minutes has none.
        EXPECT_EQ(answer ? fmt::format("{}: {}", json::to_text((*answer)["alert"]), (*answer)["text"].text())
                         : error_of(answer),
                  each.expected);
    }

    const auto shifted = [&](std::int64_t by) {
        return must(
            rig.call_with("custom_alert_shift", rig.draft(), fmt::format(R"("hour":"14","minute":"55","by":{})", by)));
    };
    // Shifting stops at the ends of the range instead of wrapping: 14:55 plus 10 stays at 14:59,
    // one minute before 15:00, and far back it stops at 15:00 the day before, 1440 minutes.
    EXPECT_TRUE(has(shifted(10), R"("alert":1,"hour":"14","minute":"59")"));
    EXPECT_TRUE(has(shifted(-5000), R"("alert":1440,"hour":"15","minute":"00")"));
}

TEST(CustomAlert, NamesItsDayOnTheClockOfItsTime)
{
    // Just after midnight in Berlin it is still the evening before in New York.
    FormRig rig("2027-01-01T00:30:00", "Europe/Berlin");
    const auto event = rig.draft(
        R"("event":true,"picked":"2027-01-01","hour":"10","minute":"00","zone":"America/New_York","country":"US")");
    for (const auto& [hour, text] : std::initializer_list<std::pair<std::string_view, std::string_view>>{
             {"08", "Alerts tomorrow at 08:00"},
             {"20", "Alerts today at 20:00"},
         }) {
        // In New York it is 18:30 on 31 December and the event is on 1 January. On its own day,
        // 08:00 is therefore tomorrow; one day before, 20:00 is still to come today. On Berlin's
        // clock both days would be named differently.
        const auto typed = fmt::format(R"("allDay":false,"mode":"days","amount":"{}","hour":"{}","minute":"00")",
                                       hour == "08" ? 0 : 1, hour);
        EXPECT_EQ(must(rig.call_with("custom_alert", event, typed))["text"], text) << hour;
    }
}

} // namespace
} // namespace tavix::test
