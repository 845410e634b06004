#include "commands/alerts/alert_rig.h"
#include "windows/labels.h"

#include <set>

namespace tavix::test {
namespace {

using namespace std::chrono_literals;

/// A PC's way while a persistent alert is up: the zone it moves to, at which minute, and when the program restarts.
struct Journey {
    std::string_view to;
    std::string_view members = ""; ///< more of the item, before its persistence
    bool snoozed = false;          ///< snoozed for ten minutes as it first pops
    int moves_at = 2;
    int restarts_at = 0; ///< 0: the program runs on
    int hours = 14;
};

/// Adds a persistent alert due at 10:00, to come back twice five minutes apart, lets it pop and walks on minute by
/// minute along the journey: the minutes after 10:00 at which it pops again.
std::vector<int> returns_along(AlertRig& rig, const Journey& journey)
{
    rig.add_item("2026-03-02T10:00",
                 std::string(journey.members) + R"("Persistent":true,"Again":{"Every":5,"Times":2})");
    EXPECT_EQ(rig.tick(), 1);
    if (journey.snoozed)
        must(rig.answer("alert_snooze", R"({"mode":"minutes","amount":"10","hour":"","minute":"","before":false})"));
    std::vector<int> pops;
    for (int minute = 1; minute <= journey.hours * 60; ++minute) {
        rig.advance(1min);
        if (minute == journey.moves_at)
            rig.desktop().session.zone = std::string(journey.to);
        if (minute == journey.restarts_at)
            rig.restart();
        if (rig.tick() > 0)
            pops.push_back(minute);
    }
    return pops;
}

TEST(Alerts, PopOnceForEachOfAReminderTimes)
{
    AlertRig rig;
    rig.add_item("2026-03-02T13:00", R"("Alert":15)");
    EXPECT_EQ(rig.tick_at("12:44:59"), 0);
    EXPECT_EQ(rig.tick_at("12:45"), 1);
    EXPECT_TRUE(has(rig.row(0), R"("Status":"Due","Fired":"2026-03-02T12:45:00")"));
    must(rig.answer("alert_dismiss"));
    EXPECT_FALSE(rig.has_window());
    EXPECT_EQ(rig.tick_at("12:59"), 0);
    EXPECT_EQ(rig.tick_at("13:00"), 1);
    EXPECT_EQ(rig.tick_at("13:30"), 0);
    must(rig.answer("alert_dismiss"));
    EXPECT_EQ(rig.row(0)["Status"], "Overdue");
    EXPECT_EQ(rig.tick_at("14:00"), 0);
}

TEST(Alerts, ComeBackAsOftenAsAskedAndAgainAfterASnooze)
{
    AlertRig rig;
    rig.add_item("2026-03-02T12:00", R"("Persistent":true,"Again":{"Every":5,"Times":2})");
    const auto pops_in_half_an_hour = [&] {
        int pops = 0;
        for (int cycle = 0; cycle < 30 * 60 / 7; ++cycle, rig.advance(7s))
            pops += rig.tick();
        return pops;
    };
    EXPECT_EQ(pops_in_half_an_hour(), 3);
    must(rig.answer("alert_snooze", R"({"mode":"minutes","amount":"5","hour":"","minute":"","before":false})"));
    EXPECT_EQ(pops_in_half_an_hour(), 3);
}

TEST(Alerts, ComeBackAsOftenAsAskedAfterTheyWereHeldBack)
{
    // A reminder or an event up at 10:00, to come back twice five minutes apart, left up or snoozed for ten minutes at
    // 10:01, and held back until 14:00: the PC sleeps, the session is locked or the program is closed. At 14:00 the
    // alert comes up as soon as it can and then back twice, though the program restarts between (at 14:02, and its
    // window comes back then): an event's `Fired`, which names its occurrence, tells that its returns began again.
    const std::function<void(AlertRig&, Instant)> away[] = {
        [](AlertRig& rig, Instant back) { rig.clock().sleep_until(back); },
        [](AlertRig& rig, Instant back) {
            rig.desktop().session.locked = true;
            for (; rig.clock().now() < back; rig.advance(1min))
                EXPECT_EQ(rig.tick(), 0);
            rig.desktop().session.locked = false;
        },
        [](AlertRig& rig, Instant back) { rig.restart([&] { rig.clock().set(back); }); },
    };
    for (const auto* const zone : {"UTC", "America/New_York", "Asia/Kolkata"}) {
        const auto back = *zones::zone_to_utc(*zones::Zone::find(zone), at("2026-03-02T14:00"));
        for (const std::string_view kind : {"", R"("Kind":"Event","End":"2026-03-02T23:00:00","Alert":0,)"}) {
            for (const auto& [snoozed, restarts] :
                 {std::pair{false, false}, {false, true}, {true, false}, {true, true}}) {
                for (int road = 0; road < std::ssize(away); ++road) {
                    AlertRig rig("2026-03-02T10:00:00", zone);
                    rig.add_item("2026-03-02T10:00",
                                 std::string(kind) + R"("Persistent":true,"Again":{"Every":5,"Times":2})");
                    EXPECT_EQ(rig.tick(), 1);
                    rig.advance(1min);
                    EXPECT_EQ(rig.tick(), 0);
                    if (snoozed)
                        must(rig.answer("alert_snooze",
                                        R"({"mode":"minutes","amount":"10","hour":"","minute":"","before":false})"));
                    away[road](rig, back);
                    std::vector<int> pops;
                    for (int minute = 0; minute <= 60; ++minute, rig.advance(1min)) {
                        if (restarts && minute == 2)
                            rig.restart();
                        if (rig.tick() > 0)
                            pops.push_back(minute);
                    }
                    EXPECT_EQ(pops, (restarts ? std::vector{0, 2, 5, 10} : std::vector{0, 5, 10}))
                        << zone << road << snoozed << restarts << kind;
                }
            }
        }
    }
}

TEST(Alerts, ComeBackInRealMinutesAfterTheClockIsSetBackWhileTheyAreUp)
{
    // Up at 10:00 and back at 10:05; at 10:07 the clock is set back an hour. Its last return comes five real
    // minutes after the one before, at 09:10, not at 10:10 an hour later; an alert that the clock brings again
    // doesn't ring again, answered or not.
    for (const auto* const zone : {"UTC", "America/New_York", "Asia/Kolkata"}) {
        AlertRig rig("2026-03-02T10:00:00", zone);
        rig.add_item("2026-03-02T10:00", R"("Persistent":true,"Again":{"Every":5,"Times":2})");
        rig.add_item("2026-03-02T10:30", R"("Alert":30)");
        std::vector<int> pops;
        for (int minute = 0; minute <= 6; ++minute, rig.advance(1min)) {
            if (rig.tick() > 0)
                pops.push_back(minute);
        }
        EXPECT_EQ(pops, (std::vector{0, 5})) << zone;
        must(rig.call("alert_dismiss", "{}", "alert-2"));
        rig.set_now("2026-03-02T09:07:00");
        pops.clear();
        for (int minute = 0; minute <= 85; ++minute, rig.advance(1min)) {
            if (rig.tick() > 0)
                pops.push_back(minute);
        }
        // At 10:30, the second item's own time.
        EXPECT_EQ(pops, (std::vector{3, 83})) << zone;
    }
}

TEST(Alerts, KeepWhatTheyKnowOfMomentsWhenASyncBringsChangesFromElsewhere)
{
    // Up at 10:00, back at 10:05, and the clock set back an hour at 10:07; then another device renames another item,
    // and the sync takes that in. The alert's last return still comes five real minutes after the one before.
    AlertRig rig("2026-03-02T10:00:00");
    rig.add_item("2026-03-02T10:00", R"("Id":"a","Persistent":true,"Again":{"Every":5,"Times":2})");
    rig.add_item("2026-03-03T10:00", R"("Id":"b")");
    std::vector<int> pops;
    for (int minute = 0; minute <= 6; ++minute, rig.advance(1min)) {
        if (rig.tick() > 0)
            pops.push_back(minute);
    }
    EXPECT_EQ(pops, (std::vector{0, 5}));
    rig.set_now("2026-03-02T09:07:00");
    EXPECT_EQ(rig.tick(), 0);
    auto merged = rig.items();
    merged.at(1).title = "Jam";
    must(rig.store().lock_items().install(std::move(merged)));
    pops.clear();
    for (int minute = 0; minute <= 70; ++minute, rig.advance(1min)) {
        if (rig.tick() > 0)
            pops.push_back(minute);
    }
    EXPECT_EQ(pops, (std::vector{3}));
}

TEST(Alerts, ComeBackInRealMinutesAfterTheClockIsSetForwardWhileTheyAreUp)
{
    // Up at 10:00 and back at 10:05; at 10:07 a person sets the clock an hour forward, and the PC doesn't sleep. The
    // alert was heard all along: its last return comes five real minutes after the one before, at 11:10, and its
    // count doesn't start again as after a sleep.
    for (const auto* const zone : {"UTC", "America/New_York", "Asia/Kolkata"}) {
        AlertRig rig("2026-03-02T10:00:00", zone);
        rig.add_item("2026-03-02T10:00", R"("Persistent":true,"Again":{"Every":5,"Times":2})");
        std::vector<int> pops;
        for (int minute = 0; minute <= 6; ++minute, rig.advance(1min)) {
            if (rig.tick() > 0)
                pops.push_back(minute);
        }
        EXPECT_EQ(pops, (std::vector{0, 5})) << zone;
        rig.set_now("2026-03-02T11:07:00");
        pops.clear();
        for (int minute = 0; minute <= 30; ++minute, rig.advance(1min)) {
            if (rig.tick() > 0)
                pops.push_back(minute);
        }
        EXPECT_EQ(pops, (std::vector{3})) << zone;
    }
}

TEST(Alerts, WaitWhileTheSessionIsLockedUnlessToldNotTo)
{
    AlertRig rig;
    rig.add_item("2026-03-02T12:00");
    rig.add_item("2026-03-02T12:00", R"("Kind":"Event","End":"2026-03-02T12:30:00","Alert":0)");
    rig.desktop().session.locked = true;
    rig.take_events();
    EXPECT_EQ(rig.tick_at("12:10:00") + rig.tick_at("12:10:02") + rig.tick_at("12:11"), 0);
    EXPECT_EQ(rig.take_event_names(), (std::vector<std::string>{"changed", "changed"}));

    must(rig.store().change_settings([](store::Settings& settings) { settings.wait_locked = false; }));
    EXPECT_EQ(rig.tick_at("12:40"), 1);
    EXPECT_TRUE(rig.has_window());
}

TEST(Alerts, KeepQuietHoursAndMutedShares)
{
    AlertRig rig;
    rig.receive_share("muted", "view");
    rig.add_item("2026-03-02T23:00");
    rig.add_item("2026-03-02T23:00", R"("Loud":true)");
    const auto muted = rig.item(rig.add_item("2026-03-01T23:00", R"("Share":"muted","Repeat":"Daily")"));
    must(rig.store().change_settings([](store::Settings& settings) { settings.quiet_on = true; }));
    EXPECT_EQ(rig.tick_at("23:30"), 1);
    EXPECT_EQ(rig.tick_at("2026-03-03T06:59"), 0);
    EXPECT_EQ(rig.tick_at("2026-03-03T07:00"), 1);
    EXPECT_EQ(rig.items()[2], muted);
}

TEST(Alerts, CatchUpAfterALongSleepWithOneAlertEach)
{
    AlertRig rig;
    rig.add_item("2026-03-03T09:00", R"("Repeat":"Daily","Times":9,"Skip":["2026-03-04"])");
    rig.add_item("2026-03-03T09:00", R"("Repeat":"Daily","Times":1)");
    rig.add_item("2016-03-03T09:30", R"("Repeat":"Hourly","Status":"Overdue","EndDate":"2026-03-05")");
    // Left up when the program ended: it moves on too, and its window comes once.
    rig.add_item("2026-03-03T09:00", R"("Repeat":"Daily","Status":"Due","Fired":"2026-03-03T09:00:00",
        "SnoozeUntil":"2026-03-03T09:10:00")");
    EXPECT_EQ(rig.tick_at("2026-03-06T10:00"), 4);
    EXPECT_TRUE(has(rig.row(3), R"("Due":"2026-03-06T09:00:00","Status":"Due","Fired":"2026-03-06T10:00:00")"));
    EXPECT_TRUE(rig.row(3)["SnoozeUntil"].is_null());
    EXPECT_TRUE(has(rig.row(0), R"("Due":"2026-03-06T09:00:00","Times":7,"Status":"Due")"));
    EXPECT_EQ(rig.row(1)["Due"], "2026-03-03T09:00:00");
    EXPECT_EQ(rig.row(2)["Due"], "2026-03-05T23:30:00");
    EXPECT_EQ(rig.tick(), 0);
    EXPECT_EQ(rig.tick_at("2026-03-07T09:00"), 2);
}

TEST(Alerts, GetTheirWindowsBackAfterARestart)
{
    AlertRig rig;
    rig.add_item("2026-03-02T12:00", R"("Kind":"Event","Repeat":"Daily","Alert":0)");
    EXPECT_EQ(rig.tick(), 1);
    rig.restart();
    EXPECT_EQ(rig.tick_at("15:00"), 1);
    EXPECT_EQ(rig.tick(), 0);
    must(rig.answer("alert_dismiss"));
    EXPECT_EQ(rig.tick_at("2026-03-03T12:00"), 1);
}

TEST(Alerts, ThatComeTogetherOpenInTheOrderOfTheirTimesTheLatestInFront)
{
    AlertRig rig;
    rig.add_item("2026-03-02T11:00");
    rig.add_item("2026-03-02T10:30", R"("Kind":"Event","End":"2026-03-02T13:00:00","Alert":0)");
    // In New York, so at 11:30 on the PC's clock.
    rig.add_item("2026-03-02T06:30", R"("Zone":"America/New_York")");
    // Left up when the program ended.
    rig.add_item("2026-03-02T10:00", R"("Status":"Due","Fired":"2026-03-02T10:00:00","Alerted":"2026-03-02T10:00:00")");
    rig.add_item("2026-03-02T08:00");
    EXPECT_EQ(rig.tick_at("12:00"), 5);
    EXPECT_EQ(rig.desktop().windows.labels(),
              (std::vector<std::string>{"alert-5", "alert-4", "alert-2", "alert-1", "alert-3"}));
}

/// Types a sentence into the title of a new item's form, as its page does, and saves the item.
void quick_add(AlertRig& rig, std::string_view sentence, std::string_view request)
{
    const auto form = must(rig.open(request));
    const auto reading = must(rig.call("quick_parse", json::Object{{"text", sentence}}))["quick"];
    const auto filled = must(
        rig.call("quick_apply", json::Object{{"draft", form["draft"]}, {"base", form["draft"]}, {"quick", reading}}));
    must(rig.call("form_save", json::Object{{"draft", with(filled, "\"title\":" + json::to_text(reading["title"]))}}));
}

TEST(Alerts, WaitAtTheStartForASyncOnItsWayHoweverSlowlyItGoes)
{
    // A slow PC or a slow server: the first pull is under way before the ten seconds are up, and ends after them.
    AlertRig rig;
    rig.add_item("2026-03-02T12:00");
    rig.sign_in();
    EXPECT_EQ(rig.tick_at("12:00"), 0);
    rig.advance(5s);
    rig.context().sync.note_pull_begun();
    rig.advance(20s);
    EXPECT_EQ(rig.tick(), 0);
    rig.context().sync.note_pull();
    EXPECT_EQ(rig.tick(), 1);

    // A pull that never ends holds them no longer than a request and the work on either side of it can take.
    AlertRig stuck;
    stuck.add_item("2026-03-02T12:00");
    stuck.sign_in();
    stuck.context().sync.note_pull_begun();
    EXPECT_EQ(stuck.tick_at("12:00"), 0);
    stuck.advance(59s);
    EXPECT_EQ(stuck.tick(), 0);
    stuck.advance(1s);
    EXPECT_EQ(stuck.tick(), 1);
}

TEST(Alerts, WaitAtTheStartAndAfterASleepOfASignedInDeviceForASyncButNotLong)
{
    // What was answered on another device meanwhile arrives with the sync.
    for (const bool pulls : {true, false}) {
        AlertRig rig;
        rig.add_item("2026-03-02T12:00");
        rig.add_item("2026-03-02T18:00");
        rig.sign_in();
        const auto ends_wait = [&] {
            if (pulls)
                rig.context().sync.note_pull();
            else
                rig.advance(1s);
        };
        EXPECT_EQ(rig.tick_at("12:00"), 0);
        rig.advance(9s);
        EXPECT_EQ(rig.tick(), 0);
        ends_wait();
        EXPECT_EQ(rig.tick(), 1) << pulls;

        // The PC sleeps through the second item's time.
        EXPECT_EQ(rig.tick_at("19:00"), 0);
        rig.advance(9s);
        EXPECT_EQ(rig.tick(), 0);
        ends_wait();
        EXPECT_EQ(rig.tick(), 1) << pulls;

        // While the PC is awake, alerts come at their time.
        rig.add_item("2026-03-02T19:30");
        rig.advance(30min);
        EXPECT_EQ(rig.tick(), 1) << pulls;
    }
}

TEST(Alerts, ComeAtOnceForAnItemAddedAfterItsAlertTime)
{
    AlertRig rig;
    quick_add(rig, "Call with Lee in 2 minutes", R"("event":true)");
    EXPECT_TRUE(has(rig.row(0), R"("Title":"Call with Lee","Due":"2026-03-02T12:02:00","Alert":15)"));
    EXPECT_EQ(rig.tick(), 1);
    EXPECT_TRUE(rig.has_window());
    EXPECT_EQ(rig.tick_at("12:01"), 0);
    must(rig.answer("alert_dismiss"));
    EXPECT_EQ(rig.tick_at("12:02") + rig.tick_at("12:20"), 0);
}

TEST(Alerts, OfANewItemComeAtOnceOnlyWhileItsOccurrenceIsToBegin)
{
    // At noon: the draft's changes, and whether it pops at once.
    const std::pair<std::string_view, int> cases[] = {
        {R"("hour":"12","minute":"05","alerts":[15])", 1},
        {R"("hour":"12","minute":"05","alerts":[30,5])", 1},
        {R"("hour":"12","minute":"05","alerts":[])", 0},
        {R"("hour":"11","minute":"00","alerts":[15])", 0},
        {R"("event":true,"hour":"12","minute":"05","toHour":"12","toMinute":"30","alerts":[15])", 1},
        {R"("event":true,"hour":"12","minute":"30","toHour":"13","toMinute":"00","alerts":[15])", 0},
        {R"("event":true,"hour":"11","minute":"50","toHour":"12","toMinute":"30","alerts":[15])", 0},
        {R"("event":true,"allDay":true,"picked":"2026-03-03","toDay":"2026-03-03","alerts":[900])", 1},
        {R"("event":true,"picked":"2026-02-23","hour":"11","minute":"50","toHour":"12","toMinute":"30",
            "repeat":"Daily","alerts":[15])",
         0},
    };
    for (const auto& [changes, pops] : cases) {
        AlertRig rig;
        must(rig.call_with("form_save", rig.draft(changes)));
        EXPECT_EQ(rig.tick(), pops) << changes;
        EXPECT_EQ(rig.tick_at("12:01"), 0) << changes;
    }
}

TEST(Alerts, OfANewItemComeOnceAcrossRestarts)
{
    AlertRig rig;
    quick_add(rig, "Call with Lee in 2 minutes", R"("event":true)");
    rig.restart();
    EXPECT_EQ(rig.tick(), 1);
    must(rig.answer("alert_dismiss"));
    rig.restart();
    EXPECT_EQ(rig.tick() + rig.tick_at("12:02"), 0);
}

TEST(Alerts, OfACopyComeAtOnceButOfAnEditedItemNotAgain)
{
    AlertRig rig;
    rig.add_item("2026-03-02T12:10",
                 R"("Kind":"Event","End":"2026-03-02T12:40:00","Alert":15,"Alerted":"2026-03-02T11:58:00")");
    EXPECT_EQ(rig.tick(), 0);
    must(rig.save(must(rig.open(R"("id":1)")), R"("title":"Stand-up")"));
    EXPECT_EQ(rig.tick(), 0);
    must(rig.save(must(rig.open(R"("id":1,"copy":true)"))));
    EXPECT_EQ(rig.tick(), 1);
    EXPECT_TRUE(rig.has_window("alert-2"));
}

TEST(Alerts, AllPopOnceOnAFullDisk)
{
    AlertRig rig;
    for (int count = 0; count < 50; ++count)
        rig.add_item("2026-03-02T12:00");
    const Unwritable full_disk(rig.store().items_path());
    EXPECT_EQ(rig.tick(), 50);
    EXPECT_TRUE(rig.has_window("alert-50"));
    EXPECT_FALSE(rig.answer("alert_done"));
    EXPECT_FALSE(rig.has_window());
    EXPECT_EQ(rig.tick(), 0);
}

TEST(Alerts, DoNotComeTwiceWhenTheClockIsTurnedBack)
{
    for (const auto* const members : {R"("Alert":5)", R"("Kind":"Event","End":"2026-03-02T14:00:00","Alert":0)"}) {
        AlertRig rig;
        rig.add_item("2026-03-02T13:00", members);
        EXPECT_EQ(rig.tick_at("13:00"), 1);
        EXPECT_EQ(rig.tick_at("12:10"), 0);
        must(rig.answer("alert_dismiss"));
        EXPECT_EQ(rig.tick_at("12:56") + rig.tick_at("13:00"), 0) << members;
    }
}

TEST(Alerts, ComeOnTimeAfterAClockAheadIsPutRight)
{
    // The PC starts by a wrong clock, days ahead on 5 March or three hours ahead on 2 March (as one that keeps
    // Moscow's time as UTC's), and is put right to noon on 2 March a minute later. The alerts that the wrong clock
    // brought on, answered or left up, come again at their own times: 13:45, 13:55 and 14:00, and the hourly one again
    // at 15:00.
    for (const auto* const zone : {"UTC", "America/New_York", "Asia/Kolkata"}) {
        for (const auto& [starts, answered] : {std::pair{"2026-03-05T13:58:00", true},
                                               {"2026-03-05T13:58:00", false},
                                               {"2026-03-02T14:58:00", true},
                                               {"2026-03-02T14:58:00", false}}) {
            AlertRig rig(starts, zone);
            rig.add_item("2026-03-01T14:00", R"("Kind":"Event","End":"2026-03-01T15:00:00","Repeat":"Daily",
                "Alert":15,"Alerted":"2026-03-01T13:45:00","Status":"Pending")");
            rig.add_item("2026-03-02T14:00", R"("Repeat":"Daily","Times":20,"Alert":5)");
            rig.add_item("2026-03-02T14:00", R"("Repeat":"Hourly")");
            EXPECT_EQ(rig.tick(), 3);
            if (answered) {
                for (const auto& label : rig.desktop().windows.labels())
                    must(rig.call("alert_dismiss", "{}", label));
            }
            rig.advance(1min);
            rig.set_now("2026-03-02T12:00:00");
            EXPECT_EQ(rig.tick(), 0) << zone << answered;
            EXPECT_FALSE(rig.has_window()) << zone << answered;
            EXPECT_TRUE(has(rig.row(1), R"("Due":"2026-03-02T14:00:00","Times":20,"Status":"Pending")")) << zone;
            EXPECT_EQ(rig.row(2)["Due"], "2026-03-02T14:00:00") << zone << answered;

            std::vector<int> pops;
            for (const auto* const time : {"13:44", "13:45", "13:54", "13:55", "13:59", "14:00", "14:59", "15:00"})
                pops.push_back(rig.tick_at(time));
            EXPECT_EQ(pops, (std::vector<int>{0, 1, 0, 1, 0, 1, 0, 1})) << zone << answered;
            EXPECT_EQ(rig.row(1)["Times"], 20) << zone << answered;
        }
    }
}

TEST(Alerts, ComeOnTimeAfterAClockDaysAheadThatRanForHoursIsPutRight)
{
    // The PC starts by a clock days ahead, on 5 March, and runs so for two and a half hours, the hourly reminder
    // moving on at each hour; put right to 13:28 on 2 March, it rings again from its own time, 14:00, not from 18:00
    // on 5 March, three days on.
    for (const auto* const zone : {"UTC", "America/New_York", "Asia/Kolkata", "Pacific/Chatham"}) {
        AlertRig rig("2026-03-05T14:58:00", zone);
        rig.add_item("2026-03-02T14:00", R"("Repeat":"Hourly")");
        for (int minute = 0; minute < 150; ++minute, rig.advance(1min)) {
            rig.tick();
            if (rig.has_window())
                must(rig.answer("alert_dismiss"));
        }
        rig.set_now("2026-03-02T13:28:00");
        std::vector<int> pops;
        for (const auto* const time : {"13:29", "13:59", "14:00", "14:59", "15:00"})
            pops.push_back(rig.tick_at(time));
        EXPECT_EQ(pops, (std::vector<int>{0, 0, 1, 0, 1})) << zone;
    }
}

TEST(Alerts, ComeBackAsOftenAsAskedAfterAClockDaysAheadThatTheySnoozedOnIsPutRight)
{
    // Rung at 10:00 on 5 March by a wrong clock, snoozed for ten minutes and up again at 10:10; the clock is then
    // put right to 10:12 on 2 March. The alert is up again for its own time, which has come, and comes back twice.
    for (const auto* const zone : {"UTC", "America/New_York", "Asia/Kolkata"}) {
        AlertRig rig("2026-03-05T10:00:00", zone);
        rig.add_item("2026-03-02T10:00", R"("Persistent":true,"Again":{"Every":5,"Times":2})");
        EXPECT_EQ(rig.tick(), 1);
        must(rig.answer("alert_snooze", R"({"mode":"minutes","amount":"10","hour":"","minute":"","before":false})"));
        rig.advance(10min);
        EXPECT_EQ(rig.tick(), 1);
        rig.set_now("2026-03-02T10:12:00");
        std::vector<int> pops;
        for (int minute = 0; minute <= 60; ++minute, rig.advance(1min)) {
            if (rig.tick() > 0)
                pops.push_back(minute);
        }
        EXPECT_EQ(pops, (std::vector{0, 5, 10})) << zone;
    }
}

TEST(Alerts, ComeOnTimeAfterAClockAheadThatTheyWereSnoozedOnIsPutRight)
{
    // Rung by a wrong clock, days or hours ahead, and snoozed for ten minutes; the clock is put right to 10:00 on
    // 2 March while the snooze runs. The snooze answered an alert that the wrong clock brought: a reminder whose time
    // has come rings again at once, one whose time is to come rings then, not when the wrong clock's snooze ends.
    for (const auto* const zone : {"UTC", "America/New_York", "Asia/Kolkata"}) {
        for (const auto* const wrong : {"2026-03-05T10:00:00", "2026-03-02T13:00:00"}) {
            for (const auto& [due, pops_at] : {std::pair{"2026-03-02T09:00", 0}, {"2026-03-02T11:00", 60}}) {
                AlertRig rig(wrong, zone);
                rig.add_item(due);
                EXPECT_EQ(rig.tick(), 1);
                must(rig.answer("alert_snooze",
                                R"({"mode":"minutes","amount":"10","hour":"","minute":"","before":false})"));
                rig.advance(1min);
                rig.set_now("2026-03-02T10:00:00");
                std::vector<int> pops;
                for (int minute = 0; minute <= 4 * 24 * 60; ++minute, rig.advance(1min)) {
                    if (rig.tick() > 0)
                        pops.push_back(minute);
                }
                EXPECT_EQ(pops, std::vector{pops_at}) << zone << " from " << wrong << ", due " << due;
            }
        }
    }
}

TEST(Alerts, KeepTheirAnswersWhenAClockDaysBehindIsPutRight)
{
    // Rung and answered on 2 March; the PC then starts by a clock that shows 27 February, put right later.
    AlertRig rig("2026-03-02T13:45:00");
    rig.add_item("2026-03-02T14:00", R"("Kind":"Event","End":"2026-03-02T15:00:00","Alert":15)");
    rig.add_item("2026-03-02T14:00", R"("Alert":15)");
    rig.add_item("2026-03-02T13:00", R"("Repeat":"Hourly")");
    EXPECT_EQ(rig.tick(), 3);
    must(rig.call("alert_dismiss", "{}", "alert-1"));
    must(rig.call("alert_dismiss", "{}", "alert-2"));
    rig.set_now("2026-02-27T09:00:00");
    rig.restart();
    EXPECT_EQ(rig.tick(), 1);
    EXPECT_EQ(rig.desktop().windows.labels(), std::vector<std::string>{"alert-3"});
    rig.advance(1min);
    rig.set_now("2026-03-02T13:50:00");
    EXPECT_EQ(rig.tick() + rig.tick_at("13:55"), 0);
    EXPECT_EQ(rig.tick_at("14:00"), 2);
}

TEST(Alerts, OfASeriesComeForEachOccurrenceWhileAnEarlierOnesWindowIsUp)
{
    // Rung for one occurrence and left up two days on a New York PC: the next occurrence still rings, once, and
    // the window shows it. A second alert of the occurrence already up does not.
    for (const auto& [due, members, first, second, shown] : std::initializer_list<std::array<std::string_view, 5>>{
             {"2026-03-02T10:00", R"("Kind":"Event","End":"2026-03-02T10:30:00","Repeat":"Daily","Alert":[60,15])",
              "2026-03-02T09:00:00", "2026-03-03T09:00:00", "Tue 3 Mar 2026   10:00 – 10:30"},
             {"2026-03-02T10:00",
              R"("Kind":"Event","End":"2026-03-02T10:30:00","Repeat":"Daily","Alert":15,"Zone":"Asia/Kolkata")",
              "2026-03-02T23:15:00", "2026-03-03T23:15:00", "Wed 4 Mar 2026   10:00 – 10:30"},
             {"2026-03-03", R"("Kind":"Event","AllDay":true,"Repeat":"Daily","Alert":900)", "2026-03-02T09:00:00",
              "2026-03-03T09:00:00", "Wed 4 Mar 2026"},
             // The next one in the hour that the clock skips, read as 03:30 to 03:45.
             {"2026-03-07T02:30", R"("Kind":"Event","End":"2026-03-07T02:45:00","Repeat":"Daily","Alert":[15,0])",
              "2026-03-07T02:15:00", "2026-03-08T03:15:00", "Sun 8 Mar 2026   02:30 – 02:45"},
         }) {
        // Or snoozed for a day, which ends as the next occurrence's alert comes.
        for (const bool snoozed : {false, true}) {
            AlertRig rig(std::string(first.substr(0, 10)) + "T00:00:00", "America/New_York");
            rig.add_item(std::string(due), members);
            std::vector<std::string> popped;
            for (int minute = 0; minute < 2 * 24 * 60; ++minute, rig.advance(1min)) {
                if (rig.tick() == 0)
                    continue;
                popped.push_back(iso_date_time(zones::Zone::find("America/New_York")->clock_at(rig.clock().now())));
                if (snoozed && popped.size() == 1)
                    must(rig.answer("alert_snooze", R"({"mode":"hours","amount":"24","hour":"","minute":"",
                                                       "before":false})"));
            }
            EXPECT_EQ(popped, (std::vector<std::string>{std::string(first), std::string(second)})) << members;
            const auto view = must(rig.call("alert", "{}", "alert-1"));
            EXPECT_TRUE(view["when"].as_string()->starts_with(shown)) << *view["when"].as_string() << snoozed;
        }
    }
}

TEST(Alerts, FollowAnItemsOwnZoneOrElseThePcs)
{
    AlertRig rig;
    rig.add_item("2026-03-02T15:00");
    rig.add_item("2026-03-02T15:00", R"("Zone":"Europe/London")");
    rig.desktop().session.zone = "Asia/Bangkok";
    EXPECT_EQ(rig.tick(), 1);
    EXPECT_TRUE(rig.has_window("alert-1"));
    EXPECT_EQ(rig.tick_at("22:00"), 1);
}

TEST(Alerts, KeepTheMomentOfASnoozeWhenThePcTravels)
{
    // Snoozed at 10:00 for 10 minutes; the PC's zone changes meanwhile. Ten minutes on is 10:10 in Kolkata,
    // 23:40 the day before in New York and 05:40 in Berlin (the same moment, 04:40 UTC).
    for (const auto& [from, to, ring] : std::initializer_list<std::array<std::string_view, 3>>{
             {"Asia/Kolkata", "America/New_York", "2026-03-01T23:40:00"},
             {"America/New_York", "Asia/Kolkata", "2026-03-02T20:40:00"},
             {"Asia/Kolkata", "Europe/Berlin", "2026-03-02T05:40:00"},
         }) {
        AlertRig rig("2026-03-02T10:00:00", std::string(from));
        rig.add_item("2026-03-02T10:00");
        rig.add_item("2026-03-02T10:00",
                     R"("Zone":"Asia/Tokyo","Status":"Snoozed","SnoozeUntil":"2026-03-03T20:00:00")");
        EXPECT_EQ(rig.tick(), 1);
        must(rig.answer("alert_snooze", R"({"mode":"minutes","amount":"10","hour":"","minute":"","before":false})"));
        rig.desktop().session.zone = std::string(to);
        rig.advance(9min);
        EXPECT_EQ(rig.tick(), 0) << to;
        EXPECT_EQ(rig.row(0)["SnoozeUntil"], ring) << to;
        EXPECT_EQ(rig.row(1)["SnoozeUntil"], "2026-03-03T20:00:00") << to;
        rig.advance(1min);
        EXPECT_EQ(rig.tick(), 1) << to;
        EXPECT_EQ(rig.tick(), 0) << to;
    }
}

TEST(Alerts, ComeBackInRealTimeAfterThePcsZoneChangesWhileTheyAreUpOrSnoozed)
{
    // A persistent alert pops at 10:00 and comes back twice, five real minutes apart, whichever clock the PC
    // moves to meanwhile; one snoozed for ten minutes comes back twice after its snooze ends, the PC moving while it
    // is snoozed or after it came up again.
    struct Case {
        bool snoozed;
        int moves_at;
        std::vector<int> pops;
    };
    const Case cases[] = {{false, 2, {5, 10}}, {true, 2, {10, 15, 20}}, {true, 12, {10, 15, 20}}};
    for (const auto& [from, to] : std::initializer_list<std::array<std::string_view, 2>>{
             {"Asia/Kolkata", "America/New_York"},
             {"America/New_York", "Asia/Kolkata"},
             {"UTC", "Asia/Kolkata"},
         }) {
        for (const auto& each : cases) {
            AlertRig rig("2026-03-02T10:00:00", std::string(from));
            const auto pops = returns_along(rig, {.to = to, .snoozed = each.snoozed, .moves_at = each.moves_at});
            EXPECT_EQ(pops, each.pops) << from << " to " << to << ", moved at minute " << each.moves_at;
        }
    }
}

TEST(Alerts, RingNoAlertAgainThatRangBeforeThePcTravelledWest)
{
    // A reminder without a zone rings at 10:00 and is still up, or is snoozed, when the PC moves west, where the
    // clock shows 10:00 again later (hours later from Chatham to New York). Answered after the move, it rang and
    // rings no more: the clock coming round to its time again is no new occurrence. A persistent one comes back in
    // real minutes across the move, and a daily one next rings tomorrow.
    struct Case {
        std::string_view members;
        int answers_at;
        std::string_view snooze;
        std::vector<int> pops;
    };
    const Case cases[] = {
        {"", 40, "", {1}},
        {"", 40, R"("mode":"minutes","amount":"10")", {1, 50}},
        {R"("Persistent":true,"Again":{"Every":5,"Times":2})", 20, "", {1, 6, 11}},
        {R"("Repeat":"Daily")", 40, "", {1}},
    };
    for (const auto& [from, to] : std::initializer_list<std::array<std::string_view, 2>>{
             {"Asia/Kolkata", "UTC"},
             {"Pacific/Chatham", "America/New_York"},
             {"UTC", "America/St_Johns"},
         }) {
        for (const auto& each : cases) {
            AlertRig rig("2026-03-03T09:59:00", std::string(from));
            rig.add_item("2026-03-03T10:00", each.members);
            std::vector<int> pops;
            for (int minute = 0; minute <= 20 * 60; ++minute, rig.advance(1min)) {
                if (minute == 8)
                    rig.desktop().session.zone = std::string(to);
                if (rig.tick() > 0)
                    pops.push_back(minute);
                if (minute == each.answers_at && !each.snooze.empty())
                    must(rig.answer("alert_snooze",
                                    fmt::format(R"({{{},"hour":"","minute":"","before":false}})", each.snooze)));
                else if (minute >= each.answers_at && rig.has_window())
                    must(rig.answer("alert_dismiss"));
            }
            EXPECT_EQ(pops, each.pops) << from << " to " << to << " " << each.members << each.snooze;
        }
    }
}

TEST(Alerts, ComeBackAsOftenAsAskedAfterARestartThatFollowsAMoveEast)
{
    // A persistent alert pops at 10:00, to come back twice five minutes apart; the PC moves east at 10:02 and the
    // program restarts at 10:03, its window coming back then. A device that never moved and starts while the alert
    // is up reads the same marks on its own clock: it rings no more often than asked either. So does an event, whose
    // `Fired` names its occurrence and is read again on the new clock as the same one: restarted before, between or
    // after its returns, it comes back as often as asked, and once they are over brings only its window back; so too
    // one that does not repeat and is over by the new clock.
    for (const auto& [from, to] : std::initializer_list<std::array<std::string_view, 2>>{
             {"UTC", "Asia/Kolkata"},
             {"America/New_York", "Asia/Kolkata"},
             {"America/New_York", "Pacific/Chatham"},
         }) {
        AlertRig rig("2026-03-02T10:00:00", std::string(from));
        EXPECT_EQ(returns_along(rig, {.to = to, .restarts_at = 3}), (std::vector{3, 5, 10})) << from << " to " << to;
        for (const auto& [restarts_at, pops] : {std::pair{3, std::vector{3, 5, 10}},
                                                {7, std::vector{5, 7, 10}},
                                                {12, std::vector{5, 10, 12}},
                                                {30, std::vector{5, 10, 30}}}) {
            // Ending tomorrow, or at 10:30, which the new clock has passed.
            for (const std::string_view end : {"2026-03-03T23:00:00", "2026-03-02T10:30:00"}) {
                AlertRig event("2026-03-02T10:00:00", std::string(from));
                const auto members = fmt::format(R"("Kind":"Event","End":"{}","Alert":0,)", end);
                EXPECT_EQ(returns_along(event, {.to = to, .members = members, .restarts_at = restarts_at}), pops)
                    << from << " to " << to << ", ending " << end << ", restarted at minute " << restarts_at;
            }
        }

        AlertRig other("2026-03-02T10:03:00", std::string(from));
        other.add_item("2026-03-02T10:00",
                       fmt::format(R"("Persistent":true,"Again":{{"Every":5,"Times":2}},"Status":"Due",)"
                                   R"("Alerted":"2026-03-02T10:00:00","Fired":"{}")",
                                   std::string(rig.row(0)["Fired"].text())));
        int rings = 0;
        for (int minute = 0; minute <= 24 * 60; ++minute, other.advance(1min))
            rings += other.tick();
        EXPECT_LE(rings, 3) << from << " to " << to;
    }
}

TEST(Alerts, ComeBackAsOftenAsAskedOnADeviceThatTakesTheMarksOfOneThatMoved)
{
    // Two devices ring a persistent alert at 10:00, to come back twice five minutes apart; one moves east at 10:02,
    // and its marks become readings of its new clock, which the other, staying, shows hours later; or it moves west,
    // and its `Fired` becomes a reading that the other showed hours before. Taking them at 10:06, as a sync brings
    // them, the other still comes back at 10:10, neither once its clock shows them nor never; started at 10:03 with
    // them, it comes up then and back at 10:05 and 10:10. A reminder and an event alike.
    for (const auto& [from, to] : std::initializer_list<std::array<const char*, 2>>{
             {"UTC", "Asia/Kolkata"},
             {"America/New_York", "Asia/Kolkata"},
             {"America/New_York", "Pacific/Chatham"},
             {"Asia/Kolkata", "UTC"},
             {"Pacific/Chatham", "America/New_York"},
             {"Asia/Kathmandu", "Asia/Kolkata"},
         }) {
        for (const std::string_view kind : {"", R"("Kind":"Event","End":"2026-03-03T23:00:00","Alert":0,)"}) {
            const auto members = std::string(kind) + R"("Persistent":true,"Again":{"Every":5,"Times":2})";
            for (const bool starts_later : {false, true}) {
                AlertRig moved("2026-03-02T10:00:00", from);
                moved.add_item("2026-03-02T10:00", members);
                std::optional<AlertRig> other;
                if (!starts_later) {
                    other.emplace("2026-03-02T10:00:00", from);
                    other->add_item("2026-03-02T10:00", members);
                }
                std::vector<int> pops;
                for (int minute = 0; minute <= 14 * 60; ++minute, moved.advance(1min)) {
                    if (minute == 2)
                        moved.desktop().session.zone = to;
                    const auto marks = moved.items().at(0);
                    if (minute == 3 && starts_later) {
                        other.emplace("2026-03-02T10:03:00", from);
                        other->add_item("2026-03-02T10:00",
                                        members + fmt::format(R"(,"Status":"Due","Alerted":"{}","Fired":"{}")",
                                                              iso_date_time(*marks.alerted),
                                                              iso_date_time(*marks.fired)));
                    }
                    if (minute == 6 && !starts_later) {
                        auto items = other->store().lock_items();
                        items.begin()->item.alerted = marks.alerted;
                        items.begin()->item.fired = marks.fired;
                        must(items.commit());
                    }
                    moved.tick();
                    if (other) {
                        if (other->tick() > 0)
                            pops.push_back(minute);
                        other->advance(1min);
                    }
                }
                EXPECT_EQ(pops, (starts_later ? std::vector{3, 5, 10} : std::vector{0, 5, 10}))
                    << from << " to " << to << kind << (starts_later ? ", started later" : "");
            }
        }
    }
}

TEST(Alerts, ComeBackAsOftenAsAskedAfterARestartThatFollowsAMoveWest)
{
    // A persistent alert pops at 10:00, to come back twice five minutes apart, or is snoozed for ten minutes and
    // comes back then; the PC moves west at 10:02 and the program restarts before or after the first return or once
    // they are over, its window coming back then. The returns keep their real minutes, though `Alerted` keeps the old
    // clock's reading, which the new one shows hours later; so do an event's that does not repeat, whose `Fired` is
    // read again as it names its one occurrence on any clock. Where nothing tells when it came up on the new clock (a
    // series' `Fired` names its occurrence; a PC that moved while the program was closed), they count from the
    // restart.
    struct Case {
        std::string_view members;
        bool moves_while_closed;
        int restarts_at;
        std::vector<int> pops;
        bool snoozed = false;
    };
    constexpr std::string_view reminder = "";
    constexpr std::string_view event = R"("Kind":"Event","End":"2026-03-02T23:00:00","Alert":0,)";
    constexpr std::string_view series = R"("Kind":"Event","End":"2026-03-02T23:00:00","Alert":0,"Repeat":"Daily",)";
    const Case cases[] = {
        {reminder, false, 3, {3, 5, 10}},
        {reminder, false, 7, {5, 7, 10}},
        {reminder, false, 30, {5, 10, 30}},
        {reminder, true, 3, {3, 8, 13}},
        {event, false, 3, {3, 5, 10}},
        {event, false, 7, {5, 7, 10}},
        {series, false, 3, {3, 8, 13}},
        {series, false, 7, {5, 7, 12, 17}},
        {reminder, false, 17, {10, 15, 17, 20}, true},
        {event, false, 17, {10, 15, 17, 20}, true},
        {event, false, 40, {10, 15, 20, 40}, true},
    };
    for (const auto& [from, to] : std::initializer_list<std::array<std::string_view, 2>>{
             {"Asia/Kolkata", "UTC"},
             {"Pacific/Chatham", "America/New_York"},
             {"UTC", "America/St_Johns"},
             {"Pacific/Kiritimati", "Pacific/Pago_Pago"},
         }) {
        for (const auto& each : cases) {
            AlertRig rig("2026-03-02T10:00:00", std::string(from));
            const auto pops = returns_along(rig, {.to = to,
                                                  .members = each.members,
                                                  .snoozed = each.snoozed,
                                                  .moves_at = each.moves_while_closed ? each.restarts_at : 2,
                                                  .restarts_at = each.restarts_at,
                                                  .hours = 26});
            EXPECT_EQ(pops, each.pops) << from << " to " << to << " " << each.members << ", restarted at minute "
                                       << each.restarts_at << (each.moves_while_closed ? " having moved" : "");
        }
    }
}

TEST(Alerts, KeepTheirMomentsWhenThePcTravelsAroundAnHourThatItsClockShowsTwice)
{
    // New York shows 01:00 to 02:00 twice on 1 November 2026: 05:00 to 06:00 UTC, then 06:00 to 07:00. Each alert
    // rings at `start` (a UTC moment) and the PC moves `moves_at` minutes later; the minutes of its rings count from
    // `start`, their moments python3-dateutil's.
    struct Case {
        std::string_view from, to, start, due, members, snooze;
        int moves_at;
        std::vector<int> pops;
    };
    const Case cases[] = {
        // Snoozed at 00:45 for 90 minutes, to the second 01:15 (06:15 UTC).
        {"America/New_York",
         "Asia/Kolkata",
         "2026-11-01T04:45",
         "2026-11-01T00:45",
         "",
         R"("mode":"minutes","amount":"90")",
         45,
         {0, 90}},
        // Up again at the second 01:10 after an hour's snooze, then twice more five minutes apart.
        {"America/New_York",
         "Asia/Kolkata",
         "2026-11-01T05:10",
         "2026-11-01T01:10",
         R"("Persistent":true,"Again":{"Every":5,"Times":2})",
         R"("mode":"hours","amount":"1")",
         62,
         {0, 60, 65, 70}},
        // Snoozed until 11:45 in Kolkata (06:15 UTC), which New York reads as its second 01:15.
        {"Asia/Kolkata",
         "America/New_York",
         "2026-11-01T04:30",
         "2026-11-01T09:00",
         R"("Status":"Snoozed","SnoozeUntil":"2026-11-01T11:45:00","Alerted":"2026-11-01T09:00:00")",
         "",
         5,
         {105}},
    };
    for (const auto& each : cases) {
        AlertRig rig("2026-11-01T00:00:00", std::string(each.from));
        rig.clock().set(zones::utc_instant(at(std::string(each.start))));
        rig.add_item(std::string(each.due), each.members);
        std::vector<int> pops;
        for (int minute = 0; minute <= 3 * 60; ++minute, rig.advance(1min)) {
            if (minute == each.moves_at)
                rig.desktop().session.zone = std::string(each.to);
            if (rig.tick() > 0)
                pops.push_back(minute);
            if (minute == 0 && !each.snooze.empty())
                must(rig.answer("alert_snooze",
                                fmt::format(R"({{{},"hour":"","minute":"","before":false}})", each.snooze)));
        }
        EXPECT_EQ(pops, each.pops) << each.from << " to " << each.to << " from " << each.start;
    }
}

TEST(Alerts, OfASnoozeStillComeAfterAnEditThatLeavesTheTimeAlone)
{
    struct Case {
        std::string_view due, members, opened, changes;
        int at_snooze_end;
    };
    const std::string_view whole = R"("id":1)";
    const auto weekly = R"("Kind":"Event","End":"2026-02-23T11:00:00","Alert":15,"Repeat":"Weekly")";
    const Case cases[] = {
        {"2026-03-02T10:00", R"("Repeat":"Daily")", whole, R"("title":"Call Bo")", 1},
        {"2026-03-02T10:15", R"("Kind":"Event","End":"2026-03-02T11:00:00","Alert":15)", whole, R"("location":"Hall")",
         1},
        {"2026-02-23T10:15", weekly, whole, R"("description":"Bring the plan")", 1},
        {"2026-02-23T10:15", weekly, R"("id":1,"scope":"This","at":"2026-03-02T10:15:00")", R"("location":"Hall")", 1},
        {"2026-02-23T10:15", weekly, R"("id":1,"scope":"Following","at":"2026-03-02T10:15:00")", R"("location":"Hall")",
         1},
        {"2026-03-02T10:00", R"("Repeat":"Daily")", R"("id":1,"scope":"This","at":"2026-03-02T10:00:00")",
         R"("title":"Call Bo")", 1},
        // A new time brings its own alerts, and the snooze of the old one goes.
        {"2026-03-02T10:00", R"("Repeat":"Daily")", whole, R"("hour":"11")", 0},
        {"2026-02-23T10:15", weekly, R"("id":1,"scope":"This","at":"2026-03-02T10:15:00")",
         R"("hour":"12","toHour":"13")", 0},
    };
    for (const auto& each : cases) {
        AlertRig rig("2026-03-02T10:00:00");
        rig.add_item(std::string(each.due), each.members);
        EXPECT_EQ(rig.tick(), 1);
        must(rig.answer("alert_snooze", R"({"mode":"minutes","amount":"10","hour":"","minute":"","before":false})"));
        rig.advance(5min);
        must(rig.save(must(rig.open(each.opened)), each.changes));
        EXPECT_EQ(rig.tick(), 0) << each.changes;
        rig.advance(5min);
        EXPECT_EQ(rig.tick(), each.at_snooze_end) << each.members << each.opened << each.changes;
        EXPECT_EQ(rig.tick(), 0) << each.changes;
    }
}

TEST(Alerts, CountTheirMinutesInRealTimeAcrossTheSpringChange)
{
    // Berlin's clocks go from 02:00 to 03:00 on 29 March 2026, at 01:00 UTC.
    AlertRig rig("2026-03-29T00:00:00", "Europe/Berlin");
    rig.add_item("2026-03-29T03:30", R"("Kind":"Event","Alert":60)");
    rig.add_item("2026-03-29T03:10", R"("Kind":"Event","Zone":"Europe/Berlin","Alert":30)");
    rig.add_item("2026-03-29T01:58", R"("Persistent":true,"Again":{"Every":5,"Times":1})");
    rig.add_item("2026-03-30T03:30", R"("Kind":"Event","Alert":1500)");

    std::vector<std::string> popped;
    for (; rig.clock().now() < zones::utc_instant(at("2026-03-29T02:00")); rig.advance(1min)) {
        const auto before = rig.desktop().windows.labels();
        if (rig.tick() > 0)
            popped.push_back(iso_date_time(zones::utc_clock(rig.clock().now())));
        for (const auto& label : rig.desktop().windows.labels()) {
            if (std::ranges::count(before, label) == 0)
                popped.back() += " " + label;
        }
    }
    EXPECT_EQ(popped, (std::vector<std::string>{"2026-03-29T00:30:00 alert-1 alert-4", "2026-03-29T00:40:00 alert-2",
                                                "2026-03-29T00:58:00 alert-3", "2026-03-29T01:03:00"}));
}

TEST(Alerts, SnoozeAndSayWhenTheyRingInRealTimeAcrossTheSpringChange)
{
    AlertRig rig("2026-03-29T01:50:00", "Europe/Berlin");
    rig.add_item("2026-03-29T01:50");
    EXPECT_EQ(rig.tick(), 1);
    const auto snooze = R"({"id":1,"mode":"hours","amount":"1","hour":"","minute":"00","before":false})";
    EXPECT_EQ(must(rig.answer("snooze_hint", snooze)), "Alerts again at 03:50:00");
    must(rig.answer("alert_snooze", snooze));
    EXPECT_EQ(rig.row(0)["SnoozeUntil"], "2026-03-29T03:50:00");

    const auto event = rig.draft(R"("event":true,"picked":"2026-03-29","hour":"03","minute":"30")");
    for (const auto& [typed, text] : std::initializer_list<std::pair<std::string_view, std::string_view>>{
             {R"("mode":"hours","amount":"1","hour":"","minute":"")", "Alerts at 01:30 (1 hour before)"},
             {R"("mode":"until","amount":"","hour":"01","minute":"00")", "Alerts at 01:00 (1 hour 30 minutes before)"},
             {R"("mode":"days","amount":"0","hour":"02","minute":"30")", "Alerts today at 03:30"},
         }) {
        const auto answer = must(rig.call_with("custom_alert", event, fmt::format(R"("allDay":false,{})", typed)));
        EXPECT_EQ(answer["text"], text) << typed;
    }
}

TEST(Alerts, OfAnEventInTheSkippedHourComeWhenTheProgramFirstLooksAfterTheChange)
{
    // New York's clocks go from 02:00 to 03:00 on 8 March 2026. An event at 02:30 to 02:45 is read as 03:30 to
    // 03:45, so it is still ahead when the program starts, wakes or is unlocked after the change: its alerts ring
    // at their moments, or at once for those that have passed; once it is over by that reading, it rings no more.
    for (const auto& [start, pops, later] : std::initializer_list<std::tuple<std::string_view, int, int>>{
             {"2026-03-08T03:05:00", 0, 3},
             {"2026-03-08T03:44:00", 3, 0},
             {"2026-03-08T03:46:00", 0, 0},
         }) {
        for (const bool locked : {false, true}) {
            AlertRig rig{locked ? "2026-03-08T01:50:00" : std::string(start), "America/New_York"};
            rig.add_item("2026-03-08T02:30", R"("Kind":"Event","End":"2026-03-08T02:45:00","Alert":0)");
            rig.add_item("2026-03-08T02:30",
                         R"("Kind":"Event","End":"2026-03-08T02:45:00","Alert":15,"Zone":"America/New_York")");
            rig.add_item("2026-03-07T02:30",
                         R"("Kind":"Event","End":"2026-03-07T02:45:00","Repeat":"Daily","Alert":0)");
            if (locked) {
                rig.desktop().session.locked = true;
                EXPECT_EQ(rig.tick(), 0);
                rig.set_now(std::string(start));
                rig.desktop().session.locked = false;
            }
            EXPECT_EQ(rig.tick(), pops) << start << (locked ? " unlocked" : " started");
            int more = 0;
            for (int minute = 0; minute < 3 * 60; ++minute) {
                rig.advance(1min);
                more += rig.tick();
            }
            EXPECT_EQ(more, later) << start << (locked ? " unlocked" : " started");
        }
    }
}

TEST(Alerts, OfAnItemInAStretchTheClockSkipsRingEachOnceAtItsMomentInOrder)
{
    // A time that the clock skips is read as late as the clock went on: New York's 02:30 on 8 March 2026 is 03:30,
    // Lord Howe's 02:15 on 4 October is 02:45; a repeated one is its first reading. Each alert rings once at its
    // moment (python3-dateutil's and zoneinfo's reading), the leads before the start or the due time, with each
    // window answered within five minutes; one that passed before the program looked rings once, while the event
    // is still on. Each ring is its time on the UTC clock and its window's words: when the event starts or that it
    // is starting, whether the reminder is early or due.
    struct Case {
        std::string_view pc, from, due, members, rings;
    };
    const auto event = R"("Kind":"Event","End":"2026-03-08T02:45:00","Alert":[15,0])";
    const auto reminder = R"("Alert":15)";
    const Case cases[] = {
        {"America/New_York", "2026-03-08T01:50:00", "2026-03-08T02:30", event,
         "07:15 today at 03:30; 07:30 Starting now"},
        {"America/New_York", "2026-03-08T01:30:00", "2026-03-08T02:30",
         R"("Kind":"Event","End":"2026-03-08T02:45:00","Alert":[45,0],"Zone":"America/New_York")",
         "06:45 today at 03:30; 07:30 Starting now"},
        {"America/New_York", "2026-03-08T01:50:00", "2026-03-08T02:30", R"("Kind":"Event","Alert":[15,0])",
         "07:15 today at 03:30; 07:30 Starting now"},
        // Its end's moment, 03:10, comes before its start's.
        {"America/New_York", "2026-03-08T01:50:00", "2026-03-08T02:30",
         R"("Kind":"Event","End":"2026-03-08T03:10:00","Alert":[15,0])", "07:15 today at 03:30; 07:30 Starting now"},
        {"America/New_York", "2026-03-08T01:50:00", "2026-03-07T02:30",
         R"("Kind":"Event","End":"2026-03-07T02:45:00","Repeat":"Daily","Alert":[15,0])",
         "07:15 today at 03:30; 07:30 Starting now"},
        {"America/New_York", "2026-03-08T01:50:00", "2026-03-08T02:30", reminder, "07:15 early; 07:30 due"},
        {"America/New_York", "2026-03-08T01:30:00", "2026-03-08T02:30", R"("Alert":[45,15])",
         "06:45 early; 07:15 early; 07:30 due"},
        {"America/New_York", "2026-03-08T01:50:00", "2026-03-07T02:30",
         R"("Repeat":"Daily","Alert":15,"Status":"Overdue","Alerted":"2026-03-07T02:30:00")", "07:15 early; 07:30 due"},
        // Its 02:30 and 03:30 are one moment, which rings once.
        {"America/New_York", "2026-03-08T01:10:00", "2026-03-08T01:30", R"("Repeat":"Hourly","Alert":15,"Times":4)",
         "06:15 early; 06:30 due; 07:15 early; 07:30 due; 08:15 early; 08:30 due"},
        {"Australia/Lord_Howe", "2026-10-04T01:50:00", "2026-10-04T02:15",
         R"("Kind":"Event","End":"2026-10-04T02:20:00","Alert":[10,0])", "15:35 today at 02:45; 15:45 Starting now"},
        {"Australia/Lord_Howe", "2026-10-04T01:50:00", "2026-10-04T02:15", R"("Alert":10)", "15:35 early; 15:45 due"},
        // On the clock of another zone, the PC's own never changing or not that day.
        {"UTC", "2026-03-08T06:50:00", "2026-03-08T02:30",
         R"("Kind":"Event","End":"2026-03-08T02:45:00","Alert":[15,0],"Zone":"America/New_York")",
         "07:15 today at 07:30; 07:30 Starting now"},
        {"UTC", "2026-03-08T06:50:00", "2026-03-08T02:30", R"("Alert":15,"Zone":"America/New_York")",
         "07:15 early; 07:30 due"},
        {"Asia/Kolkata", "2026-03-08T12:20:00", "2026-03-08T02:30",
         R"("Kind":"Event","End":"2026-03-08T02:45:00","Alert":[15,0],"Zone":"America/New_York")",
         "07:15 today at 13:00; 07:30 Starting now"},
        {"Asia/Kolkata", "2026-03-08T12:20:00", "2026-03-08T02:30", R"("Alert":15,"Zone":"America/New_York")",
         "07:15 early; 07:30 due"},
        // The program first looks after the change: before a lead's moment, after it, after the start's, at the end.
        {"America/New_York", "2026-03-08T03:05:00", "2026-03-08T02:30", event,
         "07:15 today at 03:30; 07:30 Starting now"},
        {"America/New_York", "2026-03-08T03:20:00", "2026-03-08T02:30", event,
         "07:20 today at 03:30; 07:30 Starting now"},
        {"America/New_York", "2026-03-08T03:35:00", "2026-03-08T02:30", event, "07:35 Already started"},
        {"America/New_York", "2026-03-08T03:46:00", "2026-03-08T02:30", event, ""},
        {"America/New_York", "2026-03-08T03:20:00", "2026-03-08T02:30", reminder, "07:20 early; 07:30 due"},
        {"America/New_York", "2026-03-08T03:35:00", "2026-03-08T02:30", reminder, "07:35 due"},
        // A repeated stretch rings each in its first pass, and never again in the second.
        {"America/New_York", "2026-11-01T00:50:00", "2026-11-01T01:30",
         R"("Kind":"Event","End":"2026-11-01T01:45:00","Alert":[15,0])", "05:15 today at 01:30; 05:30 Starting now"},
        {"America/New_York", "2026-11-01T00:50:00", "2026-11-01T01:30", reminder, "05:15 early; 05:30 due"},
        {"America/New_York", "2026-11-01T00:10:00", "2026-11-01T00:30", R"("Repeat":"Hourly","Alert":15,"Times":3)",
         "04:15 early; 04:30 due; 05:15 early; 05:30 due; 07:15 early; 07:30 due"},
        {"Australia/Lord_Howe", "2026-04-05T01:20:00", "2026-04-05T01:45",
         R"("Kind":"Event","End":"2026-04-05T01:55:00","Alert":[10,0])", "14:35 today at 01:45; 14:45 Starting now"},
    };
    for (const auto& each : cases) {
        AlertRig rig{std::string(each.from), std::string(each.pc)};
        rig.add_item(std::string(each.due), each.members);
        std::string rings;
        for (int minute = 0; minute < 5 * 60; ++minute) {
            if (rig.tick() > 0) {
                const auto view = must(rig.answer("alert"));
                const auto text = [&](std::string_view key) { return std::string(*view[key].as_string()); };
                const auto words = view["event"] != true   ? view["early"] == true ? "early" : "due"
                                   : text("start").empty() ? text("starting")
                                                           : text("start");
                rings += fmt::format("{}{} {}", rings.empty() ? "" : "; ",
                                     hour_minute_text(time_of(zones::utc_clock(rig.clock().now()))), words);
            }
            if (rig.has_window() && minute % 5 == 4)
                must(rig.answer("alert_dismiss"));
            rig.advance(1min);
        }
        EXPECT_EQ(rings, each.rings) << each.pc << " " << each.from << " " << each.due << " " << each.members;
    }
}

TEST(Alerts, SnoozedIntoTheStretchThatTheClockShowsTwiceRingAtTheEndOfTheirMinutes)
{
    // Snoozed in the first pass of a repeated stretch, to a reading that the second pass shows again; the
    // item on the PC's clock, on its own that is turned back too, or on one that is not.
    for (const auto& [zone, taken, span, members, ring] : std::initializer_list<std::array<std::string_view, 5>>{
             {"America/New_York", "2026-11-01T01:55:00", R"("mode":"minutes","amount":"10")", "",
              "2026-11-01T06:05:00"},
             {"America/New_York", "2026-11-01T01:30:00", R"("mode":"hours","amount":"1")",
              R"("Zone":"America/New_York")", "2026-11-01T06:30:00"},
             {"America/New_York", "2026-11-01T01:55:00", R"("mode":"minutes","amount":"10")",
              R"("Zone":"Europe/London")", "2026-11-01T06:05:00"},
             {"Australia/Sydney", "2026-04-05T02:45:00", R"("mode":"minutes","amount":"30")", R"("Zone":"Asia/Tokyo")",
              "2026-04-04T16:15:00"},
             {"Australia/Lord_Howe", "2026-04-05T01:50:00", R"("mode":"minutes","amount":"20")", "",
              "2026-04-04T15:10:00"},
         }) {
        AlertRig rig{std::string(taken), std::string(zone)};
        rig.add_item("2026-03-01T09:00", members);
        EXPECT_EQ(rig.tick(), 1);
        must(rig.answer("alert_snooze", fmt::format(R"({{{},"hour":"","minute":"","before":false}})", span)));
        std::vector<std::string> popped;
        for (int minute = 0; minute < 3 * 60; ++minute) {
            rig.advance(1min);
            if (rig.tick() > 0)
                popped.push_back(iso_date_time(zones::utc_clock(rig.clock().now())));
        }
        EXPECT_EQ(popped, std::vector<std::string>{std::string(ring)}) << zone << " " << span << " " << members;
    }
}

TEST(Alerts, SnoozedForMinutesOrHoursRingThatLongAfterTheMomentTheyWereTaken)
{
    // Each alert rings at `taken`, a first reading, and is snoozed `later` minutes on: in the second pass through
    // the stretch that the clock shows twice, or before it for an item on another zone's clock. The moments are
    // python3-dateutil's.
    struct Case {
        std::string_view pc, taken;
        int later;
        std::string_view members, span, hint, ring;
    };
    const Case cases[] = {
        {"America/New_York", "2026-11-01T01:47:00", 60, "", R"("mode":"hours","amount":"1")",
         "Alerts again at 02:47:00", "2026-11-01T07:47:00"},
        {"America/New_York", "2026-11-01T01:47:00", 60, R"("Zone":"America/New_York")",
         R"("mode":"minutes","amount":"30")", "Alerts again at 02:17:00", "2026-11-01T07:17:00"},
        {"Europe/London", "2026-10-25T01:47:00", 60, "", R"("mode":"hours","amount":"1")", "Alerts again at 02:47:00",
         "2026-10-25T02:47:00"},
        {"Australia/Lord_Howe", "2026-04-05T01:40:00", 30, "", R"("mode":"minutes","amount":"30")",
         "Alerts again at 02:10:00", "2026-04-04T15:40:00"},
        {"America/New_York", "2026-11-01T00:30:00", 0, R"("Zone":"UTC")", R"("mode":"hours","amount":"2")",
         "Alerts again at 01:30:00", "2026-11-01T06:30:00"},
        {"Europe/London", "2026-10-25T00:30:00", 0, R"("Zone":"Asia/Tokyo")", R"("mode":"minutes","amount":"120")",
         "Alerts again at 01:30:00", "2026-10-25T01:30:00"},
        {"America/New_York", "2026-11-01T00:45:00", 0, "", R"("mode":"minutes","amount":"90")",
         "Alerts again at 01:15:00", "2026-11-01T06:15:00"},
        {"America/New_York", "2026-11-01T00:30:00", 0, R"("Zone":"America/Toronto")", R"("mode":"hours","amount":"2")",
         "Alerts again at 01:30:00", "2026-11-01T06:30:00"},
        {"Europe/London", "2026-10-25T00:30:00", 0, "", R"("mode":"hours","amount":"2")", "Alerts again at 01:30:00",
         "2026-10-25T01:30:00"},
    };
    for (const auto& each : cases) {
        AlertRig rig{std::string(each.taken), std::string(each.pc)};
        rig.add_item("2026-03-01T09:00", each.members);
        EXPECT_EQ(rig.tick(), 1);
        rig.advance(std::chrono::minutes(each.later));
        const auto snooze = fmt::format(R"({{{},"hour":"","minute":"","before":false}})", each.span);
        EXPECT_EQ(must(rig.answer("snooze_hint", snooze)), each.hint) << each.pc << " " << each.members;
        must(rig.answer("alert_snooze", snooze));
        std::vector<std::string> popped;
        for (int minute = 0; minute < 4 * 60; ++minute) {
            rig.advance(1min);
            if (rig.tick() > 0)
                popped.push_back(iso_date_time(zones::utc_clock(rig.clock().now())));
        }
        EXPECT_EQ(popped, std::vector<std::string>{std::string(each.ring)}) << each.pc << " " << each.members;
    }
}

TEST(Alerts, SnoozedUntilATimeThatTheClockSkipsRingAsLateAsTheClockWentOn)
{
    // As a due time is read: New York's 02:30 on 8 March 2026 is 03:30, São Paulo's 00:30 on 4 November 2018 is
    // 01:30, Lord Howe's 02:15 on 4 October 2026 is 02:45, and Samoa, whose clock went from 29 December 2011 to
    // the 31st, shows 09:00 next on the 31st. The moments are python3-dateutil's.
    struct Case {
        std::string_view pc, taken, hour, minute, hint, ring;
    };
    const Case cases[] = {
        {"America/New_York", "2026-03-08T01:00:00", "02", "30", "Alerts again at 03:30:00", "2026-03-08T07:30:00"},
        {"America/Sao_Paulo", "2018-11-03T23:00:00", "00", "30", "Alerts again tomorrow at 01:30:00",
         "2018-11-04T03:30:00"},
        {"Australia/Lord_Howe", "2026-10-04T01:00:00", "02", "15", "Alerts again at 02:45:00", "2026-10-03T15:45:00"},
        {"Pacific/Apia", "2011-12-29T23:30:00", "09", "00", "Alerts again Sat 31 Dec at 09:00:00",
         "2011-12-30T19:00:00"},
    };
    for (const auto& each : cases) {
        AlertRig rig{std::string(each.taken), std::string(each.pc)};
        rig.add_item(std::string(each.taken).substr(0, 16), "");
        EXPECT_EQ(rig.tick(), 1);
        const auto snooze = fmt::format(R"({{"mode":"until","amount":"","hour":"{}","minute":"{}","before":false}})",
                                        each.hour, each.minute);
        EXPECT_EQ(must(rig.answer("snooze_hint", snooze)), each.hint) << each.pc;
        must(rig.answer("alert_snooze", snooze));
        std::vector<std::string> popped;
        for (int minute = 0; minute < 10 * 60; ++minute) {
            rig.advance(1min);
            if (rig.tick() > 0)
                popped.push_back(iso_date_time(zones::utc_clock(rig.clock().now())));
        }
        EXPECT_EQ(popped, std::vector<std::string>{std::string(each.ring)}) << each.pc;
    }
}

/// An item added on a PC in `pc` whose clock shows `from`, and the moments at which it pops, as dateutil
/// reads the zones.
struct AroundAChange {
    std::string_view pc;
    std::string_view from;
    std::string_view due;
    std::string_view members;
    std::vector<std::string> rings;
};

/// Runs five hours a minute at a time; `dismiss` answers each window within five minutes.
void expect_rings(const AroundAChange& test, bool dismiss)
{
    AlertRig rig{std::string(test.from), std::string(test.pc)};
    rig.add_item(std::string(test.due), test.members);
    std::vector<std::string> popped;
    for (int minute = 0; minute < 5 * 60; ++minute) {
        if (rig.tick() > 0)
            popped.push_back(iso_date_time(zones::utc_clock(rig.clock().now())));
        if (dismiss && rig.has_window() && minute % 5 == 4)
            must(rig.answer("alert_dismiss"));
        rig.advance(1min);
    }
    EXPECT_EQ(popped, test.rings) << test.pc << " " << test.due << " " << test.members;
}

TEST(Alerts, RingAtTheMomentOfTheirLeadAcrossAChangeOfClocks)
{
    // A lead of minutes that ends in the stretch a clock turned back shows twice can end in its second
    // pass; whole days keep the time of day, and one that the clock skips rings as the clock goes on.
    for (const auto& test : std::initializer_list<AroundAChange>{
             {"America/New_York",
              "2024-11-03T00:00:00",
              "2024-11-03T02:30",
              R"("Kind":"Event","Alert":90)",
              {"2024-11-03T06:00:00"}},
             {"UTC",
              "2024-11-03T04:00:00",
              "2024-11-03T02:30",
              R"("Kind":"Event","Alert":90,"Zone":"America/New_York")",
              {"2024-11-03T06:00:00"}},
             {"Asia/Kolkata",
              "2026-11-01T09:30:00",
              "2026-11-01T02:00",
              R"("Kind":"Event","Alert":60,"Zone":"America/New_York")",
              {"2026-11-01T06:00:00"}},
             {"America/New_York", "2026-11-01T00:00:00", "2026-11-01T02:10", R"("Alert":30)", {"2026-11-01T06:40:00"}},
             {"Europe/London",
              "2026-10-24T23:30:00",
              "2026-10-25T02:15",
              R"("Kind":"Event","Alert":60)",
              {"2026-10-25T01:15:00"}},
             {"Australia/Lord_Howe",
              "2026-04-05T00:30:00",
              "2026-04-05T02:30",
              R"("Kind":"Event","Alert":45)",
              {"2026-04-04T15:15:00"}},
             {"America/New_York",
              "2026-11-01T00:00:00",
              "2026-11-01T12:00",
              R"("Kind":"Event","Alert":90,"Zone":"Asia/Kolkata")",
              {"2026-11-01T05:00:00"}},
             {"America/New_York",
              "2026-03-08T00:30:00",
              "2026-03-09T02:30",
              R"("Kind":"Event","Alert":1440)",
              {"2026-03-08T07:30:00"}},
             {"Australia/Lord_Howe",
              "2026-10-04T00:30:00",
              "2026-10-05T02:15",
              R"("Kind":"Event","Alert":1440)",
              {"2026-10-03T15:45:00"}},
         })
        expect_rings(test, false);
}

TEST(Alerts, OfTheSecondPassThroughARepeatedHourRingAfterOnesAnsweredInTheFirst)
{
    // The first alert rings in the first pass and is answered later on the clock than the second alert's
    // reading, which comes in the second pass.
    for (const auto& test : std::initializer_list<AroundAChange>{
             {"America/New_York",
              "2026-11-01T00:00:00",
              "2026-11-01T02:30",
              R"("Kind":"Event","Alert":[120,90])",
              {"2026-11-01T05:30:00", "2026-11-01T06:00:00"}},
             {"America/New_York",
              "2026-11-01T00:00:00",
              "2026-11-01T02:00",
              R"("Alert":[120,60])",
              {"2026-11-01T05:00:00", "2026-11-01T06:00:00", "2026-11-01T07:00:00"}},
             {"Australia/Lord_Howe",
              "2026-04-05T00:30:00",
              "2026-04-05T02:30",
              R"("Kind":"Event","Alert":[75,45])",
              {"2026-04-04T14:45:00", "2026-04-04T15:15:00"}},
         })
        expect_rings(test, true);
}

TEST(Alerts, OfSubscribedEventsAreRememberedByTheirCalendar)
{
    AlertRig rig;
    const core::CalendarId calendar(3);
    rig.store().lock_calendars().records().push_back({.id = calendar});
    rig.store().lock_items().add(item("2026-03-02T12:05", R"("Kind":"Event","Uid":"u","Alert":10)"), calendar);
    EXPECT_EQ(rig.tick(), 1);
    must(rig.answer("alert_dismiss"));
    EXPECT_FALSE(rig.has_window());
    rig.restart();
    EXPECT_EQ(rig.store().lock_calendars().find(calendar)->alerted.at("u"), "2026-03-02T12:00:00");
}

/// One series of the simulated year, and the wall-clock times at which it must alert.
struct Series {
    std::string zone;
    std::string due;
    std::string members;
    std::function<bool(Date)> on_day;
    std::vector<TimeOfDay> times;
    /// Days whose times differ, where a lead of real time spans a change of clocks.
    std::map<Date, std::vector<TimeOfDay>> changed_days = {};
    /// Readings that ring in the second pass through the hour that the clock repeats.
    std::set<DateTime> second_pass = {};
};

TEST(Alerts, EachPopsExactlyOnceInAYearAcrossZonesAndRestarts)
{
    const auto on = [](Weekday weekday) { return [=](Date day) { return weekday_of(day) == weekday; }; };
    // Clocks change on Sunday nights, so most of these lie in the hours that are skipped or repeated.
    const std::vector<Series> all{
        {"Europe/Berlin", "2026-01-04T02:30", R"("Repeat":"Weekly")", on(Weekday::Sunday), {{2, 30}}},
        {"Europe/Berlin",
         "2026-01-04T02:30",
         R"("Kind":"Event","Repeat":"Weekly","Alert":0)",
         on(Weekday::Sunday),
         {{2, 30}}},
        {"America/New_York",
         "2026-01-04T01:30",
         R"("Zone":"America/New_York","Repeat":"Weekly","Alert":60)",
         on(Weekday::Sunday),
         {{0, 30}, {1, 30}}},
        {"Australia/Sydney",
         "2026-01-04T03:00",
         R"("Zone":"Australia/Sydney","Kind":"Event","End":"2026-01-04T04:00:00","Repeat":"Weekly","Alert":[30,150])",
         on(Weekday::Sunday),
         {{0, 30}, {2, 30}},
         // On 5 April 03:00 comes after the repeated hour, and half an hour before it is 02:30 in its second
         // pass. On 4 October the clock skips 02:00 to 03:00.
         {{Date(2026, 4, 5), {{1, 30}, {2, 30}}}, {Date(2026, 10, 3), {{23, 30}}}, {Date(2026, 10, 4), {{1, 30}}}},
         {DateTime(2026, 4, 5, 2, 30, 0)}},
        {"Asia/Kolkata",
         "2026-01-31T09:00",
         R"("Zone":"Asia/Kolkata","Repeat":"Monthly","MonthDay":31)",
         [](Date day) { return (day + 1).day() == 1; },
         {{9, 0}}},
        {"Europe/Berlin",
         "2026-01-08",
         R"("Kind":"Event","AllDay":true,"Repeat":"Weekly","Alert":900)",
         on(Weekday::Wednesday),
         {{9, 0}}},
    };

    AlertRig rig("2026-01-01T00:00:00", "Europe/Berlin");
    const auto end = rig.clock().now() + 365 * 24h;
    std::vector<std::vector<std::int64_t>> expected(all.size());
    for (std::size_t index = 0; index < all.size(); ++index) {
        const auto& series = all[index];
        rig.add_item(series.due, series.members);
        for (Date day(2026, 1, 1); day.year() == 2026; ++day) {
            const auto changed = series.changed_days.find(day);
            const auto& times = changed != series.changed_days.end() ? changed->second
                                : series.on_day(day)                 ? series.times
                                                                     : std::vector<TimeOfDay>{};
            for (const auto time : times) {
                const auto wall = at_time(day, time);
                const auto pass = series.second_pass.contains(wall) ? 1h : 0h;
                // A time that the clock skips is read as late as it went on.
                expected[index].push_back(
                    to_unix_ms(*zones::zone_to_utc(*zones::Zone::find(series.zone), wall) + pass));
            }
        }
    }

    // Every alert is answered a cycle late, so that some answers fall into a repeated hour or after a restart.
    std::vector<std::vector<std::int64_t>> popped(all.size());
    for (int cycle = 0; rig.clock().now() < end; ++cycle, rig.advance(30min)) {
        if (cycle % 211 == 0) {
            const auto open = rig.desktop().windows.labels();
            rig.advance(-1min);
            rig.restart();
            rig.tick();
            ASSERT_EQ(rig.desktop().windows.labels().size(), open.size());
            rig.advance(1min);
        }
        for (const auto& label : rig.desktop().windows.labels()) {
            const auto view = must(rig.call("alert", "{}", label));
            must(rig.call(view["early"] == true || cycle % 3 == 0 ? "alert_dismiss" : "alert_done", "{}", label));
        }
        rig.tick();
        rig.take_events();
        for (const auto& label : rig.desktop().windows.labels())
            popped.at(windows::alert_window_number(label)->value - 1).push_back(rig.clock().now_ms());
    }
    for (std::size_t index = 0; index < all.size(); ++index)
        EXPECT_EQ(popped[index], expected[index]) << all[index].members;
}

TEST(Alerts, OfAFloatingHourlyReminderKeepComingEachHourAfterAMoveWest)
{
    // An hourly reminder without a zone rings at 10:00 and is dismissed, or left up; the PC moves west at 10:05, where
    // the clock shows again the readings of the hours that rang. It rings at each hour of the new clock from then on,
    // not only once that clock has passed 10:00 again, and so after a restart; moved east, at each hour of the new
    // clock after the moment it rang, not at once for the hour that clock has passed since. The minutes after 09:59
    // at which it rings, in the first eight hours.
    for (const auto& [from, to] : std::initializer_list<std::array<std::string_view, 2>>{
             {"Asia/Kolkata", "UTC"},
             {"Pacific/Chatham", "America/New_York"},
             {"Asia/Kathmandu", "Asia/Kolkata"},
             {"Australia/Lord_Howe", "Asia/Kathmandu"},
             {"UTC", "Asia/Kolkata"},
         }) {
        for (const auto& [restarts, answers] : {std::pair{false, true}, {true, true}, {false, false}}) {
            AlertRig rig("2026-03-02T09:59:00", std::string(from));
            rig.add_item("2026-03-02T10:00", R"("Repeat":"Hourly")");
            std::vector<int> pops;
            std::vector<int> expected;
            for (int minute = 0; minute <= 8 * 60; ++minute, rig.advance(1min)) {
                if (minute == 6)
                    rig.desktop().session.zone = std::string(to);
                if (minute == 100 && restarts)
                    rig.restart();
                if (rig.tick() > 0)
                    pops.push_back(minute);
                if (answers && rig.has_window())
                    must(rig.answer("alert_dismiss"));
                // The hours of the clock shown, before and after the move.
                const auto reading = zones::Zone::find(minute < 6 ? from : to)->clock_at(rig.clock().now());
                if (minute == 1 || (minute > 6 && reading.minute() == 0))
                    expected.push_back(minute);
            }
            EXPECT_EQ(pops, expected) << from << " to " << to << (restarts ? ", restarted" : "")
                                      << (answers ? "" : ", left up");
        }
    }
    // Within a window of hours and a count, from Kolkata to UTC: it comes at each hour of the window on the new clock,
    // and the series still ends at the reading it ended at, its count given back the hours before 10:00 there.
    for (const bool answers : {true, false}) {
        AlertRig rig("2026-03-02T09:59:00", "Asia/Kolkata");
        rig.add_item("2026-03-02T10:00", R"("Repeat":"Hourly","Hours":["08:00:00","18:00:00"],"Times":20)");
        std::vector<std::string> pops;
        for (int minute = 0; minute <= 8 * 60; ++minute, rig.advance(1min)) {
            if (minute == 6)
                rig.desktop().session.zone = "UTC";
            if (rig.tick() > 0)
                pops.push_back(iso_date_time(zones::Zone::utc().clock_at(rig.clock().now())).substr(11, 5));
            if (answers && rig.has_window())
                must(rig.answer("alert_dismiss"));
        }
        EXPECT_EQ(pops, (std::vector<std::string>{"04:30", "08:00", "09:00", "10:00", "11:00", "12:00"})) << answers;
        EXPECT_TRUE(has(rig.row(0), R"("Due":"2026-03-02T12:00:00","Times":18)")) << answers;
    }
}

TEST(Alerts, OfAFloatingHourlyReminderRingOnceEachHourThroughMovesThereAndBack)
{
    // It rings at 10:00 and is dismissed, marked done or left up; the PC moves to another zone at 10:05 and back at
    // 10:19. Each hour rings once, on the clock shown then: moved back east, the hour that rang does not ring again,
    // nor moved back west the hour after it.
    for (const auto& [home, away] : std::initializer_list<std::array<std::string_view, 2>>{
             {"UTC", "America/New_York"},
             {"Asia/Kolkata", "UTC"},
             {"Australia/Lord_Howe", "Asia/Kathmandu"},
             {"Pacific/Chatham", "Asia/Kolkata"},
             {"UTC", "Asia/Kolkata"},
             {"Asia/Kathmandu", "Asia/Kolkata"},
         }) {
        for (const std::string_view answer : {"alert_dismiss", "alert_done", ""}) {
            AlertRig rig("2026-03-02T09:59:00", std::string(home));
            rig.add_item("2026-03-02T10:00", R"("Repeat":"Hourly","Times":10)");
            std::vector<int> pops;
            std::vector<int> expected;
            for (int minute = 0; minute <= 3 * 60; ++minute, rig.advance(1min)) {
                const bool moved = minute >= 6 && minute < 20;
                rig.desktop().session.zone = std::string(moved ? away : home);
                if (rig.tick() > 0)
                    pops.push_back(minute);
                if (!answer.empty() && rig.has_window())
                    must(rig.answer(answer));
                const auto reading = zones::Zone::find(moved ? away : home)->clock_at(rig.clock().now());
                if (minute == 1 || (minute > 6 && reading.minute() == 0))
                    expected.push_back(minute);
            }
            EXPECT_EQ(pops, expected) << home << " and " << away << " " << answer;
            // Its count was given back and taken again: ten from 10:00 at home still end at 19:00 there.
            EXPECT_TRUE(has(rig.row(0), answer == "alert_done" ? R"("Due":"2026-03-02T13:00:00","Times":7)"
                                                               : R"("Due":"2026-03-02T12:00:00","Times":8)"))
                << home << " and " << away << " " << answer;
        }
    }
}

TEST(Alerts, OfAFloatingHourlyReminderEditedAfterItsRingKeepComingEachHourAfterAMove)
{
    // It rings at 10:00 and is dismissed; its title is changed at 10:03, which leaves its hours alone, and the PC
    // moves at 10:05. It rings at each hour of the new clock, as it would have unedited.
    for (const std::string_view to : {"America/New_York", "Asia/Kolkata", "Pacific/Chatham"}) {
        const std::string_view from = "UTC";
        AlertRig rig("2026-03-02T09:59:00", std::string(from));
        rig.add_item("2026-03-02T10:00", R"("Repeat":"Hourly")");
        std::vector<int> pops;
        std::vector<int> expected{1};
        for (int minute = 0; minute <= 8 * 60; ++minute, rig.advance(1min)) {
            if (minute == 4)
                must(rig.save(must(rig.open(R"("id":1)")), R"("title":"Water")"));
            if (minute == 6)
                rig.desktop().session.zone = std::string(to);
            if (rig.tick() > 0)
                pops.push_back(minute);
            if (rig.has_window())
                must(rig.answer("alert_dismiss"));
            if (minute > 6 && zones::Zone::find(to)->clock_at(rig.clock().now()).minute() == 0)
                expected.push_back(minute);
        }
        EXPECT_EQ(pops, expected) << from << " to " << to;
    }
}

TEST(Alerts, OfAFloatingHourlyReminderSnoozedWhenThePCMovesKeepComingEachHour)
{
    // It rings at 10:00 and is snoozed for ten minutes; the PC moves at 10:04. It comes back at 10:10 and is
    // dismissed, then rings at each hour of the new clock, not only once that clock shows 11:00.
    for (const auto& [from, to] : std::initializer_list<std::array<std::string_view, 2>>{
             {"UTC", "America/New_York"},
             {"Asia/Kolkata", "UTC"},
             {"Pacific/Chatham", "Australia/Lord_Howe"},
             {"UTC", "Asia/Kolkata"},
         }) {
        AlertRig rig("2026-03-02T09:59:00", std::string(from));
        rig.add_item("2026-03-02T10:00", R"("Repeat":"Hourly")");
        std::vector<int> pops;
        std::vector<int> expected{1, 11};
        for (int minute = 0; minute <= 5 * 60; ++minute, rig.advance(1min)) {
            if (minute == 5)
                rig.desktop().session.zone = std::string(to);
            if (rig.tick() > 0)
                pops.push_back(minute);
            if (rig.has_window())
                must(pops.size() == 1 ? rig.answer("alert_snooze", R"({"mode":"minutes","amount":"10","hour":"",)"
                                                                   R"("minute":"","before":false})")
                                      : rig.answer("alert_dismiss"));
            if (minute > 11 && zones::Zone::find(to)->clock_at(rig.clock().now()).minute() == 0)
                expected.push_back(minute);
        }
        EXPECT_EQ(pops, expected) << from << " to " << to;
    }
}

TEST(Alerts, OfAFloatingHourlySeriesSetToBeginLaterBeginAtItsTimeAfterAMoveWest)
{
    // Made at 14:00 to begin at a later time, the series moves west with the PC an hour later: it begins at its own
    // reading of the new clock and rings its count, not at each hour from the moment it was made. So too one made
    // within a step of its start, which the moment it was made alone can't tell from one whose last hour just rang.
    struct Case {
        std::string_view from;
        std::string_view to;
        std::string_view due;
        std::string_view members;
        std::vector<std::string_view> rings;
        std::string_view made = "2026-03-02T14:00:00";
        int moves_after = 60;
    };
    const Case cases[] = {
        {"UTC", "America/New_York", "2026-03-03T09:00", R"("Times":3)", {"03-03T09:00", "03-03T10:00", "03-03T11:00"}},
        {"Asia/Kolkata",
         "UTC",
         "2026-03-02T20:00",
         R"("Interval":3,"Times":3)",
         {"03-02T20:00", "03-02T23:00", "03-03T02:00"}},
        {"Pacific/Chatham",
         "Asia/Kathmandu",
         "2026-03-03T08:00",
         R"("EndDate":"2026-03-03","Hours":["08:00:00","09:00:00"])",
         {"03-03T08:00", "03-03T09:00"}},
        {"UTC",
         "America/New_York",
         "2026-03-02T15:00",
         R"("Times":3)",
         {"03-02T15:00", "03-02T16:00", "03-02T17:00"},
         "2026-03-02T14:20:00",
         10},
        {"Asia/Kolkata",
         "UTC",
         "2026-03-02T16:00",
         R"("Interval":3,"Times":2)",
         {"03-02T16:00", "03-02T19:00"},
         "2026-03-02T14:20:00",
         10},
    };
    for (const auto& each : cases) {
        AlertRig rig(std::string(each.made), std::string(each.from));
        rig.add_item(std::string(each.due),
                     fmt::format(R"("Repeat":"Hourly",{},"Alerted":"{}")", each.members, each.made));
        const auto to = zones::Zone::find(each.to);
        std::vector<std::string> rings;
        for (int minute = 0; minute <= 48 * 60; ++minute, rig.advance(1min)) {
            if (minute == each.moves_after)
                rig.desktop().session.zone = std::string(each.to);
            if (rig.tick() > 0)
                rings.push_back(iso_date_time(to->clock_at(rig.clock().now())).substr(5, 11));
            if (rig.has_window())
                must(rig.answer("alert_dismiss"));
        }
        EXPECT_EQ(rings, std::vector<std::string>(each.rings.begin(), each.rings.end()))
            << each.from << " to " << each.to << " " << each.due;
    }
}

} // namespace
TEST(Alerts, RingNoAlertAgainWhenAClockThatWasRightIsSetBackHours)
{
    // The program has run since 11:00 by a right clock; an alert rings at 13:00 and is dismissed. At 14:10 the clock
    // is set back by hand, by a little over an hour or by hours, as by someone who keeps it to the place they have
    // flown to. The alert rang at its moment: the clock coming round to it again brings nothing.
    for (const auto* const zone : {"UTC", "America/New_York", "Asia/Kolkata", "Pacific/Chatham"}) {
        for (const auto* const back : {"12:59", "11:00", "09:30"}) {
            for (const auto* const members :
                 {R"("Alert":5)", R"("Kind":"Event","End":"2026-03-02T14:00:00","Alert":0)", R"("Repeat":"Daily")"}) {
                AlertRig rig("2026-03-02T11:00:00", zone);
                rig.add_item("2026-03-02T13:00", members);
                int rang = 0;
                for (int minute = 0; minute < 190; ++minute, rig.advance(1min)) {
                    rang += rig.tick();
                    if (rig.has_window())
                        must(rig.answer("alert_dismiss"));
                }
                EXPECT_GT(rang, 0) << zone << members;
                rig.set_now(std::string("2026-03-02T") + back + ":00");
                int again = 0;
                for (int minute = 0; minute <= 5 * 60; ++minute, rig.advance(1min))
                    again += rig.tick();
                EXPECT_EQ(again, 0) << zone << ", back to " << back << ", " << members;
            }
        }
    }
}

