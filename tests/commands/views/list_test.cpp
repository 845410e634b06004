/*
 * Checks what the list command answers for items put in a test store, as seen at a chosen moment
 * on a PC in a chosen zone. A test adds items from short JSON members, asks the command, and
 * compares picked members of the rows as text joined with bars. Tests about other zones or moments
 * build a Rig of their own and leave the fixture's alone. Tests set or advance the rig's clock
 * themselves, so sections and minutes to go can be stated exactly. The last test goes round the
 * command and calls the model and the JSON writer directly.
 */
#include "commands/views/answers.h"
#include "commands/views/list_model.h"
#include "support/conventions.h"
#include "support/items.h"
#include "support/rig.h"

#include <gmock/gmock.h>

namespace tavix::commands {
namespace {

using namespace test;
using testing::ElementsAre;

// GoogleTest makes a new fixture for each test, so items, settings and sync state never carry over
// from one test to the next.
class List : public testing::Test {
protected:
    // Asks the command anew at each call, so a change to the store or the clock between two calls
    // shows in the second answer.
    json::Value list() { return must(m_rig.call("list")); }
    // Gives one string per row, in the order of the answer, with the values of the keys joined by
    // bars: a row with title "daily" and section "Past" becomes "daily|Past". A null is written as
    // "null" and an empty text as nothing.
    std::vector<std::string> rows(std::initializer_list<std::string_view> keys)
    {
        return pick_each(list()["items"], keys);
    }
    // The due time is read on the PC's clock unless the members name a Zone.
    void add(const char* due, std::string_view members = {}) { m_rig.add(item(due, members)); }
    void set(auto change) { must(m_rig.store().change_settings(change)); }

    // Puts the item straight into the store, since it needs the calendar's number beside it. The
    // title goes into the JSON text as it is, so it must hold no quote or backslash.
    void add_subscribed(std::uint64_t calendar, const char* due, std::string_view title)
    {
        m_rig.store().lock_items().add(item(due, fmt::format(R"("Kind":"Event","Title":"{}")", title)),
                                       core::CalendarId(calendar));
    }

