/*
 * Drives the reminder and event form through its commands and checks what it offers, what it
 * refuses and what ends up in the store. A typical test adds items to a fresh `FormRig`, opens the
 * form, saves the state it got back with a few members changed, and reads the items back as JSON
 * by position. Changes and expectations are fragments of JSON members: `with` lays them over a
 * draft, and `has` looks for them in a result and ignores the rest. Item ids count from 1 but rows
 * from 0, so item 1 is row 0. `notice` takes the events as it reads them, so a second call finds
 * nothing of the first.
 */
#include "commands/editing/form_rig.h"
#include "core/occurrences.h"
#include "support/conventions.h"

#include <random>

namespace tavix::test {
namespace {

TEST(FormOpen, StartsANewItemFromTheRequestAndTheSettings)
{
    // The clock stands two minutes before midnight and the suggested start is five minutes on, so
    // 23:58 gives 00:03 on 3 March. The weekday, the end hour and the end date a month later must
    // follow that rolled-over day, not today.
    FormRig rig("2026-03-02T23:58:00", "Europe/Berlin");
    auto form = must(rig.call("form_open"));
    EXPECT_TRUE(has(form, R"("id":null,"scope":"All","shared":false,"eventAlerts":[15],"allDayAlerts":[900],
        "quiet":null,"again":[{"Every":5,"Times":10},{"Every":5,"Times":10}])"));
    EXPECT_TRUE(has(form["draft"], R"("picked":"2026-03-03","hour":"00","minute":"03","toHour":"01","days":["Tuesday"],
        "endDate":"2026-04-03","event":false,"alerts":[],"zone":"Europe/Berlin","country":"DE")"));
    EXPECT_EQ(form["reminderChoices"].at(0), parsed(R"([5,"5 minutes before"])"));
    EXPECT_EQ(form["allDayChoices"].at(0).at(0), -540);
    // Asking for today without an hour still gives tomorrow, because the suggested time is already
    // past midnight.
    EXPECT_EQ(must(rig.open(R"("day":"2026-03-02")"))["draft"]["picked"], "2026-03-03");
    // An hour outside the day is brought back into it: -1 gives 23:00 here, and 30 gives 23
    // further down.
    EXPECT_TRUE(has(must(rig.open(R"("day":"2026-03-05","hour":-1)"))["draft"], R"("hour":"23","minute":"00")"));

    // Several of these values can't be used as they stand, and the form must still open with
    // usable ones. A quiet time that ends when it starts shows as 22:00 to 07:00, 5000 minutes
    // between repeats becomes 1440, and 0 times becomes 20.
    must(rig.store().change_settings([](store::Settings& settings) {
        settings.add = "Event";
        settings.quiet_on = true;
        settings.quiet = "07:00-07:00";
        settings.event_again = {.every = 5000, .times = 0};
        settings.all_day_alert_at = 5000;
        settings.picked = {.country = "TH", .zone = "Asia/Bangkok"};
    }));
    // The first line of the text becomes the title and the rest the description, both trimmed.
    // With the hour brought down to 23, the event's length of one hour carries its end over to 2
    // May.
    form = must(rig.open(R"("day":"2026-05-01","hour":30,"text":" Fair \n bring cash ")"));
    EXPECT_TRUE(has(form, R"("quiet":"22:00 – 07:00","shared":true)"));
    EXPECT_TRUE(has(form, R"("allDayAlerts":[900])")) << "no time of day reads as the default, as Settings shows it";
    EXPECT_TRUE(has(form["draft"], R"("title":"Fair","description":"bring cash","hour":"23","toDay":"2026-05-02",
        "event":true,"alerts":[15],"againEvery":"1440","againTimes":"20","zone":"Asia/Bangkok")"));
}

TEST(FormOpen, KeepsOthersItemsFromBeingEditedButLetsThemBeCopied)
{
    FormRig rig;
    rig.receive_share("seen", "view");
    rig.receive_share("open", "add");
    rig.add_item("2026-03-03T09:00", R"("Share":"seen")");
    rig.add_item("2026-03-03T09:00", R"("Share":"open")");

    // Refused because the share's mode is "view". The message names the owner and points to the
    // copy that is tried below.
    EXPECT_EQ(error_of(rig.open(R"("id":1)")),
              "Bo shares that label with you to view only. Duplicate it to have one of your own.");
    EXPECT_EQ(error_of(rig.open(R"("id":9)")), "That reminder has been deleted.");
    // The item that can't be edited can still be copied. The copy is a new item, so its id is
    // null, and its label falls back to 0 because it can't be added to a share that is view only.
    const auto copy = must(rig.open(R"("id":1,"copy":true)"));
    EXPECT_TRUE(copy["id"].is_null());
    EXPECT_EQ(copy["draft"]["label"], 0);
    EXPECT_EQ(copy["labels"].as_array()->size(), 2U);

    // Mode "add" is enough to edit an item in the share. The form then offers that share's label
    // alone, named after the share and its owner, and saving must leave the item in the share.
    const auto edit = must(rig.open(R"("id":2)"));
    ASSERT_EQ(edit["labels"].as_array()->size(), 1U);
    EXPECT_EQ(edit["labels"].at(0)["Name"], "Team (Bo)");
    must(rig.save(edit));
    EXPECT_EQ(rig.items()[1].share, "open");
}

TEST(FormSave, LeavesEveryKindOfItemAsItWasWhenNothingIsTouched)
{
    // Some starts differ from what their rule says, and a save that worked the rule out again from
    // the date would lose it. Monthly on day 31 starts on 30 April because April is shorter. Day 1
    // with "After" starts on Monday 3 August, as 1 August 2026 is a Saturday, and with "Before" on
    // Friday 31 July. The last Friday of March 2026 is the 27th, and an offset of 3 makes it the
    // 30th.
    const std::pair<const char*, const char*> cases[] = {
        {"2026-03-05T09:00", R"("Description":"a\nb","Checklist":"- [x] a\n- [ ] b","Alert":[5,"1d 09:00"],"Loud":true,
            "Persistent":true,"Again":{"Every":7,"Times":3},"Invite":"link")"},
        {"2026-03-05T09:00", R"("Repeat":"Hourly","Interval":2,"Days":["Thursday"],
            "Hours":{"From":"09:00:00","To":"17:00:00"})"},
        {"2026-03-05T09:00", R"("Repeat":"Daily","Interval":3,"Times":4,"NextFrom":"Done","KeepMissed":true,
            "Skip":["2026-03-08"],"History":[["2026-03-02T09:00:00","2026-03-02T09:05:00"]])"},
        {"2026-03-05T09:00", R"("Repeat":"Weekly","Days":["Thursday","Monday"],"EndDate":"2026-06-01")"},
        {"2026-04-30T09:00", R"("Repeat":"Monthly","MonthDay":31)"},
        {"2026-03-30T09:00",
         R"("Repeat":"Monthly","Nth":{"N":-1,"Day":"Friday","Offset":3},"Also":[{"N":15,"Day":"Day"}])"},
        {"2026-11-26T09:00", R"("Repeat":"Yearly","Nth":{"N":4,"Day":"Thursday","Month":11})"},
        {"2026-03-05T22:00", R"("Kind":"Event","End":"2026-03-06T01:30:00","Location":"Hall","Uid":"u","Alert":0)"},
        {"2026-03-05T09:00", R"("Kind":"Event","Repeat":"Weekdays")"},
        {"2026-08-03T09:00",
         R"("Kind":"Event","End":"2026-08-03T10:00:00","Repeat":"Monthly","MonthDay":1,"Weekend":"After")"},
        {"2026-07-31T09:00",
         R"("Kind":"Event","End":"2026-07-31T10:00:00","Repeat":"Monthly","MonthDay":1,"Weekend":"Before")"},
        {"2026-05-03", R"("Kind":"Event","AllDay":true,"End":"2026-05-05","Alert":-540)"},
        {"2026-03-05T09:00", R"("Zone":"Asia/Tokyo")"},
        // In a label that hasn't reached this device yet.
        {"2026-03-05T09:00", R"("Label":9)"},
        {"2026-03-05T09:00", R"("Zone":"America/New_York","Country":"US")"},
        {"2026-03-05T09:00", R"("Kind":"Event","End":"2026-03-05T09:30:00","Repeat":"Hourly","Interval":3,
            "Hours":{"From":"09:00:00","To":"18:00:00"},"Days":["Thursday","Friday"])"},
        {"2028-02-29T07:00", R"("Repeat":"Yearly","Interval":4,"Times":3,"MonthDay":29)"},
        {"2026-03-07T23:30", R"("Kind":"Event","End":"2026-03-08T03:30:00","Zone":"America/New_York",
            "Country":"US","Repeat":"Weekly","Interval":2,"Days":["Saturday"],"Times":6,"Alert":[0,1440])"},
        {"2026-03-02", R"("Kind":"Event","AllDay":true,"End":"2026-03-03","Repeat":"Monthly",
            "Nth":{"N":1,"Day":"WorkDay"},"Alert":[-540,900])"},
    };
    for (const auto& [due, members] : cases) {
        // A fresh rig for each case makes the added item number 1, which is the id opened below.
        FormRig rig;
        const auto before = rig.item(rig.add_item(due, members));
        must(rig.save(must(rig.open(R"("id":1)"))));
        auto after = rig.items().at(0);
        // A save may stamp these two fields even when the person changed nothing, so they are
        // carried over from before and the comparison leaves them out.
        after.alerted = before.alerted;
        after.updated = before.updated;
        EXPECT_EQ(core::item_to_json(after), core::item_to_json(before));
    }
}

TEST(FormSave, RefusesABadDraftWithItsFirstProblem)
{
    // Each case changes a draft that runs from 15:00 to 16:00 on 2 March, so 14 as the end hour is
    // too early and "until 15:00" is not later than the start. Where a draft has two problems, the
    // order of the checks decides: an empty title is reported before a bad hour, but an hourly
    // all-day event before an empty title. The digits count as well as the value: "+2" and "0999"
    // are refused although they would read as numbers in range. Weekly on Mondays from Friday
    // 9999-12-31 fails on the first Monday, which falls in year 10000.
    const std::pair<const char*, const char*> cases[] = {
        {R"("title":"  ","hour":"24")", "Type what you want to be reminded about."},
        {R"("hour":"24")", "Time must be 24-hour: hours 00-23, minutes 00-59."},
        {R"("picked":"2026-02-30")", "2026-02-30 isn't a date: input is out of range"},
        {R"("picked":"+12026-01-01")", "+12026-01-01 isn't a date: input is out of range"},
        {R"("picked":"9999-12-31","repeat":"Weekly","days":["Monday"])",
         "+10000-01-03 isn't a date: input is out of range"},
        {R"("title":"","event":true,"allDay":true,"repeat":"Hourly")", "An all-day event can't repeat every hour."},
        {R"("event":true,"toHour":"14")", "The event ends before it starts."},
        {R"("event":true,"toMinute":"")", "The end time must be 24-hour: hours 00-23, minutes 00-59."},
        {R"("repeat":"Weekly","interval":"100")", "Repeat every 1 to 99 weeks."},
        {R"("repeat":"Hourly","interval":"+2")", "Repeat every 1 to 23 hours."},
        {R"("repeat":"Hourly","untilHour":"17")", "Until must be 24-hour: hours 00-23, minutes 00-59."},
        {R"("repeat":"Hourly","untilHour":"15","untilMinute":"00")", "Until must be later than the time."},
        {R"("repeat":"Daily","end":"Times","times":"0999")", "Ends after 1 to 999 times."},
        {R"("repeat":"Daily","end":"Date","endDate":"2026-03-01")", "The end date is before the first time."},
        {R"("persistent":true,"againTimes":"21")", "Every 1 to 1440 minutes, 1 to 20 times."},
        {R"("alerts":["13m 09:00"])", "invalid args `draft` for command `form_save`: not an alert: 13m 09:00"},
    };
    // One rig serves all the cases, so the check after the loop covers every refused save: none of
    // them may leave an item behind.
    FormRig rig;
    for (const auto& [changes, message] : cases)
        EXPECT_EQ(error_of(rig.call_with("form_save", rig.draft(changes))), message);
    EXPECT_TRUE(rig.items().empty());
}

TEST(FormSave, TurnsTheDraftIntoTheItemsFields)
{
    // It is noon, so 11:00 today is overdue at once, while an hourly reminder from 08:30 moves on
    // to 12:30. Fields that don't apply are not checked: "times" is "x" in a draft that doesn't
    // repeat. For a reminder the alert at 0 is dropped, and the others are sorted without
    // duplicates: 60, 0, 5, 5 gives 5, 60. A weekly event on Fridays picked on Monday 2 March
    // starts on the 6th. Checklist lines are joined into one and blank entries left out. A ninth
    // Monday can't exist, so the rule falls back to the picked day of the month.
    const std::pair<const char*, const char*> cases[] = {
        {R"("hour":"11","times":"x","interval":"","alerts":[60,0,5,5])",
         R"("Status":"Overdue","Alert":[5,60],"Alerted":"2026-03-02T12:00:00")"},
        {R"("hour":"08","minute":"30","repeat":"Hourly","days":null)",
         R"("Due":"2026-03-02T12:30:00","Status":"Pending")"},
        {R"("event":true,"repeat":"Weekly","days":["Friday","Friday"])",
         R"("Due":"2026-03-06T15:00:00","End":"2026-03-06T16:00:00","Days":["Friday"],"NextOnly":false)"},
        {R"("checklist":[{"text":" a\nb ","done":true},{"text":" ","done":false}],"persistent":true,"againEvery":" +7")",
         R"("Checklist":"- [x] a b","Again":{"Every":7,"Times":10})"},
        {R"("repeat":"Monthly","nth":{"N":9,"Day":"Monday"})", R"("MonthDay":2)"},
    };
    for (const auto& [changes, members] : cases) {
        // The rig must be new for each case, since both the row and the item number in the notice
        // are those of a first item.
        FormRig rig;
        must(rig.call_with("form_save", rig.draft(changes)));
        EXPECT_TRUE(has(rig.row(0), members));
        EXPECT_TRUE(has(rig.notice(), R"("text":"“Tea” added","did":"Added","items":[1])"));
    }
}

TEST(FormSave, MakesAReminderAtATimeThatTheClockSkipsOverdueOnlyOnceItComes)
{
    // New York's clocks go from 02:00 to 03:00 on 8 March 2026, so 02:30 comes at 03:30 (07:30 UTC).
    const std::array<std::array<std::string_view, 4>, 4> cases{{
        {"America/New_York", "2026-03-08T03:15:00", "", "Pending"},
        {"America/New_York", "2026-03-08T03:30:00", "", "Overdue"},
        {"UTC", "2026-03-08T07:15:00", R"(,"zone":"America/New_York")", "Pending"},
        {"UTC", "2026-03-08T07:30:00", R"(,"zone":"America/New_York")", "Overdue"},
    }};
    // The rig's clock reads `now` in the zone `pc`. When `zone` is empty the draft keeps the zone
    // it was opened with; otherwise the fragment, which brings its own leading comma, replaces it.
    for (const auto& [pc, now, zone, status] : cases) {
        FormRig rig(now, std::string(pc));
        const auto opened = must(rig.open(R"("day":"2026-03-08","hour":2)"))["draft"];
        must(rig.call_with("form_save", with(opened, fmt::format(R"("title":"Tea","minute":"30"{})", zone))));
        // The time is stored as typed, 02:30, although no clock shows it that day. Only the status
        // depends on the moment it really comes.
        EXPECT_TRUE(has(rig.row(0), fmt::format(R"("Due":"2026-03-08T02:30:00","Status":"{}")", status))) << pc << now;
    }
}

TEST(FormSave, SplitsASeriesAtAnOccurrence)
{
    // The three saves build on one another in the same rig, so their order matters: the day taken
    // out by the first shows up among the skipped days that the second shares out.
    for (const std::string kind : {R"("Kind":"Event",)", ""}) {
        FormRig rig;
        rig.add_item("2026-03-03T09:00", kind + R"("Repeat":"Daily","Skip":["2026-03-04","2026-03-09"])");
        const auto whole = rig.row(0);

        // Changing one occurrence adds its day to the end of the series' skipped days and makes a
        // separate item that doesn't repeat.
        must(rig.save(must(rig.open(R"("id":1,"scope":"This","at":"2026-03-05T09:00:00")")), R"("title":"One")"));
        EXPECT_TRUE(has(rig.row(0), R"("Title":"Tea","Skip":["2026-03-04","2026-03-09","2026-03-05"])"));
        EXPECT_TRUE(has(rig.row(1), R"("Title":"One","Due":"2026-03-05T09:00:00","Repeat":"None")"));

        // Changing an occurrence and those after it ends the old series the day before and starts
        // a new one. The skipped days go with the half they fall in: the 4th and 5th stay, the 9th
        // moves to the new series.
        must(rig.save(must(rig.open(R"("id":1,"scope":"Following","at":"2026-03-07T09:00:00")")), R"("title":"Rest")"));
        EXPECT_TRUE(has(rig.row(0), R"("EndDate":"2026-03-06","Skip":["2026-03-04","2026-03-05"])"));
        EXPECT_TRUE(has(rig.row(2), R"("Due":"2026-03-07T09:00:00","Repeat":"Daily","Skip":["2026-03-09"])"));

        // From the first occurrence on there is nothing to leave behind, so the series is changed
        // in place and no fourth item appears.
        must(rig.save(must(rig.open(R"("id":1,"scope":"Following","at":"2026-03-03T09:00:00")")), R"("title":"All")"));
        EXPECT_EQ(rig.items().size(), 3U);
        EXPECT_EQ(rig.row(0)["Title"], "All");
    }
}

TEST(FormSave, MovesTheDatesLeftOutOfASeriesAlongWithIt)
{
    // `at` is put into the request as raw JSON, so it is either null or a time with its own
    // quotes. An empty `split` means that the save isn't expected to make a second item.
    struct Case {
        std::string_view scope, at, changes, whole, split;
    };
    // A Monday series whose 23 March was deleted, moved to Tuesdays from its start or from 9 March.
    const Case cases[] = {
        {"All", "null", R"("picked":"2026-03-03","toDay":"2026-03-03","days":["Tuesday"])", R"("Skip":["2026-03-24"])",
         ""},
        {"Following", R"("2026-03-09T09:00:00")", R"("picked":"2026-03-10","toDay":"2026-03-10","days":["Tuesday"])",
         R"("EndDate":"2026-03-08")", R"("Due":"2026-03-10T09:00:00","Skip":["2026-03-24"])"},
        // The rule moves the start on to a Monday: the dates stay where they were.
        {"All", "null", R"("picked":"2026-03-03","toDay":"2026-03-03")",
         R"("Due":"2026-03-09T09:00:00","Skip":["2026-03-23"])", ""},
    };
    for (const std::string kind : {R"("Kind":"Event",)", ""}) {
        for (const auto& each : cases) {
            FormRig rig;
            rig.add_item("2026-03-02T09:00", kind + R"("Repeat":"Weekly","Days":["Monday"],"Skip":["2026-03-23"])");
            must(rig.save(must(rig.open(fmt::format(R"("id":1,"scope":"{}","at":{})", each.scope, each.at))),
                          each.changes));
            EXPECT_TRUE(has(rig.row(0), each.whole)) << kind << each.changes;
            // Row 1 exists only after a split, and `row` throws for a position that has no item.
            if (!each.split.empty()) {
                EXPECT_TRUE(has(rig.row(1), each.split)) << kind << each.changes;
            }
        }
    }
}

TEST(FormSave, KeepsTheDayOfASeriesSplitInAShorterMonth)
{
    struct Case {
        std::string_view due, members, at, day;
    };
    // In each case the split falls on a date where a shorter month may have cut the day down.
    // Monthly from 31 January comes on 30 April, and a second half that took its day from its own
    // start would stay on the 30th from then on. The day of the whole series, 31, must be kept
    // instead.
    const Case cases[] = {
        {"2026-01-31T09:00", R"("Repeat":"Monthly")", "2026-04-30", "31"},
        {"2026-01-31T09:00", R"("Repeat":"Monthly","Interval":3)", "2026-04-30", "31"},
        {"2028-02-29T09:00", R"("Repeat":"Yearly")", "2029-02-28", "29"},
        {"2026-01-30T09:00", R"("Repeat":"Monthly","MonthDay":30)", "2026-02-28", "30"},
    };
    for (const std::string kind : {R"("Kind":"Event",)", ""}) {
        for (const auto& each : cases) {
            FormRig rig;
            rig.add_item(std::string(each.due), kind + std::string(each.members));
            const auto at = fmt::format("{}T09:00:00", each.at);
            must(rig.save(must(rig.open(fmt::format(R"("id":1,"scope":"Following","at":"{}")", at))),
                          R"("title":"Later")"));
            EXPECT_TRUE(has(rig.row(1), fmt::format(R"("Due":"{}","MonthDay":{})", at, each.day))) << each.members;

            // Dragging splits a series through `move_item` rather than the form, so the same rule
            // is checked on that path with a fresh series.
            FormRig dragged;
            dragged.add_item(std::string(each.due), kind + std::string(each.members));
            must(dragged.call("move_item",
                              fmt::format(R"({{"id":1,"at":"{}","by":60,"scope":"Following","grow":false}})", at)));
            EXPECT_TRUE(has(dragged.row(1), fmt::format(R"("MonthDay":{})", each.day))) << each.members;
        }
    }
}

TEST(FormSave, KeepsTheDatesOfASeriesEverySecondWeekWhateverDayTheWeekBegins)
{
    // Every second week on Wednesday and Sunday from Wednesday 4 March: weeks from Monday put its Sundays on 8 and
    // 22 March, weeks from Sunday on 15 and 29 March. Made under one, it stays on its dates under the other.
    const Conventions conventions(Language::English, Weekday::Monday);
    // Lists the first four starts as dates, walking the item as stored. The limit is needed
    // because the series has no end.
    const auto starts = [](FormRig& rig) {
        const auto item = rig.items().at(0);
        core::Occurrences walk(item, item.due);
        std::vector<std::string> dates;
        for (auto start = walk.next(); start && dates.size() < 4; start = walk.next())
            dates.push_back(iso_date(Date(*start)));
        return text::join(dates, " ");
    };
    const auto set_first_day = [](FormRig& rig, std::string_view day) {
        must(rig.call("set_first_day", json::Object{{"day", day}}));
    };
    const std::string made_on_mondays = "2026-03-04 2026-03-08 2026-03-18 2026-03-22";
    // The two ways in differ in what is stored: the form gets the chance to record the first day
    // of the week, while the item added directly has none.
    for (const bool in_the_form : {true, false}) {
        FormRig rig;
        set_first_day(rig, "Monday");
        if (in_the_form) {
            must(rig.call_with(
                "form_save",
                rig.draft(
                    R"("picked":"2026-03-04","hour":"09","repeat":"Weekly","interval":"2","days":["Wednesday","Sunday"])")));
        } else {
            // As an earlier version kept it, with no day of its own.
            rig.add_item("2026-03-04T09:00", R"("Repeat":"Weekly","Interval":2,"Days":["Wednesday","Sunday"])");
        }
        // The dates must be right before the setting changes, or the comparisons below would prove
        // nothing about keeping them.
        ASSERT_EQ(starts(rig), made_on_mondays) << in_the_form;

        // The setting changes and the rig restarts before the dates are read again, so they can't
        // depend on the first day now in force. Going by Sunday would turn 8 March into 15 March.
        set_first_day(rig, "Sunday");
        rig.restart();
        EXPECT_EQ(starts(rig), made_on_mondays) << in_the_form;
        // Editing just the title must not take up the new first day either.
        must(rig.save(must(rig.open(R"("id":1)")), R"("title":"Swim")"));
        EXPECT_EQ(starts(rig), made_on_mondays) << in_the_form;
        // The new half must carry the old first day itself. An hour later than 09:00 on 18 March
        // gives 10:00, with the week still starting on Monday.
        must(rig.call("move_item", R"({"id":1,"at":"2026-03-18T09:00:00","by":60,"scope":"Following","grow":false})"));
        EXPECT_TRUE(has(rig.row(1), R"("Due":"2026-03-18T10:00:00","WeekStart":"Monday")")) << in_the_form;
    }
}

TEST(FormSave, EditsAWholeSeriesWhoseEarlierOccurrencesAreAllSkipped)
{
    // The one occurrence before 9 March is skipped, so a split there would leave an old half with
    // nothing in it. The save changes the item in place and moves its start to the 9th.
    FormRig rig;
    rig.add_item("2026-03-02T09:00", R"("Kind":"Event","Repeat":"Weekly","Skip":["2026-03-02"])");
    must(rig.save(must(rig.open(R"("id":1,"scope":"Following","at":"2026-03-09T09:00:00")")), R"("title":"Gym")"));
    ASSERT_EQ(rig.items().size(), 1U);
    EXPECT_TRUE(has(rig.row(0), R"("Title":"Gym","Due":"2026-03-09T09:00:00")"));
}

TEST(FormSave, SharesACountBetweenTheTwoHalves)
{
    for (const std::string kind : {R"("Kind":"Event",)", ""}) {
        FormRig rig;
        // Ten days from 3 March, split at the 6th: the 3rd, 4th and 5th stay with the old half,
        // which leaves 7 for the new one. Copying the count to both would give 20 in place of 10.
        rig.add_item("2026-03-03T09:00", kind + R"("Repeat":"Daily","Times":10)");
        must(rig.save(must(rig.open(R"("id":1,"scope":"Following","at":"2026-03-06T09:00:00")"))));
        EXPECT_EQ(rig.row(0)["Times"], 3);
        EXPECT_EQ(rig.row(1)["Times"], 7);
    }
}

TEST(FormSave, EditsAnHourlyEventAsAWhole)
{
    FormRig rig;
    rig.add_item("2026-03-03T09:00", R"("Kind":"Event","Repeat":"Hourly")");
    // The form answers with scope "All" and no time, although one occurrence was asked for. `save`
    // sends back the scope from the form, so this is what a save would use.
    const auto form = must(rig.open(R"("id":1,"scope":"This","at":"2026-03-03T11:00:00")"));
    EXPECT_TRUE(has(form, R"("scope":"All","at":null)"));
    // Moving follows the same rule. The 30 minutes are added to the start of the series, 09:00 to
    // 09:30, not to the 11:00 that was dragged, and no occurrence is skipped.
    must(rig.call("move_item", R"({"id":1,"at":"2026-03-03T11:00:00","by":30,"scope":"This","grow":false})"));
    ASSERT_EQ(rig.items().size(), 1U);
    EXPECT_EQ(rig.items()[0].due, at("2026-03-03T09:30"));
    EXPECT_TRUE(rig.items()[0].skip.empty());
}

TEST(FormSave, AddsOnceWhenItIsPressedAgainAfterAFailure)
{
    // An empty request opens a new reminder, and the other takes one occurrence out of the series.
    // Both end with one item more than before.
    for (const auto* const request : {"", R"("id":1,"scope":"This","at":"2026-03-05T09:00:00")"}) {
        FormRig rig;
        rig.add_item("2026-03-03T09:00", R"("Repeat":"Daily","Times":9)");
        const auto series = rig.row(0);
        // The same form state is sent for each press below, as it would be from a form that stays
        // open after an error.
        const auto form = must(rig.open(request));
        {
            // The items file can't be written until the end of this block. The two failed saves
            // must leave neither an item in memory nor an undo notice, or the save that works
            // would bring the total above two.
            const Unwritable full_disk(rig.store().items_path());
            EXPECT_FALSE(rig.save(form, R"("title":"Frist")"));
            EXPECT_FALSE(rig.save(form, R"("title":"Frist")"));
            EXPECT_TRUE(rig.notice().is_null());
        }
        must(rig.save(form, R"("title":"First")"));
        ASSERT_EQ(rig.items().size(), 2U);
        EXPECT_EQ(rig.row(1)["Title"], "First");

        // Undoing takes the added item away again and leaves the series with its count of 9.
        rig.undo(rig.notice());
        ASSERT_EQ(rig.items().size(), 1U);
        EXPECT_EQ(rig.row(0)["Times"], 9);
    }
}

TEST(FormSave, SaysWhyTheLabelPickedIsNoLongerOfferedAndAddsNothing)
{
    FormRig rig;
    rig.receive_share("seen", "view");
    rig.receive_share("kept", "edit");
    rig.receive_share("open", "add");
    const auto label_of = [](std::string_view share) { return core::share_label_id(share).value; };
    // There are separate reasons for a label of one's own that doesn't exist, a share that isn't
    // there, and a share whose mode doesn't allow adding. Mode "edit" is refused like "view": it
    // doesn't include adding.
    const std::pair<std::uint64_t, const char*> refused[] = {
        {7, "That label has been deleted."},
        {label_of("ended"), "That label isn't shared any more."},
        {label_of("seen"), "Bo no longer lets you add to that label."},
        {label_of("kept"), "Bo no longer lets you add to that label."},
    };
    for (const auto& [label, message] : refused)
        EXPECT_EQ(error_of(rig.call_with("form_save", rig.draft(fmt::format(R"("label":{})", label)))), message);
    EXPECT_TRUE(rig.items().empty());

    // The counterpart to the refusals: a share with mode "add" takes the new item, and label 0 is
    // accepted without a share.
    must(rig.call_with("form_save", rig.draft(fmt::format(R"("label":{})", label_of("open")))));
    must(rig.call_with("form_save", rig.draft(R"("label":0)")));
    EXPECT_EQ(rig.items().at(0).share, "open");
    EXPECT_EQ(rig.items().size(), 2U);
}

TEST(FormSave, KeepsWhatWasMarkedDoneWhileTheFormWasOpenWhereThePersonLeftItsTimeAlone)
{
    struct Case {
        const char* members;
        int completions;
        const char* changes;
        const char* expected;
        std::size_t history;
    };
    // `history` is the number of completions kept. Completing a daily item from 5 March twice
    // moves it to the 7th and takes its count from 5 to 3, with two entries. With a count of 2,
    // the second completion finishes the item instead of moving it on and adds no entry, so one
    // remains.
    const Case cases[] = {
        {"", 1, "", R"("Status":"Done","Due":"2026-03-05T09:00:00","Description":"tin")", 0},
        {R"("Repeat":"Daily")", 1, "", R"("Status":"Pending","Due":"2026-03-06T09:00:00","Description":"tin")", 1},
        {R"("Repeat":"Daily","Times":5)", 2, "", R"("Due":"2026-03-07T09:00:00","Times":3)", 2},
        {R"("Repeat":"Daily","Times":2)", 2, "", R"("Status":"Done","Description":"tin")", 1},
        // A new time is the person's: the series starts again from it.
        {R"("Repeat":"Daily")", 1, R"(,"hour":"10")", R"("Due":"2026-03-05T10:00:00")", 1},
    };
    for (const auto& [members, completions, changes, expected, history] : cases) {
        FormRig rig;
        rig.add_item("2026-03-05T09:00", members);
        // The form is opened before the completions and saved after them, so its draft still holds
        // the old date. Writing the draft back whole would undo what was marked done.
        const auto form = must(rig.open(R"("id":1)"));
        // Another device marks it done, and the sync brings that in.
        for (int done = 0; done < completions; ++done)
            must(rig.call("complete", R"({"ids":[1]})"));
        must(rig.save(form, std::string(R"("description":"tin")") + changes));
        EXPECT_TRUE(has(rig.row(0), expected)) << members << changes;
        EXPECT_EQ(rig.items().at(0).history.size(), history) << members << changes;
    }
}

TEST(FormSave, SavesOnlyWhatReadsBackWhateverTheDraftHolds)
{
    // Values at or beyond the limits of their types, dates and lists, mixed with plain ones. Some
    // change the same member, so a later pick can replace an earlier one.
    const std::vector<std::string_view> changes{
        R"("event":true)",
        R"("allDay":true)",
        R"("repeat":"Hourly")",
        R"("repeat":"Weekly")",
        R"("repeat":"Monthly")",
        R"("repeat":"Yearly")",
        R"("days":[])",
        R"("days":["Sunday","Sunday"])",
        R"("interval":"99")",
        R"("interval":"-1")",
        R"("nth":{})",
        R"("nth":{"N":5,"Day":"Monday","Offset":-7,"Month":2})",
        R"("weekend":"Before")",
        R"("nth":{"N":2147483647,"Day":"Day","Offset":-2147483648,"Month":4294967295})",
        R"("also":[{"N":-2147483648,"Offset":2147483647,"Month":13},{"N":31,"Day":"Day"}])",
        R"("picked":"0000-01-01")",
        R"("picked":"9999-12-31")",
        R"("picked":"-262142-01-01")",
        R"("toDay":"+262142-12-31")",
        R"("end":"Date")",
        R"("end":"Times")",
        R"("endDate":"+10000-01-01")",
        R"("untilHour":"23","untilMinute":"59")",
        R"("alerts":[-2147483648,2147483647,"365d 0:0","12m 23:59"])",
        R"("zone":"../etc/passwd","country":"?")",
        R"("zone":"Pacific/Kiritimati")",
        R"("hour":"")",
        R"("label":18446744073709551615)"};
    const std::pair<std::string_view, std::string_view> calls[] = {
        {"form_view", R"("month":"2026-03-01","calFor":"date")"},
        {"form_add_day", ""},
        {"form_repeat", R"("repeat":"Yearly")"},
        {"form_start", R"("hour":"1","minute":"2")"},
        {"overlaps", ""},
        {"custom_alert", R"("allDay":false,"mode":"months","amount":"12","hour":"1","minute":"2")"},
        {"form_save", ""}};

    FormRig rig;
    const auto plain = rig.draft();
    // A fixed seed makes a failure come back on the next run. The picks use the remainder rather
    // than a standard distribution, whose results may differ between libraries.
    std::mt19937 random(7);
    for (int round = 0; round < 250; ++round) {
        auto draft = plain;
        for (int count = 0; count < 5; ++count)
            draft = with(draft, changes[random() % changes.size()]);
        // Errors are expected here and ignored: a draft may be refused, but the calls must cope
        // with it, and what is saved is checked at the end.
        for (const auto& [command, arguments] : calls)
            std::ignore = rig.call_with(command, draft, arguments);
    }
    const auto saved = rig.items();
    // Guards against a run in which nearly every draft is refused, since comparing an empty list
    // with itself would pass.
    EXPECT_GT(saved.size(), 50U);
    rig.restart();
    // The items must come back from the restart exactly as they were, so a value that can be saved
    // but not read again fails here.
    EXPECT_EQ(rig.items(), saved);
}

} // namespace
} // namespace tavix::test