TEST(Alerts, TellAClockPutRightFromOneSetBackByHandByTheServersTime)
{
    // Where the sync server has told its time, a clock put back by hours was wrong only if that brings it to the
    // server's time, however long the program has run. Three hours ahead since the start and put right after an hour
    // and a half, the alerts that it brought come again at their own times (13:45, 13:55, 14:00, and the hourly one at
    // 15:00); right, and set back by hand twenty minutes after the start, what rang at 12:55 and 13:00 rings no more.
    for (const auto* const zone : {"UTC", "America/New_York", "Asia/Kolkata", "Pacific/Chatham"}) {
        AlertRig wrong("2026-03-02T14:58:00", zone);
        wrong.store().note_server_time(wrong.clock().now() - 3h);
        wrong.add_item("2026-03-01T14:00", R"("Kind":"Event","End":"2026-03-01T15:00:00","Repeat":"Daily",
            "Alert":15,"Alerted":"2026-03-01T13:45:00","Status":"Pending")");
        wrong.add_item("2026-03-02T14:00", R"("Repeat":"Daily","Times":20,"Alert":5)");
        wrong.add_item("2026-03-02T14:00", R"("Repeat":"Hourly")");
        for (int minute = 0; minute < 90; ++minute, wrong.advance(1min)) {
            wrong.tick();
            for (const auto& label : wrong.desktop().windows.labels())
                must(wrong.call("alert_dismiss", "{}", label));
        }
        wrong.set_now("2026-03-02T13:28:00");
        std::vector<int> pops;
        for (const auto* const time : {"13:29", "13:44", "13:45", "13:54", "13:55", "13:59", "14:00", "14:59", "15:00"})
            pops.push_back(wrong.tick_at(time));
        EXPECT_EQ(pops, (std::vector<int>{0, 0, 1, 0, 1, 0, 1, 0, 1})) << zone;
        EXPECT_EQ(wrong.row(1)["Times"], 20) << zone;

        AlertRig right("2026-03-02T12:50:00", zone);
        right.store().note_server_time(right.clock().now());
        right.add_item("2026-03-02T13:00", R"("Alert":5)");
        right.add_item("2026-03-02T13:00", R"("Kind":"Event","End":"2026-03-02T14:00:00","Alert":0)");
        int rang = 0;
        for (int minute = 0; minute < 20; ++minute, right.advance(1min)) {
            rang += right.tick();
            for (const auto& label : right.desktop().windows.labels())
                must(right.call("alert_dismiss", "{}", label));
        }
        EXPECT_EQ(rang, 3) << zone;
        right.set_now("2026-03-02T11:00:00");
        int again = 0;
        for (int minute = 0; minute <= 3 * 60; ++minute, right.advance(1min))
            again += right.tick();
        EXPECT_EQ(again, 0) << zone;
    }
}

