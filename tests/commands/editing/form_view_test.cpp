/*
 * Drives the item form's commands through a rig with its own store and clock, and compares the
 * JSON they answer with. A draft holds the form's fields and goes in with the form's commands:
 * form_view answers with the texts and choices to show, the steps answer with a changed draft. A
 * typed sentence is first read by quick_parse, and quick_apply then lays that reading over a
 * draft. The overlap and busy tests put items in the store before they ask about a draft or about
 * the moment the clock shows.
 */
#include "base/civil_text.h"
#include "base/text.h"
#include "commands/editing/form_rig.h"
#include "core/stepping.h"
#include "support/conventions.h"

namespace tavix::test {
namespace {

// Both strings are bare JSON members without braces. The default arguments name a picker but no
// month, and the view then has a null calendar, as the first test expects.
json::Value view_of(FormRig& rig, std::string_view changes, std::string_view arguments = R"("calFor":"date")")
{
    return must(rig.call_with("form_view", rig.draft(changes), arguments));
}

// The draft's day is Monday 2 March, but a repeat on Tuesdays alone first falls on the 3rd, so the
// view shows that day and calls it tomorrow. An interval of 2 makes its unit plural, while a
// single time keeps its unit singular.
TEST(FormView, DescribesTheDraft)
{
    FormRig rig;
    auto view =
        view_of(rig, R"("repeat":"Weekly","interval":"2","days":["Tuesday"],"end":"Times","times":"1","alerts":[15])");
    EXPECT_TRUE(has(view, R"("shown":"2026-03-03","dateText":"Tomorrow","toText":"Tomorrow","repeatText":"Every week",
        "unitText":"weeks","endsText":"After","timesUnit":"time","ruleText":"Every 2 weeks on Tuesday, 1 time",
        "alertTexts":["15 minutes before"],"calendar":null,"kinds":[],"nextOnly":false,"placeText":"The PC's time zone")"));
    // A screen reader reads each day's button by the day's whole name, not by what it shows.
    EXPECT_EQ(view["week"].at(2), parsed(R"({"day":"Tuesday","abbr":"Tue","name":"Tuesday","on":true})"));

    // The draft says false and the view still answers true, with nextOnlyFixed: a repeat whose
    // next time counts from when it is done leaves no choice here.
    view = view_of(rig, R"("nextFrom":"Done","nextOnly":false,"zone":"Asia/Tokyo")");
    EXPECT_TRUE(has(view, R"("nextOnly":true,"nextOnlyFixed":true,"placeText":"Tokyo's time zone")"));
}

TEST(FormView, OffersDayRulesThatKeepTheirMeaning)
{
    FormRig rig;
    auto view = view_of(rig, R"("repeat":"Yearly")");
    EXPECT_EQ(view["whichText"], "2 Mar");
    EXPECT_EQ(view["which"].at(6), parsed(R"({"label":"Last","nth":{"N":-1,"Day":"Monday","Offset":0,"Month":3}})"));

    // The rule is the Saturday after the 2nd Friday, an offset of 1. Choosing another weekday
    // keeps the day it shifts to: Wednesday needs an offset of 3 to reach a Saturday. A working
    // day has no fixed weekday to count from, so its offset is 0.
    view = view_of(rig, R"("repeat":"Monthly","nth":{"N":2,"Day":"Friday","Offset":1},"also":[{"N":15,"Day":"Day"}])");
    EXPECT_TRUE(has(view, R"("whichText":"2nd","kindText":"Friday","shiftText":"Saturday after","showShift":true,
        "showWeekend":false)"));
    EXPECT_EQ(view["kinds"].at(3)["nth"], parsed(R"({"N":2,"Day":"Wednesday","Offset":3})"));
    EXPECT_EQ(view["kinds"].at(8)["nth"], parsed(R"({"N":2,"Day":"WorkDay","Offset":0})"));
    // Counted from Friday, each weekday has two offsets, the one before and the one after,
    // beginning with Sunday at -5 and 2 and going on to Saturday at -6 and 1. Friday itself is a
    // whole week away, -7 or 7, and the closing 0 is no shift.
    std::vector<std::int64_t> offsets;
    for (const auto& shift : *view["shifts"].as_array())
        offsets.push_back(*shift["nth"]["Offset"].as_int());
    EXPECT_EQ(offsets, (std::vector<std::int64_t>{-5, 2, -4, 3, -3, 4, -2, 5, -1, 6, -7, 7, -6, 1, 0}));
    // A shift shows the day's short name, and is read by its whole one, as the field shows it.
    EXPECT_TRUE(has(view["shifts"].at(0), R"("label":"Sun before","name":"Sunday before")"));

    const auto also = view["also"].at(0);
    EXPECT_TRUE(has(also, R"("byDate":true,"whichText":"Day","months":[])"));
    {
        // French calls the first of a month "1er", as its repeat sentence does.
        const Conventions restored(labels::current_language());
        must(rig.store().change_settings([](store::Settings& settings) { settings.language = "fr"; }));
        EXPECT_EQ(view_of(rig, R"("repeat":"Yearly","picked":"2026-03-01")")["whichText"], "1er mars");
        EXPECT_EQ(view_of(rig, R"("repeat":"Monthly","picked":"2026-03-01")")["whichText"], "Le 1er");
        EXPECT_EQ(view_of(rig, R"("repeat":"Monthly","picked":"2026-03-02")")["whichText"], "Le 2");
        must(rig.store().change_settings([](store::Settings& settings) { settings.language = "en"; }));
    }
    EXPECT_EQ(also["which"].at(0)["nth"]["N"], 15);
    EXPECT_EQ(also["which"].at(1)["nth"]["Day"], "Saturday");
}

// The date picker offers only days on which the repeat can start; the other two offer the days
// from a first one on. The counts fit six weeks from Sunday 1 March to Saturday 11 April: six
// Fridays, 41 days from 2 March for the event's end, and 37 days from Friday 6 March for the
// repeat's end.
TEST(FormView, EnablesOnlyTheDaysThatCanBePicked)
{
    FormRig rig;
    const auto enabled = [&](std::string_view picker) {
        const auto view = view_of(rig, R"("repeat":"Weekly","days":["Friday"])",
                                  fmt::format(R"("month":"2026-03-20","calFor":"{}")", picker));
        EXPECT_TRUE(has(view["calendar"], R"("title":"March 2026","prev":"2026-02-01","next":"2026-04-01",
            "chips":["2026-03-02","2026-03-03","2026-03-09"])"));
        return std::ranges::count(*view["calendar"]["days"].as_array(), true,
                                  [](const json::Value& day) { return day["enabled"]; });
    };
    EXPECT_EQ(enabled("date"), 6);
    EXPECT_EQ(enabled("to"), 41);
    EXPECT_EQ(enabled("end"), 37);
}

TEST(FormSteps, AdjustTheFieldsThatDependOnAChange)
{
    struct Case {
        // For form_start the draft already holds the new start and the arguments hold the old one,
        // which is how the step knows the event's length. The arguments of form_move and
        // form_repeat are the new value.
        std::string_view command, draft, arguments, expected;
    };
    // From 15:00 to 16:30 is 90 minutes, so a start at 23:00 ends at 00:30 the next day. An end at
    // 16:00, before the old start at 17:00, has no length to keep and stays. A weekday repeat on
    // Saturday the 7th turns weekly on Monday, the first weekday from there. The first Sunday of
    // March is past on the 2nd, so its yearly repeat gets April. With the 1st, 3rd and 4th taken,
    // an added day is the 2nd.
    const Case cases[] = {
        {"form_start", R"("hour":"23","toMinute":"30")", R"("hour":"15","minute":"00")",
         R"("toDay":"2026-03-03","toHour":"00","toMinute":"30")"},
        {"form_start", R"("hour":"18")", R"("hour":"17","minute":"00")", R"("toHour":"16")"},
        {"form_move", R"("toDay":"2026-03-03")", R"("day":"2026-02-27")",
         R"("picked":"2026-02-27","toDay":"2026-02-28")"},
        {"form_repeat", R"("interval":"30")", R"("repeat":"Hourly")",
         R"("repeat":"Hourly","interval":"1","days":null)"},
        {"form_repeat", R"("picked":"2026-03-07","repeat":"Weekdays","days":null)", R"("repeat":"Weekly")",
         R"("days":["Monday"])"},
        {"form_repeat", R"("repeat":"Monthly","nth":{"N":1,"Day":"Sunday"})", R"("repeat":"Yearly")",
         R"("nth":{"N":1,"Day":"Sunday","Offset":0,"Month":4})"},
        {"form_add_day", R"("repeat":"Yearly")", "",
         R"("nth":{"N":2,"Day":"Day","Offset":0,"Month":3},"also":[{"N":16,"Day":"Day","Offset":0,"Month":9}])"},
        {"form_add_day", R"("nth":{"N":1},"also":[{"N":3},{"N":4}])", "",
         R"("also":[{"N":3,"Day":"Sunday","Offset":0},{"N":4,"Day":"Sunday","Offset":0},{"N":2,"Day":"Sunday","Offset":0}])"},
    };
    FormRig rig;
    for (const auto& each : cases)
        EXPECT_TRUE(has(must(rig.call_with(each.command, rig.draft(each.draft), each.arguments)), each.expected));
}

TEST(Draft, RefusesWhatIsNotItsForm)
{
    // These drafts are wrong in their shape or in a value, and are refused as an argument of the
    // command. A step written as a list is refused even with its values in the right order.
    constexpr std::pair<std::string_view, std::string_view> cases[] = {
        {R"("checklist":[{"text":"a"}])", "missing field `done`"},
        {R"("checklist":[{}])", "missing field `text`"},
        {R"("checklist":[["a",true]])", "invalid type"},
        {R"("nth":[])", "invalid type"},
        {R"("also":[[1,"Day"]])", "invalid type"},
        {R"("location":null)", "invalid type"},
        {R"("alerts":["13m 09:00"])", "not an alert: 13m 09:00"},
    };
    FormRig rig;
    for (const auto& [members, reason] : cases) {
        const auto error = error_of(rig.call_with("form_add_day", rig.draft(members)));
        EXPECT_TRUE(error.starts_with(fmt::format("invalid args `draft` for command `form_add_day`: {}", reason)))
            << members << ": " << error;
    }
}

/// The title field of a new item's form.
class QuickAdd : public testing::Test {
protected:
    // quick_apply gets the untouched form, the draft as it stands and the reading before this one,
    // so that it can tell its own earlier entries from the user's. That is why last is replaced
    // only after the call. The result refers to the fixture's draft, which the next call
    // overwrites.
    const json::Value& type(std::string_view sentence)
    {
        const auto quick = must(rig.call("quick_parse", json::Object{{"text", sentence}}))["quick"];
        draft = must(
            rig.call("quick_apply", json::Object{{"draft", draft}, {"base", base}, {"quick", quick}, {"last", last}}));
        last = quick;
        return draft;
    }

    // The order of these members matters: base asks the rig for a draft and draft copies base, and
    // members are initialised as they are declared. A null last stands for no reading so far.
    FormRig rig;
    json::Value base = rig.draft();
    json::Value draft = base;
    json::Value last;
};

TEST_F(QuickAdd, FillsTheFormAndEmptiesItAgain)
{
    must(rig.call("add_label", R"({"name":"Health"})"));
    EXPECT_TRUE(has(type("Dentist tomorrow 9am 90 min @Clinic #health every 3 weeks"),
                    R"("picked":"2026-03-03","hour":"09","toHour":"10","toMinute":"30","location":"Clinic","label":1,
                       "repeat":"Weekly","interval":"3","days":["Tuesday"])"));
    EXPECT_TRUE(has(type("Party 11pm-1am"), R"("picked":"2026-03-02","toDay":"2026-03-03","toHour":"01")"));
    // Equal to the untouched form: the earlier sentences leave nothing behind, and the title isn't
    // written into the draft.
    EXPECT_EQ(type("Party"), base);
}

TEST_F(QuickAdd, LeavesWhatTheUserChangedByHand)
{
    // The first sentence sets 13:00 and the user makes it 13:15. The second still says 1pm, but
    // the minute is no longer what the last reading put there, so it stays while the place is
    // filled in.
    type("Lunch 1pm");
    draft = with(draft, R"("minute":"15")");
    EXPECT_TRUE(has(type("Lunch 1pm @Roma"), R"("hour":"13","minute":"15","location":"Roma")"));
}

TEST_F(QuickAdd, MovesImpliedDaysWithTheDate)
{
    EXPECT_TRUE(has(type("Gym weekly"), R"("days":["Monday"])"));
    EXPECT_TRUE(has(type("Gym weekly on friday"), R"("days":["Friday"])"));
    draft = with(draft, R"("days":["Friday","Saturday"])");
    EXPECT_TRUE(has(type("Gym weekly on friday 7am"), R"("days":["Friday","Saturday"])"));
}

TEST_F(QuickAdd, StartsARepeatAtTheNextReturnOfItsTime)
{
    // It is Monday noon.
    EXPECT_TRUE(has(type("Water the plants every day 8am"), R"("picked":"2026-03-03","hour":"08")"));
    EXPECT_TRUE(has(type("Water the plants every day 1pm"), R"("picked":"2026-03-02","hour":"13")"));
    EXPECT_TRUE(has(type("Stand-up every weekday 9:30-9:45"),
                    R"("picked":"2026-03-03","hour":"09","toDay":"2026-03-03","toHour":"09","toMinute":"45")"));
    EXPECT_TRUE(has(type("Gym every monday 11am"), R"("picked":"2026-03-09","days":["Monday"])"));
    // With no time typed, the form's own 15:00 counts, and that is still to come today.
    EXPECT_TRUE(has(type("Gym every monday"), R"("picked":"2026-03-02")"));
    EXPECT_TRUE(has(type("Rent monthly on the 2nd 9am"), R"("picked":"2026-04-02","hour":"09","repeat":"Monthly")"));
}

// Saves what each sentence fills in and steps through the saved item. The first Monday of March is
// today, but 09:00 has passed, so that series begins on 6 April. A 5th Friday skips the months
// that have only four. The last working day of May is the 29th, as the 31st is a Sunday.
TEST(QuickAddSave, KeepsTheDayOfEachMonthOfAMonthlyRepeat)
{
    // It is Monday 2 March, noon; the form's own time is 15:00. The starts are as an independent
    // reader of repeat rules has them, after now.
    const std::initializer_list<std::pair<std::string_view, std::string_view>> cases{
        {"Team call monthly on the first Monday 9am", "2026-04-06 09:00, 2026-05-04 09:00, 2026-06-01 09:00"},
        {"Book club on the last Friday of every month 7pm", "2026-03-27 19:00, 2026-04-24 19:00, 2026-05-29 19:00"},
        {"Payroll every last working day", "2026-03-31 15:00, 2026-04-30 15:00, 2026-05-29 15:00"},
        {"monthly on the 5th Friday", "2026-05-29 15:00, 2026-07-31 15:00, 2026-10-30 15:00"},
        {"Backup every last day of the month", "2026-03-31 15:00, 2026-04-30 15:00, 2026-05-31 15:00"},
        {"ทุกวันศุกร์สุดท้ายของเดือน", "2026-03-27 15:00, 2026-04-24 15:00, 2026-05-29 15:00"},
        {"ประชุมวันจันทร์ที่ 2 ของทุกเดือน", "2026-03-09 15:00, 2026-04-13 15:00, 2026-05-11 15:00"},
    };
    for (const auto& [sentence, starts] : cases) {
        FormRig rig;
        const auto base = rig.draft();
        const auto quick = must(rig.call("quick_parse", json::Object{{"text", sentence}}))["quick"];
        const auto draft =
            must(rig.call("quick_apply", json::Object{{"draft", base}, {"base", base}, {"quick", quick}}));
        must(rig.call_with("form_save", draft));
        const auto item = rig.item(ItemNumber(1));
        std::vector<std::string> saved;
        for (std::optional start = item.due; start && saved.size() < 3; start = core::step_occurrence(item, *start))
            saved.push_back(iso_date(Date(*start)) + " " + hour_minute_text(time_of(*start)));
        EXPECT_EQ(text::join(saved, ", "), starts) << sentence;
    }
}

// The meaning told beside the sentence and the date in the form come from different commands and
// have to agree, even where the day typed isn't one of the repeat: tomorrow is a Tuesday, but the
// first repeat is on Sundays.
TEST_F(QuickAdd, ReadsTheDayThatTheFormShows)
{
    for (const auto* const sentence :
         {"Call mum tomorrow 6pm every sunday", "Gym saturday 7am every weekday", "Rent tomorrow monthly",
          "Swim friday every 2 weeks on monday and friday", "Book club monthly on the last Friday"}) {
        const auto read = must(rig.call("quick_parse", json::Object{{"text", sentence}}))["understood"].at(0);
        const auto view = must(rig.call_with("form_view", type(sentence), R"("calFor":"")"));
        EXPECT_EQ(read, view["dateText"]) << sentence;
    }
    // An event's end on its start's day moves on with it.
    const auto view = must(rig.call_with("form_view", type("Swim tomorrow 9-10am every sunday"), R"("calFor":"")"));
    EXPECT_EQ(view["toText"], view["dateText"]);
}

TEST(Overlaps, NamesTheFirstOtherEventOnThePcsClock)
{
    FormRig rig;
    // None of these three clashes with the draft, an event from 15:00 to 16:00: the first ends
    // just as it begins, the second is a reminder and the third takes the whole day.
    rig.add_item("2026-03-02T14:00", R"("Kind":"Event","End":"2026-03-02T15:00:00")");
    rig.add_item("2026-03-02T15:30");
    rig.add_item("2026-03-02", R"("Kind":"Event","AllDay":true)");
    const auto warning = [&](std::string_view arguments = {}) {
        return must(rig.call_with("overlaps", rig.draft(R"("event":true)"), arguments));
    };
    EXPECT_EQ(warning(), "");

    rig.add_item("2026-02-23T15:45", R"("Kind":"Event","End":"2026-02-23T17:00:00","Repeat":"Weekly")");
    // 00:15 on 3 March in Tokyo is 15:15 on 2 March in UTC, which the rig's clock shows. It starts
    // before the weekly event's 15:45, so it is the one named.
    rig.add_item("2026-03-03T00:15",
                 R"("Title":"Call","Kind":"Event","End":"2026-03-03T00:45:00","Zone":"Asia/Tokyo")");
    EXPECT_EQ(warning(), "Overlaps “Call” 15:15 – 15:45 and 1 more");
    // The id is that of the item being edited, which can't clash with itself: item 5 drops out and
    // the weekly event is left.
    EXPECT_EQ(warning(R"("id":5)"), "Overlaps “Tea” 15:45 – 17:00");
}

TEST(Overlaps, ComparesEventsByWhenTheyRunWhereTheClockSkipsOrRepeats)
{
    // A time that the clock skips runs as late as the clock went on; a time on the PC's clock that it shows twice is
    // its first pass. Moments as zoneinfo gives them.
    struct Case {
        const char* pc_zone;
        const char* day;
        const char* from;
        const char* to;
        // Empty for the PC's own clock; the draft then gets a null zone.
        const char* draft_zone;
        const char* other;
        const char* other_end;
        const char* other_zone;
        const char* warning;
    };
    for (const auto& [pc_zone, day, from, to, draft_zone, other, other_end, other_zone, warning] : {
             // 02:15 to 02:45 runs from 03:15 to 03:45.
             Case{"America/New_York", "2026-03-08", "03:20", "03:30", "", "2026-03-08T02:15", "2026-03-08T02:45", "",
                  "Overlaps “Call” 03:15 – 03:45"},
             // 01:30 to 02:30 runs an hour, to 03:30.
             Case{"America/New_York", "2026-03-08", "03:00", "03:10", "", "2026-03-08T01:30", "2026-03-08T02:30", "",
                  "Overlaps “Call” 01:30 – 03:30"},
             // 01:30 to 02:00 ends as 02:00 to 02:30 begins, at 03:00.
             Case{"America/New_York", "2026-03-08", "01:30", "02:00", "", "2026-03-08T02:00", "2026-03-08T02:30", "",
                  ""},
             // Lord Howe's clock goes on half an hour: 02:00 to 02:20 runs from 02:30 to 02:50.
             Case{"Australia/Lord_Howe", "2026-10-04", "02:35", "02:45", "", "2026-10-04T02:00", "2026-10-04T02:20", "",
                  "Overlaps “Call” 02:30 – 02:50"},
             // 06:10 to 06:20 in UTC is 01:10 to 01:20 of the second pass, after the first pass's 01:00 to 01:30.
             Case{"America/New_York", "2026-11-01", "01:00", "01:30", "", "2026-11-01T06:10", "2026-11-01T06:20", "UTC",
                  ""},
             Case{"America/New_York", "2026-11-01", "06:10", "06:20", "UTC", "2026-11-01T01:00", "2026-11-01T01:30", "",
                  ""},
             // 05:50 to 06:30 in UTC runs from 01:50 of the first pass to 01:30 of the second.
             Case{"America/New_York", "2026-11-01", "01:40", "01:55", "", "2026-11-01T05:50", "2026-11-01T06:30", "UTC",
                  "Overlaps “Call” 01:50 – 01:30"},
             Case{"Asia/Kolkata", "2026-03-08", "12:30", "13:00", "", "2026-03-08T07:20", "2026-03-08T07:30", "UTC",
                  "Overlaps “Call” 12:50 – 13:00"},
         }) {
        FormRig rig(fmt::format("{}T00:00:00", day), pc_zone);
        const auto zoned = [](std::string_view zone) {
            return zone.empty() ? std::string("null") : fmt::format(R"("{}")", zone);
        };
        rig.add_item(other, fmt::format(R"("Title":"Call","Kind":"Event","End":"{}:00","Zone":{})", other_end,
                                        zoned(other_zone)));
        const std::string_view start(from), end(to);
        const auto draft = rig.draft(fmt::format(
            R"("event":true,"picked":"{0}","hour":"{1}","minute":"{2}","toDay":"{0}","toHour":"{3}","toMinute":"{4}",)"
            R"("zone":{5})",
            day, start.substr(0, 2), start.substr(3), end.substr(0, 2), end.substr(3), zoned(draft_zone)));
        EXPECT_EQ(must(rig.call_with("overlaps", draft)), std::string(warning)) << pc_zone << " " << day << " " << from;
    }
}

TEST(BusyUntil, NamesTheRunningEventThatEndsFirstWithinADay)
{
    FormRig rig;
    // It is noon. This event ends a full 24 hours from now, which is too far off to be named, and
    // the next one hasn't begun, so the third is the answer. Asked about the third itself, the
    // command leaves it out and has nothing to name.
    rig.add_item("2026-03-02T11:00", R"("Kind":"Event","End":"2026-03-03T12:00:00")");
    rig.add_item("2026-03-02T12:10", R"("Kind":"Event","End":"2026-03-02T12:20:00")");
    const auto running = rig.add_item("2026-03-02T11:00", R"("Kind":"Event","End":"2026-03-02T12:30:00")");
    EXPECT_EQ(must(rig.call("busy_until", R"({"id":9})")), parsed(R"({"title":"Tea","at":"12:30"})"));
    EXPECT_TRUE(must(rig.call("busy_until", json::Object{{"id", running.value}})).is_null());
}

TEST(BusyUntil, NamesAnEventThatRunsInTheHourTheClockSkipped)
{
    // In New York on 8 March 2026, 02:30 to 02:45 runs from 03:30 to 03:45, as its alerts ring.
    FormRig rig("2026-03-08T03:35:00", "America/New_York");
    rig.add_item("2026-03-08T02:30", R"("Kind":"Event","End":"2026-03-08T02:45:00")");
    EXPECT_EQ(must(rig.call("busy_until", R"({"id":9})")), parsed(R"({"title":"Tea","at":"03:45"})"));
}

TEST(BusyUntil, NamesTheEventRunningInAnHourThatTheClockRepeats)
{
    // Moments as zoneinfo reads them. New York's clocks go back from 02:00 to 01:00 on 1 November 2026. At 06:10 UTC,
    // the second 01:10, the event from the first 01:30 (05:30 UTC) to 02:30 (07:30 UTC) runs, and the one that ended
    // at the first 01:15 (05:15 UTC) is over.
    FormRig rig("2026-11-01T00:00:00", "America/New_York");
    rig.add_item("2026-11-01T01:30", R"("Title":"running","Kind":"Event","End":"2026-11-01T02:30:00")");
    rig.add_item("2026-11-01T00:30", R"("Title":"ended","Kind":"Event","End":"2026-11-01T01:15:00")");
    // Set as a moment in UTC, because 01:10 on the local clock would name two of them.
    rig.clock().set(zones::utc_instant(at("2026-11-01T06:10")));
    EXPECT_EQ(must(rig.call("busy_until", R"({"id":9})")), parsed(R"({"title":"running","at":"02:30"})"));
}

} // namespace
} // namespace tavix::test
