/*
 * Calendar subscriptions are tested here from the feed's text to what the user sees: a local web
 * server hands out the feed, commands subscribe to it or fetch it again, and the alerts it causes
 * are looked up as windows whose labels start with "alert-". Time moves only as a test moves the
 * rig's clock, which starts at noon UTC on 2 March 2026 unless a test says otherwise. A new time
 * shows in the windows only after the alerts are ticked and the rig has settled, in that order.
 * Many tests then change the feed or restart, to prove that nothing rings twice or gets lost.
 */
#include "lib/engine.h"
#include "support/rig.h"
#include "support/web_server.h"

#include <gmock/gmock.h>

namespace tavix::test {
namespace {

/// An event that alerts half an hour before it starts, which its DTSTART line's parameters and value give.
std::string alarmed_event(std::string_view uid, std::string_view start)
{
    // The start follows DTSTART directly, so it must bring its own separator: ":20260302T130000Z"
    // for a plain value, ";TZID=Europe/Berlin:20260302T140000" for one with a zone. It may also
    // carry further lines after a line break, as the daily meeting below does with its RRULE.
    return fmt::format("BEGIN:VEVENT\nUID:{}\nDTSTART{}\nBEGIN:VALARM\nTRIGGER:-PT30M\nEND:VALARM\nEND:VEVENT\n", uid,
                       start);
}

std::string calendar_of(const std::string& events)
{
    // The events are joined in as they are, so each must end with a line break, or END:VCALENDAR
    // would run on from its last line.
    return "BEGIN:VCALENDAR\n" + events + "END:VCALENDAR\n";
}

/// Whether the first item's alert is up after that wait.
bool alert_is_up_after(Rig& rig, std::chrono::minutes wait)
{
    // The clock has to move before the tick, which judges what is due by the new time. With a wait
    // of zero this just lets the alerts catch up with a feed that has changed.
    rig.advance(wait);
    rig.engine().alerts().tick();
    rig.settle();
    return rig.desktop().windows.find("alert-1") != nullptr;
}

/// How many alerts are up after that wait, each dismissed.
std::size_t rung_after(Rig& rig, std::chrono::minutes wait)
{
    // Each window open at that moment counts as an alert, so this suits tests where nothing else
    // is open. As all are dismissed, the next call counts only what has rung since.
    rig.advance(wait);
    rig.engine().alerts().tick();
    rig.settle();
    const auto labels = rig.desktop().windows.labels();
    for (const auto& label : labels)
        must(rig.call("alert_dismiss", "{}", label));
    return labels.size();
}

TEST(Calendars, AreListedWithTheirStateInWords)
{
    Rig rig;
    // The records are put straight into the store, so no server is needed and each one sets only
    // the fields its status depends on. The rest keep their defaults, which is why a record
    // without an interval reads "hourly" below.
    rig.store().lock_calendars().records() = {
        {.id = core::CalendarId(10), .name = "New", .url = "https://a", .hidden = true},
        {.synced = "2026-03-02T09:05:00"},
        {.synced = "2026-03-01T09:05:00", .every = 90},
        {.synced = "2026-03-02T09:05:00", .every = 1440},
        {.synced = "2026-03-01T09:05:00", .tried = "2026-03-02T11:00:00", .error = "no way"},
        {.url = "webcal://ann:pa:ss@example.org/cal.ics"},
        {.url = "https://example.org/a:b@c?d:e@f"},
    };
    const auto list = must(rig.call("calendars"));
    // The record's hidden flag comes out the other way round, as "listed", and a calendar without
    // a chosen colour gets "sky".
    EXPECT_EQ(list.at(0), must(json::parse(R"({"id":10,"name":"New","url":"https://a","status":"Not fetched yet",
                                               "failed":false,"color":"sky","listed":false})")));
    EXPECT_EQ(list.at(1)["status"], "0 events · fetched today at 09:05 · hourly");
    // An interval is told in hours only when it comes to whole ones: 90 stays "90 minutes", while
    // 1440 becomes "24 hours". A day other than today is named.
    EXPECT_EQ(list.at(2)["status"], "0 events · fetched Sun 1 Mar at 09:05 · every 90 minutes");
    EXPECT_EQ(list.at(3)["status"], "0 events · fetched today at 09:05 · every 24 hours");
    // An error takes the place of the usual status, and the time is that of the failed try at
    // 11:00, not of the last good fetch the day before.
    EXPECT_EQ(list.at(4)["status"], "Couldn't fetch it today at 11:00: no way");
    // A password is shown to nobody who looks at the screen.
    EXPECT_EQ(list.at(5)["url"], "webcal://ann@example.org/cal.ics");
    // Colons and at signs after the host belong to the path and the query, so nothing is cut from
    // this address. In the one before, the password itself holds a colon, and all from the first
    // colon up to the at sign has to go.
    EXPECT_EQ(list.at(6)["url"], "https://example.org/a:b@c?d:e@f");
}

TEST(Calendars, AreSubscribedColouredAndRemovedWithoutATrace)
{
    Rig rig;
    WebServer server;
    for (const auto* path : {"/a", "/b"}) {
        server.serve(path, "BEGIN:VCALENDAR\nBEGIN:VEVENT\nDTSTART:20260310\nEND:VEVENT\nEND:VCALENDAR\n");
        must(rig.call("subscribe", {{"url", server.url(path)}}));
    }
    EXPECT_EQ(must(rig.call("calendars")).at(1)["color"], "sky");
    // A colour that isn't accepted makes the call fail; an accepted one is stored in lower case,
    // as the check after the restart shows.
    EXPECT_FALSE(rig.call("set_calendar_color", R"({"id":2,"color":"Pink"})"));
    must(rig.call("set_calendar_color", R"({"id":2,"color":"#AABBCC"})"));
    must(rig.call("set_calendar_listed", R"({"id":2,"listed":false})"));
    // The badge refers to both calendars by id, so unsubscribing must also take the id out of the
    // settings, or the badge would go on naming a calendar that is gone.
    must(rig.call("set_badge", R"({"events":{"Calendars":[1,2]}})"));

    must(rig.call("unsubscribe", R"({"id":1})"));
    EXPECT_EQ(rig.store().lock_items().entries().size(), 1U);
    EXPECT_FALSE(std::filesystem::exists(rig.store().cache_path(core::CalendarId(1))));
    EXPECT_THAT(rig.store().settings().event_badge->calendars, testing::ElementsAre(core::CalendarId(2)));
    EXPECT_EQ(error_of(rig.call("fetch_calendar", R"({"id":1})")), "That calendar has been removed.");

    // What is left is read after a restart, so it must have been saved. The second calendar now
    // comes first in the list.
    rig.restart();
    const auto left = must(rig.call("calendars")).at(0);
    EXPECT_EQ(left["status"], "1 event · fetched today at 12:00 · hourly");
    EXPECT_EQ(left["color"], "#aabbcc");
    EXPECT_EQ(left["listed"], false);
}

TEST(Calendars, TellAFailedFetchNowInASentenceThatNamesTheCalendar)
{
    Rig rig;
    WebServer server;
    server.serve("/a", "BEGIN:VCALENDAR\nX-WR-CALNAME:Holidays\nBEGIN:VEVENT\nDTSTART:20260310\nEND:VEVENT\n"
                       "END:VCALENDAR\n");
    must(rig.call("subscribe", {{"url", server.url("/a")}}));
    // The server still answers with status 200, so the failure can only be told from the body. The
    // name in the message was learnt from the first, good fetch.
    server.serve("/a", {.status = 200, .body = "<html>Sign in</html>"});
    const std::string page = "that address gave a web page, not a calendar (.ics), perhaps a network's page that asks "
                             "you to sign in";
    EXPECT_EQ(error_of(rig.call("fetch_calendar", R"({"id":1})")), "Couldn't fetch Holidays: " + page + ".");
    EXPECT_EQ(must(rig.call("calendars")).at(0)["status"], "Couldn't fetch it today at 12:00: " + page);

    must(rig.store().change_settings([](store::Settings& settings) { settings.language = "de"; }));
    // The pattern must match the whole message, which pins the German sentence around the reason
    // but leaves the reason's own wording open.
    EXPECT_THAT(error_of(rig.call("fetch_calendar", R"({"id":1})")),
                testing::MatchesRegex("Holidays konnte nicht abgerufen werden: .+\\."));
}

TEST(Calendars, BringASnoozedAlertBackAfterTheFeedChanged)
{
    using namespace std::chrono_literals;
    Rig rig;
    WebServer server;
    // The calendar's end is left off so that a second event can be added after the first. That
    // makes the second fetch a real change, while the snoozed event stays as it was.
    const std::string feed = "BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:a\nDTSTART:20260302T130000\n"
                             "BEGIN:VALARM\nTRIGGER:-PT30M\nEND:VALARM\nEND:VEVENT\n";
    server.serve("/a", feed + "END:VCALENDAR\n");
    must(rig.call("subscribe", {{"url", server.url("/a")}}));
    ASSERT_TRUE(alert_is_up_after(rig, 30min));
    must(rig.call("alert_snooze", R"({"mode":"minutes","amount":"10","hour":"","minute":"","before":false})",
                  "alert-1"));

    server.serve("/a", feed + "BEGIN:VEVENT\nDTSTART:20260310\nEND:VEVENT\nEND:VCALENDAR\n");
    must(rig.call("fetch_calendar", R"({"id":1})"));
    // Snoozed at 12:30 for ten minutes, the alert is due at 12:40: at 12:39 it must not be up, a
    // minute later it must.
    EXPECT_FALSE(alert_is_up_after(rig, 9min));
    EXPECT_TRUE(alert_is_up_after(rig, 1min));
}

TEST(Calendars, KeepTheMomentOfARungAlertWhenTheFeedPutsItsEventInAnotherZone)
{
    using namespace std::chrono_literals;
    const auto feed = [](std::string_view start) {
        return calendar_of(alarmed_event("a", fmt::format(";TZID={}", start)));
    };
    // Berlin's 14:00 is 13:00 UTC, and so is 18:30 in Kolkata, so that alert has already rung.
    // 09:00 in New York is 14:00 UTC, which puts its alert at 13:30 UTC, exactly the 1 and 59
    // minutes waited after 12:30.
    const std::pair<std::string_view, bool> moves[] = {
        {"Asia/Kolkata:20260302T183000", false},    // the same moment, written on another clock
        {"America/New_York:20260302T090000", true}, // an hour later, on a clock five hours behind
    };
    for (const auto& [start, rings_again] : moves) {
        Rig rig;
        WebServer server;
        // Rung at 12:30 UTC, half an hour before 14:00 in Berlin, and dismissed.
        server.serve("/a", feed("Europe/Berlin:20260302T140000"));
        must(rig.call("subscribe", {{"url", server.url("/a")}}));
        ASSERT_TRUE(alert_is_up_after(rig, 30min));
        must(rig.call("alert_dismiss", "{}", "alert-1"));

        server.serve("/a", feed(start));
        must(rig.call("fetch_calendar", R"({"id":1})"));
        EXPECT_FALSE(alert_is_up_after(rig, 1min)) << start;
        EXPECT_EQ(alert_is_up_after(rig, 59min), rings_again) << start;
    }
}

TEST(Calendars, RingEachAlertOfAnEventWithoutAUidOnce)
{
    using namespace std::chrono_literals;
    Rig rig;
    WebServer server;
    const auto event = [](std::string_view start, std::string_view zone) {
        return fmt::format("BEGIN:VEVENT\nDTSTART;TZID={}:{}\nBEGIN:VALARM\nTRIGGER:-PT30M\nEND:VALARM\nEND:VEVENT\n",
                           zone, start);
    };
    // In UTC these start at 13:00, 14:00 and 12:00. The last is listed as 07:00 in New York and
    // has already begun when the calendar arrives at noon, so it never rings. With no UID to tell
    // the events apart, a fetch or a restart must still not ring one again.
    server.serve("/a", "BEGIN:VCALENDAR\n" + event("20260302T130000", "UTC") +
                           event("20260302T193000", "Asia/Kolkata") + event("20260302T070000", "America/New_York") +
                           "END:VCALENDAR\n");
    const auto alerts_after = [&](std::chrono::minutes wait) {
        rig.advance(wait);
        rig.engine().alerts().tick();
        rig.settle();
        std::size_t up = 0;
        for (const auto& label : rig.desktop().windows.labels()) {
            // Windows other than alerts are passed over here, unlike in rung_after.
            if (label.starts_with("alert-")) {
                must(rig.call("alert_dismiss", "{}", label));
                ++up;
            }
        }
        return up;
    };
    must(rig.call("subscribe", {{"url", server.url("/a")}}));
    EXPECT_EQ(alerts_after(30min), 1U);
    must(rig.call("fetch_calendar", R"({"id":1})"));
    EXPECT_EQ(alerts_after(1min), 0U);
    rig.restart();
    EXPECT_EQ(alerts_after(1min), 0U);
    EXPECT_EQ(alerts_after(1h), 1U) << "the event at 19:30 in Kolkata";
    must(rig.call("fetch_calendar", R"({"id":1})"));
    EXPECT_EQ(alerts_after(1min), 0U);
}

TEST(Calendars, RingAtOnceAnEventThatArrivesAfterItsAlertTimeBeforeItStarts)
{
    // At noon: a call at 12:10 rings as its calendar comes; a meeting under way, from before, doesn't; one at
    // 13:00 rings at 12:30. A call at 12:50 that the feed gives at 12:31 rings then. Each rings once.
    using namespace std::chrono_literals;
    Rig rig;
    WebServer server;
    const auto first = alarmed_event("call", ":20260302T121000Z") + alarmed_event("meeting", ":20260302T113000Z") +
                       alarmed_event("lunch", ":20260302T130000Z");
    server.serve("/a", calendar_of(first));
    const auto rung = [&](std::chrono::minutes wait) { return rung_after(rig, wait); };
    must(rig.call("subscribe", {{"url", server.url("/a")}}));
    // The call's alert was due at 11:40, before the calendar came, but it starts at 12:10 and so
    // still rings. The meeting began at 11:30 and stays silent.
    EXPECT_EQ(rung(0min), 1U);
    EXPECT_EQ(rung(29min), 0U);
    EXPECT_EQ(rung(1min), 1U) << "lunch at 12:30";
    server.serve("/a", calendar_of(first + alarmed_event("late call", ":20260302T125000Z")));
    // The clock moves to 12:31 without a tick, so the late call, whose alert was due at 12:20, is
    // first seen by the tick after the fetch.
    rig.advance(1min);
    must(rig.call("fetch_calendar", R"({"id":1})"));
    EXPECT_EQ(rung(0min), 1U) << "the call at 12:50";
    must(rig.call("fetch_calendar", R"({"id":1})"));
    EXPECT_EQ(rung(1min), 0U);
    rig.restart();
    EXPECT_EQ(rung(1min), 0U);
}

TEST(Calendars, RingOnTheirDaysAfterAClockDaysAheadIsPutRight)
{
    // A daily meeting at 14:00 rings by a clock on 5 March, which is put right to 2 March a minute later; the
    // calendar, changed meanwhile, is fetched again before the meeting's alert comes at 13:45.
    using namespace std::chrono_literals;
    Rig rig("2026-03-05T13:50:00");
    WebServer server;
    const auto meeting = alarmed_event("meeting", ":20260301T140000Z\nRRULE:FREQ=DAILY");
    server.serve("/a", calendar_of(meeting));
    must(rig.call("subscribe", {{"url", server.url("/a")}}));
    // By this clock the alert of 5 March was due at 13:30 and the meeting starts at 14:00, so it
    // rings at once. Having rung for that day must not silence the earlier days once the clock
    // goes back.
    EXPECT_TRUE(alert_is_up_after(rig, 0min));
    must(rig.call("alert_dismiss", "{}", "alert-1"));
    rig.advance(1min);
    rig.set_now("2026-03-02T12:00:00");
    EXPECT_FALSE(alert_is_up_after(rig, 0min));
    server.serve("/a", calendar_of(meeting + alarmed_event("party", ":20261231T200000Z")));
    must(rig.call("fetch_calendar", R"({"id":1})"));
    // From noon, 89 minutes lead to 13:29 and one more to 13:30, half an hour before the meeting
    // on 2 March.
    EXPECT_FALSE(alert_is_up_after(rig, 89min));
    EXPECT_TRUE(alert_is_up_after(rig, 1min));
}

TEST(Calendars, CloseTheAlertOfAnEventThatIsGone)
{
    using namespace std::chrono_literals;
    const auto alarmed = [](std::string_view uid) { return alarmed_event(uid, ":20260302T130000"); };
    using Gone = std::function<void(Rig&, WebServer&)>;
    const Gone removed_by_the_feed = [&](Rig& rig, WebServer& server) {
        server.serve("/a", calendar_of(alarmed("b")));
        must(rig.call("fetch_calendar", R"({"id":1})"));
    };
    const Gone unsubscribed = [](Rig& rig, WebServer&) { must(rig.call("unsubscribe", R"({"id":1})")); };
    for (const auto& gone : {removed_by_the_feed, unsubscribed}) {
        Rig rig;
        WebServer server;
        server.serve("/a", calendar_of(alarmed("a") + alarmed("b")));
        must(rig.call("subscribe", {{"url", server.url("/a")}}));
        rig.advance(30min);
        rig.engine().alerts().tick();
        rig.settle();
        ASSERT_NE(rig.desktop().windows.find("alert-1"), nullptr);
        ASSERT_NE(rig.desktop().windows.find("alert-2"), nullptr);

        gone(rig, server);
        // There is no tick here: the alert must close because its event went, without waiting for
        // the alerts to be looked at again.
        rig.settle();
        EXPECT_EQ(rig.desktop().windows.find("alert-1"), nullptr);
        // The feed that drops only "a" leaves "b" and its alert in place; unsubscribing leaves no
        // items, so both alerts must close.
        EXPECT_EQ(rig.desktop().windows.find("alert-2") == nullptr, rig.store().lock_items().entries().empty());
    }
}

TEST(Calendars, RingATimeThatTheirFeedNowWritesApartAgainOnlyWhereItsAlertMoved)
{
    // A daily meeting at 13:00 rings at 12:30. At 12:40 its feed writes that day's apart.
    using namespace std::chrono_literals;
    const std::string series = "BEGIN:VEVENT\nUID:s\nSUMMARY:Daily\nDTSTART:20260301T130000Z\nRRULE:FREQ=DAILY\n"
                               "BEGIN:VALARM\nTRIGGER:-PT30M\nEND:VALARM\nEND:VEVENT\n";
    // The first three rows keep the start at 13:00 UTC, which is 18:30 in Kolkata, so the alert
    // that rang at 12:30 covers them. The last starts at 13:10, which moves its alert to 12:40, a
    // moment that hasn't rung yet.
    const std::pair<std::string_view, std::size_t> changes[] = {
        {"RECURRENCE-ID:20260302T130000Z\nDTSTART:20260302T130000Z\nSUMMARY:Renamed", 0},
        {"RECURRENCE-ID;RANGE=THISANDFUTURE:20260302T130000Z\nDTSTART:20260302T130000Z\nSUMMARY:From now on", 0},
        {"RECURRENCE-ID;TZID=Asia/Kolkata:20260302T183000\nDTSTART:20260302T130000Z\nSUMMARY:Named in Kolkata", 0},
        {"RECURRENCE-ID:20260302T130000Z\nDTSTART:20260302T131000Z\nSUMMARY:Ten minutes later", 1},
    };
    for (const auto& [change, rings] : changes) {
        Rig rig;
        WebServer server;
        const auto rung = [&](std::chrono::minutes wait) { return rung_after(rig, wait); };
        server.serve("/a", calendar_of(series));
        must(rig.call("subscribe", {{"url", server.url("/a")}}));
        ASSERT_EQ(rung(30min), 1U);
        rig.advance(10min);
        server.serve("/a", calendar_of(series + fmt::format("BEGIN:VEVENT\nUID:s\n{}\nBEGIN:VALARM\n"
                                                            "TRIGGER:-PT30M\nEND:VALARM\nEND:VEVENT\n",
                                                            change)));
        must(rig.call("fetch_calendar", R"({"id":1})"));
        EXPECT_EQ(rung(1min), rings) << change;
        rig.restart();
        EXPECT_EQ(rung(1min), 0U) << change;
        // It is 12:42 after the restart, and 1438 minutes later it is 12:40 the next day. Exactly
        // one alert shows that the series and the part written apart don't both ring for that day.
        EXPECT_EQ(rung(1438min), 1U) << change << ": the next day's";
    }
}

TEST(Calendars, KeepAnAlertUpOrSnoozedWithTheTimeThatTheirFeedNowWritesApart)
{
    // A daily meeting at 13:00 rings at 12:30, and its alert is left up or snoozed for 10 minutes. At 12:35 its feed
    // writes that day's apart, moves the series or changes its alarm.
    using namespace std::chrono_literals;
    const auto series = [](std::string_view start,
                           std::string_view alarm = "BEGIN:VALARM\nTRIGGER:-PT30M\nEND:VALARM\n") {
        return fmt::format("BEGIN:VEVENT\nUID:s\nSUMMARY:Daily\nDTSTART:{}\nRRULE:FREQ=DAILY\n{}END:VEVENT\n", start,
                           alarm);
    };
    const auto apart = [&](std::string_view change) {
        return series("20260301T130000Z") +
               fmt::format("BEGIN:VEVENT\nUID:s\nRECURRENCE-ID:20260302T130000Z\n{}\nEND:VEVENT\n", change);
    };
    // The text is what the alert shows at 12:40, empty where none may be up. A time written apart
    // keeps its alert even when moved to 15:00, unless it is cancelled. Moving the whole series to
    // 14:00 or dropping its alarm ends the alert, and an alarm 15 minutes ahead isn't due until
    // 12:45.
    const std::pair<std::string, std::string_view> changes[] = {
        {apart("DTSTART:20260302T130000Z\nSUMMARY:Renamed"), "Renamed Mon 2 Mar 2026   13:00"},
        {apart("DTSTART:20260302T150000Z\nSUMMARY:Later"), "Later Mon 2 Mar 2026   15:00"},
        {apart("DTSTART:20260302T130000Z\nSTATUS:CANCELLED"), ""},
        {series("20260301T140000Z"), ""},
        {series("20260301T130000Z", ""), ""},
        {series("20260301T130000Z", "BEGIN:VALARM\nTRIGGER:-PT15M\nEND:VALARM\n"), ""},
    };
    for (const bool snoozed : {false, true}) {
        for (const auto& [change, shown] : changes) {
            Rig rig;
            WebServer server;
            server.serve("/a", calendar_of(series("20260301T130000Z")));
            must(rig.call("subscribe", {{"url", server.url("/a")}}));
            ASSERT_TRUE(alert_is_up_after(rig, 30min));
            if (snoozed) {
                must(rig.call("alert_snooze",
                              R"({"mode":"minutes","amount":"10","hour":"","minute":"","before":false})", "alert-1"));
            }
            rig.advance(5min);
            server.serve("/a", calendar_of(change));
            must(rig.call("fetch_calendar", R"({"id":1})"));
            // The two waits of five minutes add up to the ten of the snooze, so a snoozed alert is
            // due back just as an alert left up is checked.
            rig.advance(5min);
            rig.engine().alerts().tick();
            rig.settle();
            // The texts of all open windows are joined, so a second alert for the same meeting
            // would make the comparison fail too.
            std::string up;
            for (const auto& label : rig.desktop().windows.labels()) {
                const auto alert = must(rig.call("alert", "{}", label));
                up += fmt::format("{} {}", alert["title"].text(), alert["when"].text());
            }
            EXPECT_EQ(up, shown) << change << (snoozed ? "snoozed" : "left up");
        }
    }
}

} // namespace
} // namespace tavix::test