TEST(Alerts, ComeOnTimeAfterAClockSetForwardByMistakeIsSetBackWithinTheHour)
{
    // A right clock, an hour and ten minutes after the start, is set forward five hours by hand: the alerts of those
    // hours ring at once, as after a sleep. Set back twenty minutes later, it was a mistake put right, with or without
    // the sync server's time, and they ring again at their times (13:45 and 14:00). Without the server's time, set
    // back three hours later, it was kept to the time of a place to the east, as by someone who flew there and home
    // again: what rang there stays answered, as after a move west.
    struct Road {
        bool server;
        std::chrono::minutes kept;
        std::vector<int> pops;
    };
    for (const auto* const zone : {"UTC", "America/New_York", "Asia/Kolkata", "Pacific/Chatham"}) {
        for (const auto& [server, kept, pops] :
             {Road{false, 20min, {0, 1, 0, 1}}, Road{true, 20min, {0, 1, 0, 1}}, Road{false, 180min, {0, 0, 0, 0}}}) {
            AlertRig rig("2026-03-02T08:00:00", zone);
            if (server)
                rig.store().note_server_time(rig.clock().now());
            rig.add_item("2026-03-02T14:00", R"("Kind":"Event","End":"2026-03-02T15:00:00","Alert":15)");
            rig.add_item("2026-03-02T14:00");
            const auto run = [&](std::chrono::minutes minutes) {
                for (auto minute = 0min; minute < minutes; ++minute, rig.advance(1min)) {
                    rig.tick();
                    for (const auto& label : rig.desktop().windows.labels())
                        must(rig.call("alert_dismiss", "{}", label));
                }
            };
            run(70min);
            rig.clock().set(rig.clock().now() + 5h);
            run(kept);
            rig.clock().set(rig.clock().now() - 5h);
            EXPECT_EQ(rig.tick(), 0) << zone << server << kept.count();
            std::vector<int> rang;
            for (const auto* const time : {"13:44", "13:45", "13:59", "14:00"})
                rang.push_back(rig.tick_at(time));
            EXPECT_EQ(rang, pops) << zone << ", server " << server << ", kept " << kept.count();
        }
    }
}