    // A Tuesday at 10:00, with Berlin still at UTC+1. Expected weekdays, minutes and conversions
    // from other zones in the fixture's tests are worked out from this moment.
    Rig m_rig{"2026-03-10T10:00:00", "Europe/Berlin"};
};

TEST_F(List, IsCompleteWithoutAnyFile)
{
    // Compares the whole object, so a member added to the answer has to be added here too. The
    // default label is there although nothing was stored.
    EXPECT_EQ(list(), must(json::parse(R"({"summary":"0 open  ·  0 done","items":[],"today":"2026-03-10",
        "addEvent":false,"start":"list","filterRow":"","account":"","name":"","badge":0,
        "labels":[{"Id":0,"Name":"Default","Color":"","Tint":false}]})")));
}

TEST_F(List, AskedWithoutRowsTellsTheRestAsItIs)
{
    add("2026-03-11T09:00");
    add("2026-03-01T09:00", R"("Status":"Done")");
    auto whole = list();
    // Without rows the items are an empty array, not a missing member, while the counts and the
    // badge are still worked out from both items.
    const auto head = must(m_rig.call("list", R"({"rows":false})"));
    EXPECT_EQ(head["items"], json::Value(json::Array{}));
    // Makes sure that there were rows to leave out; with an empty list the comparison below would
    // hold whatever the command did.
    EXPECT_EQ(whole["items"].as_array()->size(), 2);
    (*whole.as_object())["items"] = json::Array{};
    EXPECT_EQ(head, whole);
}

TEST_F(List, NamesTheAccountOnlyWhileSignedIn)
{
    m_rig.sign_in("ann@example.com");
    EXPECT_EQ(list()["account"], "ann@example.com");
    // Only the token goes and the rest of the state stays as it was, so the name in the answer
    // must depend on the token.
    must(m_rig.store().change_sync_state([](store::State& state) { state.token.reset(); }));
    EXPECT_EQ(list()["account"], "");
}

TEST_F(List, SortsBySectionThenByTheTimeOnThePcsClock)
{
    set([](store::Settings& settings) { settings.later_days = 60; });
    // Added out of order, so that the expected order can come only from sorting. Counted from 10
    // March, 17 March is day 7, 9 April day 30, 9 May day 60 and 10 May day 61, one past the 60
    // that later_days allows.
    add("2026-03-01T09:00", R"("Title":"done","Status":"Done")");
    add("2026-05-10T09:00", R"("Title":"61 days")");
    add("2026-05-09T09:00", R"("Title":"60 days")");
    add("2026-04-09T09:00", R"("Title":"30 days")");
    add("2026-03-17T09:00", R"("Title":"7 days")");
    // New York is at UTC-4 by then, so 20:00 there is midnight UTC and 01:00 on 11 March in
    // Berlin: a reminder of today by its own date, but of tomorrow on the PC.
    add("2026-03-10T20:00", R"("Title":"New York","Zone":"America/New_York")");
    add("2026-03-10T12:00", R"("Title":"first of a tie")");
    // 18:00 in Bangkok is 11:00 UTC and 12:00 in Berlin, the same moment as the item before. Equal
    // times keep the order in which the items were added.
    add("2026-03-10T18:00", R"("Title":"second of a tie","Zone":"Asia/Bangkok")");
    add("2026-03-09T09:00", R"("Title":"under way","Kind":"Event","End":"2026-03-11")");
    // Gives two rows: the overdue one of 9 March in Past, and the next in Tomorrow, as today's
    // 09:00 is already over at 10:00.
    add("2026-03-09T09:00", R"("Title":"daily","Status":"Overdue","Repeat":"Daily")");

    EXPECT_THAT(rows({"title", "section", "beyond"}),
                ElementsAre("daily|Past|false", "under way|Today|false", "first of a tie|Today|false",
                            "second of a tie|Today|false", "New York|Tomorrow|false", "daily|Tomorrow|false",
                            "7 days|Next 7 days|false", "30 days|Next 30 days|false", "60 days|Later|false",
                            "61 days|Later|true", "done|Done|false"));
    // The badge's day ends at midnight here, before the reminder in New York.
    EXPECT_EQ(pick(list(), {"summary", "badge"}), "8 open  ·  1 done|4");
}

TEST_F(List, CountsTheDaysAheadThatThePcsClockShows)
{
    // Apia's clock went from the end of 29 December 2011 to 31 December, Kiritimati's from 30 December 1994 to
    // 1 January; São Paulo's from 00:00 to 01:00 on 4 November 2018. A time on the day skipped rings on the next.
    const struct {
        // Both the PC's zone and the zone in which the due times are read.
        const char* zone;
        const char* now;
        // Title and due time of each item, in the order of adding.
        std::vector<std::pair<const char*, const char*>> dues;
        // Title and section in the order of the answer, which can differ from that of adding: in
        // Kiritimati the item of the skipped 31 December at 08:00 rings on 1 January at 08:00,
        // after the one at 07:00.
        std::vector<std::string> rows;
    } cases[] = {
        {"Pacific/Apia",
         "2011-12-29T23:59:00",
         {{"thu", "2011-12-29T09:00"},
          {"fri", "2011-12-30T09:00"},
          {"sat", "2011-12-31T09:00"},
          {"sun", "2011-12-31T09:30"},
          {"a week", "2012-01-06T09:00"},
          {"after", "2012-01-07T09:00"}},
         {"thu|Today", "fri|Tomorrow", "sat|Tomorrow", "sun|Tomorrow", "a week|Next 7 days", "after|Next 30 days"}},
        {"Pacific/Apia",
         "2011-12-31T00:00:30",
         {{"fri", "2011-12-30T09:00"}, {"sat", "2011-12-31T09:00"}},
         {"fri|Today", "sat|Today"}},
        {"Pacific/Kiritimati",
         "1994-12-30T12:00:00",
         {{"sat", "1994-12-31T08:00"}, {"sun", "1995-01-01T07:00"}},
         {"sun|Tomorrow", "sat|Tomorrow"}},
        {"America/Sao_Paulo",
         "2018-11-03T23:59:59",
         {{"half past", "2018-11-04T00:30"}, {"one", "2018-11-04T01:00"}},
         {"one|Tomorrow", "half past|Tomorrow"}},
        {"UTC",
         "2011-12-29T23:59:00",
         {{"fri", "2011-12-30T09:00"}, {"sat", "2011-12-31T09:00"}},
         {"fri|Tomorrow", "sat|Next 7 days"}},
    };
    // In Apia the day after 29 December is the 31st, so 6 January is the seventh day ahead and 7
    // January the eighth, which falls into the next 30 days. The UTC case has the same dates
    // without a skipped day: there 31 December is two days ahead and no longer Tomorrow.
    for (const auto& [zone, now, dues, expected] : cases) {
        Rig rig(now, zone);
        for (const auto& [title, due] : dues)
            rig.add(item(due, fmt::format(R"("Title":"{}")", title)));
        EXPECT_EQ(pick_each(must(rig.call("list"))["items"], {"title", "section"}), expected) << zone << " " << now;
    }
}

TEST_F(List, CountsTheMinutesToGoInRealTimeAcrossAChangeOfClocks)
{
    // Minutes as zoneinfo counts them. São Paulo's 00:00 on 4 November 2018 is skipped and rings as the clock goes on;
    // New York's clock skips 02:00 to 03:00 on 8 March 2026 and shows 01:00 to 02:00 twice on 1 November; Lord
    // Howe's goes on from 02:00 to 02:30 on 4 October 2026 and back from 02:00 to 01:30 on 5 April.
    const struct {
        // The zone of the PC, in which both now and due are readings of the clock.
        const char* zone;
        const char* now;
        const char* due;
        // The minutes to go and the text for them, joined by a bar. The text is empty for the 80
        // minutes, which are more than an hour.
        const char* ahead;
    } cases[] = {
        {"America/Sao_Paulo", "2018-11-03T23:59:59", "2018-11-04T00:00", "1|In 1 min"},
        {"America/New_York", "2026-03-08T01:30:00", "2026-03-08T03:10", "40|In 40 min"},
        {"America/New_York", "2026-11-01T01:50:00", "2026-11-01T02:10", "80|"},
        {"Australia/Lord_Howe", "2026-10-04T01:50:00", "2026-10-04T02:40", "20|In 20 min"},
        {"Australia/Lord_Howe", "2026-04-05T01:50:00", "2026-04-05T02:10", "50|In 50 min"},
        {"Asia/Kolkata", "2026-03-08T10:00:00", "2026-03-08T10:30", "30|In 30 min"},
    };
    // In New York, 01:30 to 03:10 looks like 100 minutes on 8 March, but 60 of them are skipped,
    // which leaves 40. On 1 November 01:50 is the first of its two passes, so 20 minutes on the
    // clock and the repeated 60 make 80. Lord Howe's change is of 30 minutes: 50 less 30 is 20,
    // and 20 and 30 are 50. The single second in São Paulo is rounded up to a minute.
    for (const auto& [zone, now, due, ahead] : cases) {
        Rig rig(now, zone);
        rig.add(item(due));
        EXPECT_EQ(pick(must(rig.call("list"))["items"].at(0), {"ahead", "soonText"}), ahead) << zone << " " << now;
    }
}

TEST_F(List, PutsTheSecondPassThroughAnHourThatThePcsClockRepeatsAfterTheFirst)
{
    // New York's clocks go back from 02:00 to 01:00 on 1 November 2026: 06:00 UTC is the second 01:00.
    Rig rig("2026-10-31T12:00:00", "America/New_York");
    // The second pass is given in UTC, because a plain 01:00 in New York's time is read as the
    // first. In UTC the four starts are 05:00, 05:30, 06:00 and 07:30, so sorting by the reading
    // of the clock would put the second 01:00 before the first 01:30.
    rig.add(item("2026-11-01T06:00", R"("Title":"second 01:00","Kind":"Event","Zone":"UTC")"));
    rig.add(item("2026-11-01T01:30", R"("Title":"first 01:30","Kind":"Event")"));
    rig.add(item("2026-11-01T01:00", R"("Title":"first 01:00","Kind":"Event")"));
    rig.add(item("2026-11-01T07:30", R"("Title":"second 02:30","Kind":"Event","Zone":"UTC")"));
    EXPECT_THAT(pick_each(must(rig.call("list"))["items"], {"title"}),
                ElementsAre("first 01:00", "first 01:30", "second 01:00", "second 02:30"));

    // Its clocks skip from 02:00 to 03:00 on 8 March 2026: a start at 02:30 rings, and so comes, at 03:30.
    Rig skipping("2026-03-07T12:00:00", "America/New_York");
    skipping.add(item("2026-03-08T02:30", R"("Title":"02:30","Kind":"Event")"));
    skipping.add(item("2026-03-08T03:45", R"("Title":"03:45","Kind":"Event")"));
    skipping.add(item("2026-03-08T03:15", R"("Title":"03:15","Kind":"Event")"));
    EXPECT_THAT(pick_each(must(skipping.call("list"))["items"], {"title"}), ElementsAre("03:15", "02:30", "03:45"));
}

TEST_F(List, CountsWhatIsDoneInTheFormThatSuitsItsNumber)
{
    // Needs a name, because the element type of the braced list in the loop is worked out from its
    // elements.
    struct Case {
        Language language;
        const char* one;
        const char* two;
    };
    for (const auto& [language, one, two] : {
             Case{Language::French, "1\u00a0à\u00a0faire  ·  1\u00a0terminé",
                  "1\u00a0à\u00a0faire  ·  2\u00a0terminés"},
             Case{Language::Spanish, "1\u00a0por\u00a0hacer  ·  1\u00a0hecho",
                  "1\u00a0por\u00a0hacer  ·  2\u00a0hechos"},
             Case{Language::Portuguese, "1\u00a0a\u00a0fazer  ·  1\u00a0feito",
                  "1\u00a0a\u00a0fazer  ·  2\u00a0feitos"},
             Case{Language::English, "1 open  ·  1 done", "1 open  ·  2 done"},
         }) {
        // The language of the settings is the process's; the conventions put back the one before.
        const Conventions conventions(language);
        // A new rig for each language, so that the count of done items starts again at none. It is
        // declared after the conventions and so is destroyed before they put the language back.
        Rig rig{"2026-03-10T10:00:00", "Europe/Berlin"};
        must(rig.store().change_settings(
            [&](store::Settings& settings) { settings.language = std::string(language_code(language)); }));
        rig.add(item("2026-03-11T09:00"));
        rig.add(item("2026-03-01T09:00", R"("Status":"Done")"));
        EXPECT_EQ(pick(must(rig.call("list")), {"summary"}), one);
        // Only the done count goes from one to two; the open count stays at one, so a difference
        // between the two texts comes from the word for done.
        rig.add(item("2026-03-02T09:00", R"("Status":"Done")"));
        EXPECT_EQ(pick(must(rig.call("list")), {"summary"}), two);
    }
}

TEST_F(List, AWaitingSeriesAlsoShowsItsNextTime)
{
    // At 10:00 the snooze has 23 hours 30 minutes to go, which is 1410 minutes. The row for the
    // next time is that of 12 March, 47 hours or 2820 minutes ahead: 11 March at 09:00 comes
    // before the snooze ends at 09:30.
    add("2026-03-10T09:00", R"("Status":"Snoozed","Repeat":"Daily","SnoozeUntil":"2026-03-11T09:30:00",)"
                            R"("Fired":"2026-03-10T09:00:00")");
    // With Times at 1 this is the last of its series, so there is no second row for it. It is due
    // and has no time ahead, which is null and not 0.
    add("2026-03-09T09:00", R"("Status":"Due","Repeat":"Daily","Times":1)");
    EXPECT_THAT(rows({"id", "at", "status", "upcoming", "unanswered", "snooze", "alerted", "ahead"}),
                ElementsAre("2|2026-03-09T09:00:00|Due|false|true|||null",
                            "1|2026-03-10T09:00:00|Snoozed|false|false|until Wed 11 Mar 09:30|Alerted at 09:00|1410",
                            "1|2026-03-12T09:00:00|Pending|true|false|||2820"));
}

TEST_F(List, ASnoozeIntoAnotherYearSaysWhichYear)
{
    // Both are due at the same time, so they stay in the order of adding although this one is
    // snoozed for longer. The year is told only where it is not the current one, 2026.
    add("2026-03-10T09:00", R"("Status":"Snoozed","SnoozeUntil":"2027-03-11T09:30:00","Fired":"2026-03-10T09:00:00")");
    add("2026-03-10T09:00", R"("Status":"Snoozed","SnoozeUntil":"2026-12-31T09:30:00","Fired":"2026-03-10T09:00:00")");
    EXPECT_THAT(rows({"snooze"}), ElementsAre("until Thu 11 Mar 2027   09:30", "until Thu 31 Dec 09:30"));
}

TEST_F(List, AFinishedEventStaysUntilMidnightOnlyWhenAskedTo)
{
    // The third and last occurrence ran today from 08:00 to 09:00 and is over at 10:00. Its row is
    // still in the answer: unlisted carries the reason for which the List leaves it out, and is
    // empty for a row that is shown.
    add("2026-03-08T08:00", R"("Kind":"Event","End":"2026-03-08T09:00:00","Repeat":"Daily","Times":3)");
    const std::string over = "Over: the List leaves past events out";
    EXPECT_THAT(rows({"at", "section", "unlisted"}), ElementsAre("2026-03-10T08:00:00|Today|" + over));
    set([](store::Settings& settings) { settings.keep_finished = true; });
    EXPECT_THAT(rows({"section", "unlisted"}), ElementsAre("Today|"));
    // Midnight itself already belongs to the next day: the event moves to Past and the setting no
    // longer keeps it.
    m_rig.set_now("2026-03-11T00:00:00");
    EXPECT_THAT(rows({"section", "unlisted"}), ElementsAre("Past|" + over));
}

TEST_F(List, ListsOneEventOfANameFromEachSubscribedCalendar)
{
    // No record names a colour, yet each row has one: teal for calendars 1 and 9, gold for 8.
    m_rig.store().lock_calendars().records() = {{.id = core::CalendarId(1), .name = "School"},
                                                {.id = core::CalendarId(8), .name = "Club"},
                                                {.id = core::CalendarId(9), .name = "Off", .hidden = true}};
    // Added before the event of 12 March, so that the one shown is the next by time and not the
    // first added. The event of 1 March is over and does not count as the next; the one of
    // calendar 8 has the same name but is judged within its own calendar.
    add_subscribed(1, "2026-03-13", "Maths");
    add_subscribed(1, "2026-03-12", "Maths");
    add_subscribed(1, "2026-03-01", "Maths");
    add_subscribed(8, "2026-03-14", "Maths");
    add_subscribed(9, "2026-03-15", "Maths");
    EXPECT_THAT(rows({"calendar", "color", "unlisted"}),
                ElementsAre("School|teal|Over: the List leaves past events out", "School|teal|",
                            "School|teal|The List shows only the next of its calendar's events with this name",
                            "Club|gold|", "Off|teal|Its calendar's “Show its events in the List” is off (Settings)"));
}

TEST_F(List, CarriesTheFirstThousandCharactersOfTheNameOfAnItemsLabelOrCalendar)
{
    // Each row carries it: the name that another member gives a shared label, and a calendar's record written before
    // names were cut as a calendar is read, or sent by another device, may hold megabytes, which made every List
    // answer hundreds of megabytes.
    std::string name;
    // The letter takes two bytes in UTF-8, so a cut after 1000 bytes instead of 1000 characters
    // would leave only 500 of them and fail.
    for (int letter = 0; letter < 1'500; ++letter)
        name += "Ω";
    const auto first = name.substr(0, 2 * 1'000);
    m_rig.store().lock_calendars().records() = {{.id = core::CalendarId(1), .name = name}};
    // The item below finds its share by the id "s". A shared label is written with its owner, as
    // in "Home (Bob)", but here the owner comes after the thousandth character and is cut off with
    // the rest.
    must(m_rig.store().change_sync_state([&](store::State& state) {
        state.shares = {{.id = "s", .owner = "Bob", .mode = "view", .name = name, .color = "sky"}};
    }));
    add("2026-03-12", R"("Share":"s")");
    add_subscribed(1, "2026-03-13", "Maths");
    EXPECT_THAT(rows({"label", "calendar"}), ElementsAre(first + "|", "|" + first));
}

TEST_F(List, AReminderAtATimeThatTheClockSkipsIsDueAsItRings)
{
    // New York's clocks go from 02:00 to 03:00 on 8 March 2026: 02:30 rings at 03:30.
    Rig rig("2026-03-08T03:15:00", "America/New_York");
    rig.add(item("2026-03-08T02:30", R"("Title":"02:30")"));
    rig.add(item("2026-03-08T03:00", R"("Title":"03:00")"));
    // Holds the rig by reference, so the second call sees the clock after it was advanced.
    const auto rows = [&] { return pick_each(must(rig.call("list"))["items"], {"title", "unanswered", "ahead"}); };
    EXPECT_THAT(rows(), ElementsAre("03:00|true|null", "02:30|false|15"));
    // Now it is 03:30 exactly. An item is due from the very moment at which it rings, so no
    // minutes are left and the row waits for an answer.
    rig.advance(std::chrono::minutes(15));
    EXPECT_THAT(rows(), ElementsAre("03:00|true|null", "02:30|true|null"));
}

TEST_F(List, AnEventAtATimeThatTheClockSkipsRunsFromWhenItsAlertRings)
{
    // New York, 8 March 2026: 02:30 and 02:45 are read as 03:30 and 03:45, as python3-dateutil's resolve_imaginary
    // reads them, so both events run from 03:30 to 03:45.
    Rig rig("2026-03-08T03:10:00", "America/New_York");
    // The titles name the ends, since the three starts read the same. An end at the skipped 02:45
    // and one at 03:45 are the same moment, so the rows must agree; "at" still tells the start as
    // it was written.
    rig.add(item("2026-03-08T02:30", R"("Title":"02:45","Kind":"Event","End":"2026-03-08T02:45:00")"));
    rig.add(item("2026-03-08T02:30", R"("Title":"03:45","Kind":"Event","End":"2026-03-08T03:45:00")"));
    rig.add(item("2026-03-07T02:30", R"("Title":"daily","Kind":"Event","End":"2026-03-07T02:45:00","Repeat":"Daily")"));
    const auto rows = [&] {
        return pick_each(must(rig.call("list"))["items"], {"title", "at", "onNow", "progress", "soonText"});
    };
    EXPECT_THAT(rows(), ElementsAre("02:45|2026-03-08T02:30:00|false|0.0|In 20 min",
                                    "03:45|2026-03-08T02:30:00|false|0.0|In 20 min",
                                    "daily|2026-03-08T02:30:00|false|0.0|In 20 min"));
    // The clock reads 03:42, which is 12 of the 15 minutes after 03:30, or 0.8.
    rig.advance(std::chrono::minutes(32));
    EXPECT_THAT(rows(), ElementsAre("02:45|2026-03-08T02:30:00|true|0.8|", "03:45|2026-03-08T02:30:00|true|0.8|",
                                    "daily|2026-03-08T02:30:00|true|0.8|"));
}

TEST_F(List, AnEventIsOnNowAsItRunsInAnHourThatThePcsClockRepeats)
{
    // Moments as zoneinfo reads them. New York's clocks go back from 02:00 to 01:00 on 1 November 2026. At 06:10 UTC,
    // the second 01:10, the event from the first 01:30 (05:30 UTC) to 02:30 (07:30 UTC) has run 40 minutes of 120, and
    // the one that ended at the first 01:15 (05:15 UTC) is over.
    Rig rig("2026-11-01T00:00:00", "America/New_York");
    rig.add(item("2026-11-01T01:30", R"("Title":"running","Kind":"Event","End":"2026-11-01T02:30:00")"));
    rig.add(item("2026-11-01T00:30", R"("Title":"ended","Kind":"Event","End":"2026-11-01T01:15:00")"));
    // Set as a moment in UTC, because the reading 01:10 on this day would not tell which of its
    // two passes is meant.
    rig.clock().set(zones::utc_instant(at("2026-11-01T06:10")));
    EXPECT_THAT(pick_each(must(rig.call("list"))["items"], {"title", "onNow", "progress", "ahead"}),
                testing::UnorderedElementsAre("running|true|0.3333333333333333|null", "ended|false|0.0|null"));
}

TEST_F(List, ShowsTheOccurrenceOfASeriesStillToRunByTheMomentWhereTheClockShowsItsTimesTwice)
{
    // Moments as zoneinfo reads them. At 06:10 UTC, New York's second 01:10 on 1 November 2026, the daily occurrence
    // that ended at the first 01:15 (05:15 UTC) is over; at 15:05 UTC, Lord Howe's second 01:35 on 5 April 2026, the
    // one that ended at the first 01:40 (14:40 UTC). Kolkata's clock is not changed: at 19:40 UTC it reads 01:10. The
    // alert that rang at that day's start is said only while its occurrence is the one shown.
    const struct {
        const char* zone;
        // Has no seconds, unlike end: it is also used for Fired, where ":00" is put after it.
        const char* start;
        const char* end;
        const char* now_utc;
        // The expected at, onNow and alerted. Once the day's occurrence is over, the row is that
        // of the next day and says nothing of the alert.
        const char* row;
    } cases[] = {
        {"America/New_York", "2026-11-01T00:30", "2026-11-01T01:15:00", "2026-11-01T06:10",
         "2026-11-02T00:30:00|false|"},
        {"America/New_York", "2026-11-01T00:30", "2026-11-01T01:15:00", "2026-11-01T05:10",
         "2026-11-01T00:30:00|true|Alerted at 00:30"},
        {"Australia/Lord_Howe", "2026-04-05T01:00", "2026-04-05T01:40:00", "2026-04-04T15:05",
         "2026-04-06T01:00:00|false|"},
        {"Asia/Kolkata", "2026-11-01T00:30", "2026-11-01T01:15:00", "2026-10-31T19:40",
         "2026-11-01T00:30:00|true|Alerted at 00:30"},
    };
    for (const auto& [zone, start, end, now_utc, row] : cases) {
        // The date is only a start for the rig; the clock is set to the case's moment before the
        // list is asked for.
        Rig rig("2026-01-01T00:00:00", zone);
        rig.add(item(
            start, fmt::format(R"("Kind":"Event","End":"{}","Repeat":"Daily","Alert":0,"Fired":"{}:00")", end, start)));
        rig.clock().set(zones::utc_instant(at(now_utc)));
        EXPECT_THAT(pick_each(must(rig.call("list"))["items"], {"at", "onNow", "alerted"}), testing::ElementsAre(row))
            << zone << " " << now_utc;
    }
}

TEST_F(List, AnEventAtATimeThatTheClockSkipsSaysItsAlertRangWhileItRuns)
{
    // New York, 8 March 2026: the 02:30 alert of an event from 02:30 to 02:45 rings at 03:30, and it runs to 03:45.
    Rig rig("2026-03-08T03:35:00", "America/New_York");
    // Fired holds the reading as written, 02:30, while the row must say 03:30, when the alert was
    // heard. At 03:35 the event is 5 minutes into its 15. An event on its own and one of a series
    // must give the same row.
    const auto rang =
        R"("Kind":"Event","End":"2026-03-08T02:45:00","Alert":0,"Status":"Due","Fired":"2026-03-08T02:30:00")";
    rig.add(item("2026-03-08T02:30", rang));
    rig.add(item("2026-03-08T02:30", std::string(rang) + R"(,"Repeat":"Daily")"));
    EXPECT_THAT(pick_each(must(rig.call("list"))["items"], {"at", "onNow", "unanswered", "alerted"}),
                ElementsAre("2026-03-08T02:30:00|true|true|Alerted at 03:30",
                            "2026-03-08T02:30:00|true|true|Alerted at 03:30"));
}

TEST_F(List, TellsHowSoonAnItemStartsAndHowFarAnEventHasRun)
{
    // At 10:00 this event has run 15 of its 60 minutes, which is 0.25. An item due at 10:00
    // exactly is already unanswered. Part of a minute counts as a whole one: 30 seconds are 1
    // minute, and an hour and a second are 61, for which there is no text any more.
    add("2026-03-10T09:45", R"("Kind":"Event","End":"2026-03-10T10:45:00")");
    add("2026-03-10T10:00");
    add("2026-03-10T10:00:30");
    add("2026-03-10T11:00");
    add("2026-03-10T11:00:01");
    EXPECT_THAT(rows({"onNow", "progress", "unanswered", "soonText", "ahead"}),
                ElementsAre("true|0.25|false||null", "false|0.0|true||null", "false|0.0|false|In 1 min|1",
                            "false|0.0|false|In 60 min|60", "false|0.0|false||61"));
}

TEST_F(List, AnEventsLastAlertShowsOnlyForItsOwnOccurrence)
{
    // The alert is at 18:00 on the day before, so the one fired on 9 March belongs to 10 March.
    // The series at 11:00 still shows that day; the one at 09:00 has moved on to 11 March, whose
    // alert has not rung.
    const auto members = R"("Kind":"Event","Repeat":"Daily","Alert":"1d 18:00","Fired":"2026-03-09T18:00:00")";
    add("2026-03-01T09:00", members);
    add("2026-03-01T11:00", members);
    EXPECT_THAT(rows({"at", "alerted"}),
                ElementsAre("2026-03-10T11:00:00|Alerted Mon 9 Mar at 18:00", "2026-03-11T09:00:00|"));
}

TEST_F(List, MarksItemsThatAreElsewhere)
{
    add("2026-03-11T08:00");
    add("2026-03-11T09:00", R"("Zone":"Europe/Berlin","Country":"DE")");
    // 20:00 in New York is 01:00 on Thursday in Berlin, so the weekday is told as well. Bangkok's
    // 18:00 is 12:00 on the same day and needs none; it names no country and has no flag.
    add("2026-03-11T20:00", R"("Zone":"America/New_York","Country":"US")");
    add("2026-03-12T18:00", R"("Zone":"Asia/Bangkok")");
    EXPECT_THAT(rows({"flag", "zoneText"}),
                ElementsAre("|", "|", "🇺🇸|New York · Thu 01:00 here", "|Bangkok · 12:00 here"));
    // A weekday's single sign beside a time is set in brackets, where it is read as a day.
    const std::pair<Language, std::string_view> languages[] = {
        {Language::Japanese, "ニューヨーク · 現在地では01:00 (木)"},
        {Language::Korean, "뉴욕 · 현재 위치 기준 (목) 01:00"},
    };
    for (const auto& [language, text] : languages) {
        const Conventions conventions(language);
        set([&](store::Settings& settings) { settings.language = std::string(language_code(language)); });
        EXPECT_EQ(rows({"zoneText"}).at(2), text) << language_code(language);
    }
    set([](store::Settings& settings) {
        // The loop left Korean in the settings. With flags always on, the item without a zone or
        // country gets the flag of the PC's place, but Bangkok without a country still has none.
        settings.language = "en";
        settings.flags = "Always";
    });
    EXPECT_THAT(rows({"flag"}), ElementsAre("🇩🇪", "🇩🇪", "🇺🇸", ""));
}

TEST_F(List, ARowCarriesItsTextsLabelAndShare)
{
    must(m_rig.store().change_sync_state([](store::State& state) {
        state.shares = {{.id = "s", .owner = "Bob", .mode = "view", .name = "Home", .color = "sky"}};
    }));
    // The raw string leaves the escapes to the JSON reader. In the note each line break becomes
    // one space, and "\r\n" counts as one break. The alerts are told longest first, whatever their
    // order here, and the plain line "b" counts as a step, which gives 1/2.
    add("2026-03-11", R"("Description":"a\r\nb\nc","Alert":[5,60],"Checklist":"- [x] a\nb","Share":"s",)"
                      R"("Repeat":"Weekly","Times":3)");
    // No label 77 exists: the row has an empty name and colour, and the answer does not fail.
    add("2026-03-12", R"("Label":77)");
    EXPECT_THAT(
        rows({"note", "alertTag", "stepsText", "repeatSentence", "label", "color", "owner", "viewOnly"}),
        ElementsAre("a b c|1 hour before, 5 minutes before|1/2|Every Wednesday, 3 times|Home (Bob)|sky|Bob|true",
                    "|||Does not repeat||||false"));
}

TEST_F(List, ARowShowsTheStartOfALongNoteAndFindsAllOfIt)
{
    // A description as long as some calendar files hold; a page that lays all of it out on one line stalls.
    const auto description = "é\\n" + std::string(2'000'000, 'x') + "needle";
    // The break becomes a space, so the note is "é", a space and 998 times "x": 1000 characters,
    // although "é" alone takes two bytes. The whole description goes in a member of its own, where
    // its last word can still be found.
    add("2026-03-11", R"("Description":")" + description + R"(")");
    const auto row = rows({"note", "description"}).at(0);
    EXPECT_EQ(row.substr(0, row.find('|')), "é " + std::string(998, 'x'));
    EXPECT_TRUE(row.ends_with("needle"));
}

TEST(ListText, IsTheSameWhenALongListIsWrittenOnSeveralThreads)
{
    std::vector<store::ItemEntry> entries;
    // Mixes events of a series, done items and items with steps, so that neighbouring rows differ
    // in their members and in length.
    for (int index = 0; index < 5000; ++index) {
        const auto due = fmt::format("2026-03-{:02}T{:02}:15", 1 + index % 28, index % 24);
        const auto members = index % 3 == 0   ? R"("Kind":"Event","Repeat":"Weekly")"
                             : index % 3 == 1 ? R"("Status":"Done")"
                                              : R"("Checklist":"- [x] One\n- [ ] Two")";
        entries.push_back({.item = item(due, members), .number = ItemNumber(entries.size() + 1)});
    }
    const ViewPrefs prefs(now_at("2026-03-10T10:00:00", "Europe/Berlin"), {}, std::make_shared<store::State>(), {});
    const auto model = list_model(entries, prefs);
    const auto text = json::to_text(model);

    // Pretty text is written on one thread.
    EXPECT_EQ(must(json::parse(text)), must(json::parse(json::to_text(model, json::Style::Pretty))));
    // The first line is what comes before the rows and the last what comes after them, hence the
    // 2. A break inside a text is escaped in JSON, so it cannot split a row.
    const auto lines = text::split(text, '\n');
    // Must stop the test when it fails, as the lines below are reached by index.
    ASSERT_EQ(lines.size(), must(json::parse(text))["items"].as_array()->size() + 2);
    EXPECT_TRUE(lines[1].starts_with("{\"id\":"));
    // Each row after the first carries the comma before it, so a piece joined wrongly shows as a
    // missing or doubled one. The last line is no row and is left out.
    for (std::size_t index = 2; index + 1 < lines.size(); ++index)
        ASSERT_TRUE(lines[index].starts_with(",{\"id\":")) << index;
}

} // namespace
} // namespace tavix::commands