TEST(Alerts, TellAClockPutRightByTheServersTimeAcrossASleepAndNotByAServerWhoseClockIsWrong)
{
    // The server's time, told at the start, is carried on over a sleep, as the server's clock goes on meanwhile; and a
    // server whose own clock is wrong, as neither reading of the PC's agrees with, tells nothing: as without one, a
    // clock put right in the program's first hour was wrong, and one set back by hand later was right. Put right, the
    // alerts that a clock three hours ahead brought come again at their own times (13:45, 13:55, 14:00, and the hourly
    // one at 15:00); set back by hand, what rang stays answered and only the hourly one rings, at 15:00.
    struct Road {
        std::string_view name;
        const char* starts;
        std::chrono::minutes server; ///< how far the server's clock stands from this one's
        std::chrono::minutes runs;
        std::chrono::minutes sleeps; ///< halfway through the run
        const char* set_to;
        std::vector<int> pops;
    };
    const std::vector put_right{0, 1, 0, 1, 0, 1, 0, 1};
    const std::vector set_by_hand{0, 0, 0, 0, 0, 0, 0, 1};
    const std::vector<Road> roads{
        {"ahead, slept an hour, put right later", "2026-03-02T11:30:00", -3h, 180min, 60min, "2026-03-02T12:31:00",
         put_right},
        {"ahead, the server ten minutes slow", "2026-03-02T14:58:00", -190min, 20min, 0min, "2026-03-02T12:18:00",
         put_right},
        {"ahead, the server a day ahead", "2026-03-02T14:58:00", 21h, 20min, 0min, "2026-03-02T12:18:00", put_right},
        {"right, slept, set back by hand", "2026-03-02T11:30:00", 0min, 30min, 150min, "2026-03-02T11:10:00",
         set_by_hand},
        {"right, the server ten minutes slow, set back by hand later", "2026-03-02T12:30:00", -10min, 100min, 0min,
         "2026-03-02T11:10:00", set_by_hand},
    };
    const auto dismiss_all = [](AlertRig& rig) {
        for (const auto& label : rig.desktop().windows.labels())
            must(rig.call("alert_dismiss", "{}", label));
    };
    for (const auto* const zone : {"UTC", "America/New_York", "Asia/Kolkata", "Pacific/Chatham"}) {
        for (const auto& road : roads) {
            AlertRig rig(road.starts, zone);
            rig.store().note_server_time(rig.clock().now() + road.server);
            rig.add_item("2026-03-01T14:00", R"("Kind":"Event","End":"2026-03-01T15:00:00","Repeat":"Daily",
                "Alert":15,"Alerted":"2026-03-01T13:45:00","Status":"Pending")");
            rig.add_item("2026-03-02T14:00", R"("Repeat":"Daily","Times":20,"Alert":5)");
            rig.add_item("2026-03-02T14:00", R"("Repeat":"Hourly")");
            for (auto minute = 0min; minute < road.runs; ++minute, rig.advance(1min)) {
                if (minute == road.runs / 2 && road.sleeps > 0min)
                    rig.clock().sleep_until(rig.clock().now() + road.sleeps);
                rig.tick();
                dismiss_all(rig);
            }
            rig.set_now(road.set_to);
            EXPECT_EQ(rig.tick(), 0) << zone << ", " << road.name;
            std::vector<int> pops;
            for (const auto* const time : {"13:44", "13:45", "13:54", "13:55", "13:59", "14:00", "14:59", "15:00"})
                pops.push_back(rig.tick_at(time));
            EXPECT_EQ(pops, road.pops) << zone << ", " << road.name;
        }
    }
}

TEST(Alerts, OfAnHourlyReminderRenamedAfterItsRingEndAtItsCount)
{
    // "Every hour, 3 times" from 10:00 rings at 10:00, 11:00 and 12:00. Renamed after each ring, dismissed or marked
    // done, it keeps that end: the form shows the hour that rang, and saving starts the series at its next step.
    for (const std::string_view zone : {"UTC", "America/New_York", "Asia/Kathmandu"}) {
        for (const std::string_view answer : {"alert_dismiss", "alert_done"}) {
            AlertRig rig("2026-03-02T09:59:00", std::string(zone));
            rig.add_item("2026-03-02T10:00", R"("Repeat":"Hourly","Times":3)");
            std::vector<int> pops;
            for (int minute = 0; minute <= 6 * 60; ++minute, rig.advance(1min)) {
                if (minute % 60 == 4)
                    must(rig.save(must(rig.open(R"("id":1)")), fmt::format(R"("title":"Water {}")", minute)));
                if (rig.tick() > 0)
                    pops.push_back(minute);
                if (rig.has_window())
                    must(rig.answer(answer));
            }
            EXPECT_EQ(pops, (std::vector<int>{1, 61, 121})) << zone << " " << answer;
        }
    }
}

TEST(Alerts, OfAnHourlyReminderSavedAfterItsTimeRingAsOftenAsTheFormSays)
{
    // Saved at 10:04, a new reminder or a series given a new start has rung none of its steps: "3 times" rings three
    // times from the next. A series left at its time, which rang at 10:00, has spent that hour and those after it.
    struct Case {
        const char* name;
        bool edit;
        std::string_view changes;
        std::vector<std::string> rings;
    };
    const std::vector<Case> cases{
        {"new", false, R"("times":"3")", {"11:00", "12:00", "13:00"}},
        {"new once", false, R"("times":"1")", {"11:00"}},
        {"new every 2 hours", false, R"("hour":"09","interval":"2","times":"2")", {"11:00", "13:00"}},
        {"new at minutes", false, R"("minute":"03","times":"2")", {"11:03", "12:03"}},
        {"new start", true, R"("minute":"02","times":"3")", {"11:02", "12:02", "13:02"}},
        {"new count", true, R"("times":"5")", {"11:00", "12:00", "13:00", "14:00"}},
        {"count spent", true, R"("times":"1")", {}},
    };
    for (const std::string_view zone : {"UTC", "America/New_York", "Asia/Kolkata"}) {
        for (const auto& [name, edit, changes, rings] : cases) {
            AlertRig rig(edit ? "2026-03-02T09:59:00" : "2026-03-02T10:04:00", std::string(zone));
            if (edit) {
                rig.add_item("2026-03-02T10:00", R"("Repeat":"Hourly","Times":3)");
                rig.advance(1min);
                EXPECT_EQ(rig.tick(), 1);
                must(rig.answer("alert_dismiss"));
                rig.advance(4min);
            }
            auto form = edit ? must(rig.open(R"("id":1)")) : must(rig.open(R"("day":"2026-03-02","hour":10)"));
            const auto hourly = R"("title":"Water","minute":"00","repeat":"Hourly","days":null,"end":"Times")";
            (*form.as_object())["draft"] = with(form["draft"], hourly);
            must(rig.save(form, changes));
            std::vector<std::string> heard;
            for (int minute = 0; minute <= 5 * 60; ++minute, rig.advance(1min)) {
                if (rig.tick() > 0)
                    heard.push_back(iso_date_time(zones::Zone::find(zone)->clock_at(rig.clock().now())).substr(11, 5));
                if (rig.has_window())
                    must(rig.answer("alert_dismiss"));
            }
            EXPECT_EQ(heard, rings) << zone << " " << name;
        }
    }
}

TEST(Alerts, OfAnHourlyReminderRenamedWhileSnoozedRingWhenTheSnoozeEnds)
{
    // Its 10:00 snoozed for 15 minutes and renamed at 10:06: the snooze still rings, then the series goes on.
    for (const std::string_view zone : {"UTC", "America/New_York", "Asia/Kolkata"}) {
        AlertRig rig("2026-03-02T09:59:00", std::string(zone));
        rig.add_item("2026-03-02T10:00", R"("Repeat":"Hourly","Times":3)");
        std::vector<std::string> heard;
        for (int minute = 0; minute <= 3 * 60; ++minute, rig.advance(1min)) {
            if (minute == 7)
                must(rig.save(must(rig.open(R"("id":1)")), R"("title":"Water")"));
            if (rig.tick() > 0)
                heard.push_back(iso_date_time(zones::Zone::find(zone)->clock_at(rig.clock().now())).substr(11, 5));
            if (rig.has_window() && heard.size() == 1)
                must(rig.answer("alert_snooze",
                                R"({"mode":"minutes","amount":"15","hour":"","minute":"","before":false})"));
            else if (rig.has_window())
                must(rig.answer("alert_dismiss"));
        }
        EXPECT_EQ(heard, (std::vector<std::string>{"10:00", "10:15", "11:00", "12:00"})) << zone;
    }
}

} // namespace tavix::test
