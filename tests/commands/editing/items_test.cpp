/*
 * Runs the commands that complete, move, delete, restore and undo items, and checks the items, the
 * notices and the files they leave behind. A change that did something puts out a notice with a
 * text and an id, and handing that notice back to the rig undoes the change. Commands mostly
 * address items by number, from 1 in the order they were added, while rows are read by position
 * from 0. The clock stands still until a test advances it, and background work such as late saves
 * and clearing out runs when the alerts are ticked. Faults on the disk last as long as the object
 * that makes them.
 */
#include "base/files.h"
#include "base/log.h"
#include "base/utf8.h"
#include "commands/editing/form_rig.h"
#include "lib/engine.h"
#include "support/conventions.h"
#include "support/items.h"

#include <gmock/gmock.h>

namespace tavix::test {
namespace {

using testing::HasSubstr;
using testing::StartsWith;
using namespace std::chrono_literals;

// Undo may stamp an item anew or put it back at another place in the list. Without the stamps, and
// sorted by id, two lists are equal when their items have the same content.
std::vector<core::Item> unstamped(std::vector<core::Item> items)
{
    for (auto& item : items)
        item.updated.reset();
    std::ranges::sort(items, {}, &core::Item::id);
    return items;
}

TEST(Undo, StepsBackThroughEveryKindOfChangeExactly)
{
    FormRig rig;
    rig.add_item("2026-03-02T09:00", R"("Repeat":"Daily","Times":9,"Checklist":"- [x] a")");
    rig.add_item("2026-03-03T09:00",
                 R"("Kind":"Event","End":"2026-03-03T10:00:00","Repeat":"Weekly","Skip":["2026-03-10"])");
    const auto call = [&](std::string_view command, std::string_view arguments) {
        return [&rig, command, arguments] { return rig.call(command, arguments); };
    };
    // The form is opened only when the change runs, not when the table is built, so it sees what
    // the changes before it did. The captured views point at string literals, which outlive the
    // calls.
    const auto save = [&](std::string_view request, std::string_view changes) {
        return [&rig, request, changes] { return rig.save(must(rig.open(request)), changes); };
    };
    // The order counts, as later changes build on earlier ones. The first splits the weekly event
    // at 17 March, and the part split off becomes item 3, which is why item 3 has an occurrence on
    // 24 March to stretch. Completing items 1 and 2 tells of one "Tea" only: the event isn't
    // marked done.
    const std::function<Result<json::Value>()> changes[] = {
        save(R"("id":2,"scope":"Following","at":"2026-03-17T09:00:00")", R"("location":"Hall")"),
        save("", R"("title":"Jam")"),
        call("complete", R"({"ids":[1,2]})"),
        call("snooze_item", R"({"id":1,"mode":"hours","amount":"1","hour":"","minute":""})"),
        call("move_item", R"({"id":2,"at":"2026-03-03T09:00:00","by":1440,"scope":"All","grow":false})"),
        call("move_item", R"({"id":3,"at":"2026-03-24T09:00:00","by":30,"scope":"Following","grow":true})"),
        call("delete_occurrence", R"({"id":1,"at":"2026-03-05T09:00:00","scope":"This"})"),
        call("delete", R"({"ids":[1,2,3]})"),
    };

    // The clock stands still, so all of these fall into one millisecond.
    std::vector<std::pair<std::vector<core::Item>, json::Value>> steps;
    std::vector<std::string> texts;
    for (const auto& change : changes) {
        const auto before = unstamped(rig.items());
        must(change());
        steps.emplace_back(before, rig.notice());
        texts.emplace_back(steps.back().second["text"].text());
    }
    EXPECT_EQ(text::join(texts, ", "),
              "“Tea” saved, “Jam” added, “Tea” marked done, “Tea” snoozed, “Tea” moved, “Tea” saved, “Tea” deleted, "
              "3 deleted");

    // Goes back from the newest change, since each snapshot was taken just before its change and
    // holds only once all later ones are undone.
    for (; !steps.empty(); steps.pop_back()) {
        rig.undo(steps.back().second);
        EXPECT_EQ(unstamped(rig.items()), steps.back().first) << steps.size();
    }
}

TEST(Tick, FindsTheStepPressedThoughStepsChangedElsewhereMeanwhile)
{
    struct Case {
        // In a raw string \n stays two characters, and the JSON parser makes the line break of
        // them.
        std::string_view now;
        std::string_view after;
    };
    // "b" was the second step shown when its box was ticked.
    const Case cases[] = {
        {R"(a\nb\nc)", R"(- [ ] a\n- [x] b\n- [ ] c)"},
        {R"(z\na\nb\nc)", R"(- [ ] z\n- [ ] a\n- [x] b\n- [ ] c)"},
        {R"(b\nc)", R"(- [x] b\n- [ ] c)"},
        {R"(b\na\nc\nb)", R"(- [x] b\n- [ ] a\n- [ ] c\n- [ ] b)"},
        {R"(a\nc)", R"(a\nc)"},
    };
    // The press sends the position it saw, 1, and the text "b". With "z" put in front the step is
    // found at 2, and with "a" gone at 0. Of two such steps, at 0 and 3, the one at 0 is ticked
    // and the other is left alone. Where no "b" is left the command still succeeds, and the
    // checklist isn't even rewritten with boxes.
    for (const auto& [now, after] : cases) {
        FormRig rig;
        rig.add_item("2026-03-02T09:00", fmt::format(R"("Checklist":"{}")", now));
        EXPECT_EQ(rig.call("tick", R"({"id":1,"step":1,"done":true,"text":"b"})"), parsed("null")) << now;
        EXPECT_EQ(rig.row(0)["Checklist"], parsed(fmt::format(R"("{}")", after))) << now;
    }
}

/// Installs another device's copy of the item at that position, as a sync does it.
void take_copy_from_elsewhere(FormRig& rig, std::size_t position, std::string_view fields)
{
    auto merged = rig.items();
    merged.at(position) = must(core::item_from_json(with(rig.row(position), fields)));
    must(rig.store().lock_items().install(std::move(merged)));
}

TEST(Complete, MarksDoneOnlyTheOccurrenceEachPressWasShown)
{
    struct Case {
        /// What a sync brought just before the press, to "Tea" (0) or "Jam" (1).
        std::size_t changed;
        std::string_view elsewhere;
        std::string_view at;
        std::string_view tea;
        std::string_view jam;
        std::string_view notice;
    };
    // The times go with the ids by position: the first belongs to "Tea", the second to "Jam".
    constexpr auto shown = R"("at":["2026-03-02T09:00:00","2026-03-02T10:00:00"])";
    const Case cases[] = {
        {0, "", shown, "2026-03-03T09:00:00", "Done", "2 marked done"},
        {0, R"("Due":"2026-03-03T09:00:00")", shown, "2026-03-03T09:00:00", "Done", "“Jam” marked done"},
        {1, R"("Status":"Done")", shown, "2026-03-03T09:00:00", "Done", "“Tea” marked done"},
        {1, R"("Due":"2026-03-02T15:00:00")", shown, "2026-03-03T09:00:00", "Pending", "“Tea” marked done"},
        // A caller that names no occurrence completes each where it stands.
        {0, R"("Due":"2026-03-03T09:00:00")", R"("at":null)", "2026-03-04T09:00:00", "Done", "2 marked done"},
    };
    // When a sync has already moved "Tea" on to 3 March, the press that showed 2 March must not
    // complete the 3rd as well, so only "Jam" counts. In the same way "Jam" stays pending when its
    // time has become 15:00. With a null "at" there is nothing to compare, and "Tea" goes from the
    // 3rd to the 4th.
    for (const auto& [changed, elsewhere, at, tea, jam, notice] : cases) {
        FormRig rig;
        rig.add_item("2026-03-02T09:00", R"("Repeat":"Daily")");
        rig.add_item("2026-03-02T10:00", R"("Title":"Jam")");
        if (!elsewhere.empty())
            take_copy_from_elsewhere(rig, changed, elsewhere);
        const auto before = unstamped(rig.items());
        // Clears what adding the items put out, so that the notice read below can only come from
        // the press.
        rig.take_events();

        EXPECT_EQ(rig.call("complete", fmt::format(R"({{"ids":[1,2],{}}})", at)), parsed("null")) << elsewhere;
        EXPECT_EQ(rig.row(0)["Due"], parsed(fmt::format(R"("{}")", tea))) << elsewhere;
        EXPECT_EQ(rig.row(1)["Status"], parsed(fmt::format(R"("{}")", jam))) << elsewhere;
        const auto done = rig.notice();
        EXPECT_EQ(done["text"], parsed(fmt::format(R"("{}")", notice))) << elsewhere;
        // Undo puts back what the press changed and nothing that the sync brought.
        rig.undo(done);
        EXPECT_EQ(unstamped(rig.items()), before) << elsewhere;
    }

    // A press that finds nothing left to do is no error: it changes nothing and gives no notice to
    // undo. A list of times that doesn't match the ids in length is refused.
    FormRig rig;
    rig.add_item("2026-03-02T09:00", R"("Repeat":"Daily")");
    take_copy_from_elsewhere(rig, 0, R"("Due":"2026-03-03T09:00:00")");
    rig.take_events();
    EXPECT_EQ(rig.call("complete", R"({"ids":[1],"at":["2026-03-02T09:00:00"]})"), parsed("null"));
    EXPECT_EQ(rig.row(0)["Due"], parsed(R"("2026-03-03T09:00:00")"));
    EXPECT_EQ(rig.notice(), json::Value{});
    EXPECT_FALSE(rig.call("complete", R"({"ids":[1],"at":[]})"));
}

TEST(Undo, LeavesWhatHasChangedOrReturnedSince)
{
    FormRig rig;
    rig.add_item("2026-03-02T09:00", R"("Checklist":"a")");
    rig.add_item("2026-03-02T09:00");
    must(rig.call("complete", R"({"ids":[1,2]})"));
    const auto done = rig.notice();
    // Item 1 changes after it was completed, so undoing the completion passes over it and keeps
    // both its status and the tick. Item 2 is as the completion left it and goes back to pending.
    must(rig.call("tick", R"({"id":1,"step":0,"done":true})"));
    rig.undo(done);
    EXPECT_TRUE(has(rig.row(0), R"("Status":"Done","Checklist":"- [x] a")"));
    EXPECT_TRUE(has(rig.row(1), R"("Status":"Pending")"));

    // Read before the deletion, because restore goes by this text id and not by the number that
    // delete takes.
    const auto id = rig.row(1)["Id"];
    must(rig.call("delete", R"({"ids":[2]})"));
    const auto deleted = rig.notice();
    must(rig.call("restore", json::Object{{"id", id}}));
    // Nothing of it is left to take back, and the notice's Undo that was pressed says so.
    const auto undone = rig.call("undo", json::Object{{"id", deleted["id"]}});
    ASSERT_FALSE(undone);
    EXPECT_EQ(undone.error().text, "Nothing was undone: it has changed since.");
    EXPECT_EQ(rig.items().size(), 2U);
    EXPECT_TRUE(has(rig.row(1), R"("Status":"Pending")"));
    // Taken off the stack all the same: a second press is one for an Undo that has gone.
    must(rig.call("undo", json::Object{{"id", deleted["id"]}}));
}

TEST(Undo, OfASplitKeepsNothingToRestoreThatWouldDoubleTheSeries)
{
    // What a split made out of a series is back in the series after its undo: restoring it would show each of its
    // occurrences twice. Without the series put back (changed since), the split-off part is all there is of them.
    const struct {
        std::string_view at;
        std::string_view scope;
        bool series_changed_since;
        std::size_t restorable;
    } cases[] = {
        {"2026-03-17T09:00:00", "Following", false, 0},
        {"2026-03-17T09:00:00", "This", false, 0},
        {"2026-03-17T09:00:00", "Following", true, 1},
    };
    for (const auto& [at, scope, series_changed_since, restorable] : cases) {
        FormRig rig;
        rig.sign_in();
        rig.add_item("2026-03-03T09:00", R"("Id":"s","Kind":"Event","End":"2026-03-03T10:00:00","Repeat":"Weekly")");
        must(rig.save(must(rig.open(fmt::format(R"("id":1,"scope":"{}","at":"{}")", scope, at))),
                      R"("location":"Hall")"));
        const auto split = rig.notice();
        // The part split off is the second row. Its id is copied, as the row it is read from is
        // gone after this statement.
        const auto half = std::string(rig.row(1)["Id"].text());
        if (series_changed_since)
            must(rig.save(must(rig.open(R"("id":1)")), R"("title":"Jam")"));
        rig.undo(split);
        // One item is left in each case, the whole series or the renamed one with its run cut
        // short. The part that was split off is either listed for restoring or recorded as purged
        // for sync, never both.
        EXPECT_EQ(rig.items().size(), 1U) << scope << series_changed_since;
        EXPECT_EQ(must(rig.call("deleted")).as_array()->size(), restorable) << scope << series_changed_since;
        const auto purged = rig.store().sync_state()->purged;
        EXPECT_EQ(std::ranges::count(purged, half, &store::StampedId::first), restorable == 0 ? 1 : 0);
    }
}

TEST(Undo, KeepsTheLastTwentyChangesThatChangedSomething)
{
    FormRig rig;
    std::vector<json::Value> notices;
    for (int count = 0; count < 21; ++count) {
        must(rig.call_with("form_save", rig.draft()));
        notices.push_back(rig.notice());
    }
    // Nothing has number 99, so this makes no notice and takes no place among the twenty. If it
    // did, it would push out notices[1], which has to be there still.
    must(rig.call("complete", R"({"ids":[99]})"));
    EXPECT_TRUE(rig.notice().is_null());
    rig.undo(notices[0]);
    EXPECT_EQ(rig.items().size(), 21U);
    // The second of 21 changes is the oldest one kept, and undoing it twice takes away only one
    // item.
    rig.undo(notices[1]);
    rig.undo(notices[1]);
    EXPECT_EQ(rig.items().size(), 20U);
}

TEST(Delete, PassesOverWhatCannotBeEdited)
{
    FormRig rig;
    rig.receive_share("seen", "view");
    rig.add_item("2026-03-03T09:00", R"("Share":"seen")");
    rig.store().lock_items().add(item("2026-03-03T09:00", R"("Kind":"Event")"), core::CalendarId(1));
    rig.add_item("2026-03-03T09:00", R"("Title":"Mine")");
    must(rig.call("delete", R"({"ids":[1,2,3]})"));
    EXPECT_EQ(rig.items().size(), 2U);
    EXPECT_EQ(rig.notice()["text"], "“Mine” deleted");
    EXPECT_TRUE(error_of(rig.call("tick", R"({"id":2,"step":0,"done":true})")).starts_with("That event comes from"));
}

TEST(Delete, AsksInWordsThatFitTheSelection)
{
    FormRig rig;
    rig.add_item("2026-03-03T09:00");
    rig.add_item("2026-03-03T09:00", R"("Repeat":"Weekly")");
    rig.add_item("2026-03-03T09:00", R"("Kind":"Event","Repeat":"Weekly")");
    // An id given twice counts once, so the first case asks about a single reminder. Several items
    // are called reminders only when all of them are; an event among them makes them items. The
    // scope changes the ending of the sentence, and without one the whole series goes.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {R"({"ids":[1,1]})", "Delete reminder? Tea will be removed."},
        {R"({"ids":[3]})", "Delete event? Tea and all its repeats will be removed."},
        {R"({"ids":[3],"scope":"Following"})", "Delete event? Tea from this day on will be removed."},
        {R"({"ids":[1,2]})",
         "Delete 2 reminders? 2 reminders, including future repeats of recurring ones, will be removed."},
        {R"({"ids":[1,3],"scope":"This"})", "Delete 2 items? 2 items on this day only will be removed."},
    };
    for (const auto& [arguments, expected] : cases) {
        const auto asked = must(rig.call("delete_text", arguments));
        EXPECT_EQ(fmt::format("{} {}{}", asked["title"].text(), asked["name"].text(), asked["message"].text()),
                  expected);
    }
}

TEST(Delete, AsksOnlyOfTheItemsStillThere)
{
    FormRig rig;
    rig.add_item("2026-03-03T09:00");
    // A window still open on items deleted elsewhere meanwhile, as by a sync or a sign-out.
    EXPECT_EQ(error_of(rig.call("delete_text", R"({"ids":[7]})")), "That reminder has been deleted.");
    EXPECT_EQ(error_of(rig.call("delete_text", R"({"ids":[7,8],"scope":"This"})")), "That reminder has been deleted.");
    const auto asked = must(rig.call("delete_text", R"({"ids":[1,7]})"));
    EXPECT_EQ(asked["title"].text(), "Delete reminder?");
}

TEST(Delete, AsksOnlyOfTheItemsThatMayBeDeletedAndRefusesWhenNoneMay)
{
    FormRig rig;
    rig.add_item("2026-03-03T09:00");
    rig.receive_share("seen", "view");
    // A form still open on an item whose share became one to view only meanwhile.
    rig.add_item("2026-03-03T09:00", R"("Title":"Picnic","Share":"seen")");
    EXPECT_EQ(error_of(rig.call("delete_text", R"({"ids":[2]})")),
              "Bo shares that label with you to view only. Duplicate it to have one of your own.");
    const auto asked = must(rig.call("delete_text", R"({"ids":[1,2]})"));
    EXPECT_EQ(asked["title"].text(), "Delete reminder?");
    EXPECT_EQ(asked["name"].text(), "Tea");
}

TEST(DeleteOccurrence, CutsTheSeriesOrRemovesWhatIsLeftOfIt)
{
    struct Case {
        std::string_view members, scope, at, expected;
    };
    // The series starts on 27 February and it is noon on 2 March. Cutting from 1 March on leaves
    // two days, so Times 10 becomes 2; where Skip already has both, the item goes. A repeat
    // counted from when it is done goes on at 09:00 on the 3rd. With an end on 1 March the later
    // times have all passed, so removing the first removes the reminder, unless KeepMissed lets it
    // stand at 28 February.
    const Case cases[] = {
        {R"("Kind":"Event")", "Following", "2026-02-27", "gone"},
        {R"("Kind":"Event","Times":10)", "Following", "2026-03-01", R"("Times":2,"EndDate":"2026-02-28")"},
        {R"("Kind":"Event","Skip":["2026-02-27","2026-02-28"])", "Following", "2026-03-01", "gone"},
        {R"("Kind":"Event","Skip":["2026-02-28"])", "Following", "2026-03-01", R"("EndDate":"2026-02-28")"},
        {R"("Kind":"Event")", "This", "2026-03-01", R"("Skip":["2026-03-01"])"},
        {R"("Times":5)", "This", "2026-03-04", R"("Times":4,"Skip":["2026-03-04"])"},
        {R"("Times":1)", "This", "2026-02-27", "gone"},
        {R"("NextFrom":"Done")", "This", "2026-02-27", R"("Due":"2026-03-03T09:00:00","NextFrom":"Done")"},
        {R"("EndDate":"2026-03-01")", "This", "2026-02-27", "gone"},
        {R"("EndDate":"2026-03-01","KeepMissed":true)", "This", "2026-02-27", R"("Due":"2026-02-28T09:00:00")"},
    };
    for (const auto& each : cases) {
        FormRig rig;
        rig.add_item("2026-02-27T09:00", fmt::format(R"("Repeat":"Daily",{})", each.members));
        must(rig.call("delete_occurrence",
                      fmt::format(R"({{"id":1,"at":"{}T09:00:00","scope":"{}"}})", each.at, each.scope)));
        if (each.expected == "gone")
            EXPECT_TRUE(rig.items().empty()) << each.members;
        else
            EXPECT_TRUE(has(rig.row(0), each.expected));
    }
}

// Drags item 1 by so many minutes, where "from" is the start of the occurrence that was taken hold
// of; with grow only the end moves.
Result<json::Value> drag(FormRig& rig, std::string_view from, std::int64_t by, std::string_view scope = "All",
                         bool grow = false)
{
    return rig.call("move_item", json::Object{{"id", 1}, {"at", from}, {"by", by}, {"scope", scope}, {"grow", grow}});
}

TEST(MoveItem, TakesASeriesDaysAndGapsAlong)
{
    FormRig rig;
    rig.add_item("2026-03-07T09:00", R"("Kind":"Event","End":"2026-03-07T10:00:00","Repeat":"Weekly",
        "Days":["Monday","Saturday"],"Skip":["2026-03-14"],"Label":4)");
    // Dragging the Monday occurrence by a day and 30 minutes moves the whole series: the start
    // goes from Saturday the 7th at 09:00 to Sunday at 09:30, Monday and Saturday become Tuesday
    // and Sunday, and the skipped 14th becomes the 15th, so that the gap stays on the same
    // occurrence.
    must(drag(rig, "2026-03-09T09:00:00", 1440 + 30));
    EXPECT_TRUE(has(rig.row(0), R"("Due":"2026-03-08T09:30:00","End":"2026-03-08T10:30:00","Days":["Sunday","Tuesday"],
        "Skip":["2026-03-15"],"Label":4)"));

    must(drag(rig, "2026-03-10T09:30:00", 1440, "This"));
    EXPECT_TRUE(has(rig.row(0), R"("Skip":["2026-03-15","2026-03-10"])"));
    EXPECT_TRUE(has(rig.row(1), R"("Due":"2026-03-11T09:30:00","Repeat":"None")"));

    FormRig following;
    following.add_item("2026-03-07T09:00", R"("Kind":"Event","End":"2026-03-07T10:00:00","Repeat":"Weekly",
        "Days":["Monday","Saturday"],"Skip":["2026-03-14","2026-03-16"])");
    // The old series ends the day before the occurrence that was dragged, on 8 March. The new one
    // starts that same day, a day earlier than Monday the 9th, and its days and both skipped dates
    // go back by one as well.
    must(drag(following, "2026-03-09T09:00:00", -1440, "Following"));
    EXPECT_TRUE(has(following.row(0), R"("EndDate":"2026-03-08")"));
    EXPECT_TRUE(has(following.row(1), R"("Due":"2026-03-08T09:00:00","Days":["Sunday","Friday"],
        "Skip":["2026-03-13","2026-03-15"])"));
}

TEST(MoveItem, CountsMinutesOnThePcsClockAndDaysOnTheItems)
{
    // New York springs forward at 07:00 UTC on 8 March.
    FormRig rig;
    rig.add_item("2026-03-08T01:30", R"("Zone":"America/New_York")");
    // 01:30 in New York is 06:30 UTC, and 90 minutes later it is 08:00 UTC, which the clock there
    // shows as 04:00 after the change. Adding to the local time would give 03:00.
    must(drag(rig, "2026-03-08T01:30:00", 90));
    EXPECT_EQ(rig.items()[0].due, at("2026-03-08T04:00"));
    // A whole day keeps the local time: 04:00 stays 04:00, although only 23 hours lie between the
    // two.
    must(drag(rig, "2026-03-08T04:00:00", -1440));
    EXPECT_EQ(rig.items()[0].due, at("2026-03-07T04:00"));
}

TEST(MoveItem, StretchesAnEventThatAWeekendHasShifted)
{
    FormRig rig;
    rig.add_item("2026-08-03T09:00",
                 R"("Kind":"Event","End":"2026-08-03T10:00:00","Repeat":"Monthly","MonthDay":1,"Weekend":"After")");
    // The 1st of August is a Saturday, so the event runs on Monday the 3rd. Stretching it must
    // change the end alone: MonthDay stays 1 and doesn't take on the 3rd.
    must(drag(rig, "2026-08-03T09:00:00", 30, "All", true));
    EXPECT_TRUE(has(rig.row(0), R"("Due":"2026-08-03T09:00:00","End":"2026-08-03T10:30:00","MonthDay":1)"));
}

TEST(MoveItem, RefusesWhatCannotBeAndChangesNothing)
{
    FormRig rig;
    const std::string start = "2026-03-10T09:00:00";
    rig.add_item(start,
                 R"("Kind":"Event","End":"2026-03-10T10:00:00","Repeat":"Monthly","Nth":{"N":2,"Day":"Tuesday"})");
    const auto before = rig.items();
    // The 10th is the second Tuesday of March, and a move by one day would put the series on a
    // Wednesday that its rule can't give.
    EXPECT_EQ(error_of(drag(rig, start, 1440)),
              "“Tea” doesn't repeat on Wednesday 11 March: change its repeat in the form to move it there.");
    {
        // French names the first of a month "1er" in a sentence.
        const Conventions restored(labels::current_language());
        must(rig.store().change_settings([](store::Settings& settings) { settings.language = "fr"; }));
        EXPECT_THAT(error_of(drag(rig, start, -9 * 1440)), HasSubstr("ne se répète pas le dimanche 1er mars"));
        must(rig.store().change_settings([](store::Settings& settings) { settings.language = "en"; }));
    }
    EXPECT_EQ(error_of(drag(rig, start, -60, "All", true)), "An event has to end after it starts.");
    // Scope "This" isn't held back by the repeat rule, so here it is the size that is refused:
    // five thousand million minutes are some 9,500 years, and the smallest 64-bit number can't
    // even be negated.
    for (const auto by :
         {std::numeric_limits<std::int64_t>::min(), std::int64_t{5'000'000'000}, std::int64_t{-2'000'000'001}})
        EXPECT_FALSE(drag(rig, start, by, "This")) << by;
    EXPECT_EQ(rig.items(), before);
}

TEST(Occurrence, ThatHasGoneSinceIsRefusedByWhatNamesItAndChangesNothing)
{
    // The window that names the occurrence was drawn before the series was split, an occurrence moved on its own,
    // or the reminder's time done: what it asks of that occurrence must not act on some other part of the item.
    const struct {
        std::string_view item;
        std::function<void(FormRig&)> since;
        std::string_view at;
        // How the refusal names the occurrence: with its time for an item that has one, by the day
        // alone for an all-day event.
        std::string_view said;
    } cases[] = {
        {R"("Kind":"Event","End":"2026-03-03T10:00:00","Repeat":"Weekly")",
         [](FormRig& rig) {
             must(rig.save(must(rig.open(R"("id":1,"scope":"Following","at":"2026-03-17T09:00:00")")),
                           R"("location":"Hall")"));
         },
         "2026-03-24T09:00:00", "Tue 24 Mar 09:00"},
        {R"("Kind":"Event","End":"2026-03-03T10:00:00","Repeat":"Weekly")",
         [](FormRig& rig) {
             must(rig.call("move_item", R"({"id":1,"at":"2026-03-10T09:00:00","by":60,"scope":"This","grow":false})"));
         },
         "2026-03-10T09:00:00", "Tue 10 Mar 09:00"},
        {R"("Kind":"Event","AllDay":true,"End":"2026-03-03T00:00:00","Repeat":"Weekly","Skip":["2026-03-10"])",
         [](FormRig&) {}, "2026-03-10T00:00:00", "Tuesday 10 March"},
        {R"("Repeat":"Daily","Times":5)", [](FormRig& rig) { must(rig.call("complete", R"({"ids":[1]})")); },
         "2026-03-03T09:00:00", "Tue 3 Mar 09:00"},
        {R"("Repeat":"Daily","Times":5)", [](FormRig&) {}, "2026-03-03T09:30:00", "Tue 3 Mar 09:30"},
        {R"("Repeat":"Daily","Times":1)", [](FormRig&) {}, "2026-03-04T09:00:00", "Wed 4 Mar 09:00"},
    };
    // The last two cases change nothing beforehand: 09:30 is on a day of the series but isn't its
    // time, and the 4th lies past the only repeat. The copy of the items is taken after the
    // change, so it holds what the refusals have to leave alone.
    for (const auto& [members, since, at, said] : cases) {
        FormRig rig;
        rig.add_item("2026-03-03T09:00", members);
        since(rig);
        const auto before = rig.items();
        const auto expected = fmt::format(
            "“Tea” isn't on {} any more: it has been changed since. Look for it again, then try once more.", said);
        for (const auto* scope : {"This", "Following"}) {
            EXPECT_EQ(error_of(rig.call("delete_occurrence", json::Object{{"id", 1}, {"at", at}, {"scope", scope}})),
                      expected)
                << at << scope;
            EXPECT_EQ(error_of(drag(rig, at, 30, scope)), expected) << at << scope;
            // Opened for the whole series, which is still there; the occurrence that has gone
            // comes in only with the save, through its scope and time.
            const auto form = must(rig.open(fmt::format(R"("id":1,"scope":"All")")));
            EXPECT_EQ(error_of(rig.call("form_save", json::Object{{"id", 1},
                                                                  {"draft", with(form["draft"], R"("title":"Jam")")},
                                                                  {"scope", scope},
                                                                  {"at", at}})),
                      expected)
                << at << scope;
        }
        EXPECT_EQ(error_of(drag(rig, at, 30, "All")), expected) << at;
        EXPECT_EQ(rig.items(), before) << at;
    }
}

// A change that couldn't be saved stays in the List, and the next good commit writes it, with the record of it for
// sync. Where none comes, both are written once the disk has room again: within a minute, or as the program ends.
// So is a change of a subscribed calendar.
TEST(Commit, WritesAFailedChangeOnceTheDiskHasRoomAgain)
{
    const struct {
        std::string_view file;
        std::filesystem::path (store::Store::*path_of)() const;
        std::string_view written; ///< What the file holds once the change is on the disk.
    } files[]{
        {"reminders.json", &store::Store::items_path, R"("Status": "Done")"},
        {"sync.json", &store::Store::state_path, R"("Status")"},
        {"calendars.json", &store::Store::calendars_path, R"("Color": "#336699")"},
    };
    for (const auto& [name, path_of, written] : files) {
        for (const bool ends : {false, true}) {
            SCOPED_TRACE(fmt::format("{} {}", name, ends ? "as the program ends" : "within a minute"));
            Rig rig;
            rig.sign_in();
            const auto tea = rig.add(R"({"Title":"Tea","Due":"2026-03-03T09:00:00"})");
            {
                // The block gives the calendars back before the commands below need them.
                auto calendars = rig.store().lock_calendars();
                calendars.records().push_back(
                    {.id = core::CalendarId{1}, .name = "Holidays", .url = "https://a.test/h.ics"});
                must(calendars.save());
            }
            // The account has it.
            must(rig.store().change_sync_state([](store::State& state) {
                state.dirty.clear();
                state.fields.clear();
            }));
            rig.engine().alerts().tick();
            {
                // Only this one file fails, and only until the block ends. The calendar command
                // has to report it, while the answer to "complete" is left open: what counts is
                // what reaches the disk later.
                const Unwritable full_disk((rig.store().*path_of)());
                if (name == "calendars.json")
                    EXPECT_FALSE(rig.call("set_calendar_color", json::Object{{"id", 1}, {"color", "#336699"}}));
                else
                    std::ignore = rig.call("complete", json::Object{{"ids", json::Array{tea.value}}});
            }
            if (!ends) {
                rig.advance(1min);
                rig.engine().alerts().tick();
                EXPECT_THAT(must(files::read((rig.store().*path_of)())), HasSubstr(written));
            }
            // Reads everything from the disk again, so the checks below see only what was written.
            // When the program ends without a tick in between, ending it is the only chance for
            // that write.
            rig.restart();
            if (name == "calendars.json") {
                EXPECT_EQ(rig.store().lock_calendars().find(core::CalendarId{1})->color, "#336699");
                continue;
            }
            EXPECT_EQ(rig.item(tea).status, core::Status::Done);
            EXPECT_EQ(rig.store().sync_state()->fields, (store::KeysById{{*rig.item(tea).id, {"Status"}}}));
        }
    }
}

// A disk that stays full is tried again each minute, and told of in the log once, not once a minute; once more
// when it is full again after a good save.
TEST(Commit, LogsAFailureThatLastsOnce)
{
    Rig rig;
    rig.sign_in();
    const auto tea = rig.add(R"({"Title":"Tea","Due":"2026-03-03T09:00:00"})");
    std::vector<std::string> lines;
    must(log::start({.listener = [&](std::string_view line) { lines.emplace_back(line); }}));
    // The first command fails through five minutes of ticks, then the tick after the block saves
    // it, and the second command fails anew. That makes two spells of failure, hence two lines for
    // the items and two for sync.
    for (const auto* command : {"complete", "delete"}) {
        {
            const Unwritable full_items(rig.store().items_path());
            const Unwritable full_state(rig.store().state_path());
            std::ignore = rig.call(command, json::Object{{"ids", json::Array{tea.value}}});
            for (int minute = 0; minute < 5; ++minute) {
                rig.advance(1min);
                rig.engine().alerts().tick();
            }
        }
        rig.advance(1min);
        rig.engine().alerts().tick();
    }
    // The listener writes to the local list of lines, so logging is started afresh without it
    // before the test ends.
    std::ignore = log::start({});
    const auto count = [&](std::string_view start) {
        return std::ranges::count_if(lines, [&](const auto& line) { return line.contains(start); });
    };
    EXPECT_EQ(count("save: "), 2);
    EXPECT_EQ(count("sync: "), 2);
}

class RecentlyDeleted : public testing::Test {
protected:
    // Two separate deletions, "a" first, so the list begins as "ba". Numbers aren't given out
    // again: "b" is still item 2 after item 1 has gone.
    RecentlyDeleted()
    {
        rig.add_item("2026-03-02T09:00", R"("Id":"a","Status":"Due")");
        rig.add_item("2026-03-02T09:00", R"("Id":"b","Title":"Cake")");
        must(rig.call("delete", R"({"ids":[1]})"));
        must(rig.call("delete", R"({"ids":[2]})"));
    }

    std::string listed()
    {
        std::string ids;
        // The rows get a name in the head of the loop because the array that is walked belongs to
        // them; a temporary would be gone before the first step.
        for (const auto rows = must(rig.call("deleted")); const auto& row : *rows.as_array())
            ids += row["id"].text();
        return ids;
    }

    FormRig rig;
};

TEST_F(RecentlyDeleted, ListsTheNewestFirstAndRestoresUndoably)
{
    EXPECT_TRUE(
        has(must(rig.call("deleted")).at(0), R"("title":"Cake","event":false,"deleted":"Deleted today at 12:00")"));
    must(rig.call("restore", R"({"id":"a"})"));
    EXPECT_EQ(listed(), "b");
    // It was deleted as due and comes back as pending. Undoing the restore deletes it once more,
    // which makes it the newest entry, so the order turns to "ab".
    EXPECT_TRUE(has(rig.row(0), R"("Id":"a","Status":"Pending")"));
    rig.undo(rig.notice());
    EXPECT_EQ(listed(), "ab");
}

TEST_F(RecentlyDeleted, ListsADeletionThatSyncBroughtLaterAtItsOwnTime)
{
    // Another device deleted it the day before, and sync told of it only now.
    const auto gone = item("2026-03-02T09:00", R"("Id":"c","Title":"Old")");
    // 86,400,000 milliseconds are one day. The entry recorded last sorts last, because its own
    // time counts and not the moment it came in.
    must(rig.store().lock_items().deleted().record(
        std::vector<store::Removal>{{gone, rig.clock().now_ms() - 86'400'000}}));
    EXPECT_EQ(listed(), "bac");
}

TEST_F(RecentlyDeleted, ListsWhatWasDeletedTogetherInTheOrderOfTheList)
{
    for (const std::string id : {"c", "d", "e", "f", "g", "h", "i", "j"})
        rig.add_item("2026-03-02T09:00", R"("Id":")" + id + '"');
    // One command deletes all eight, so their times can't order them, and they stand as they did
    // among the items, ahead of the two deleted earlier.
    must(rig.call("delete", R"({"ids":[3,4,5,6,7,8,9,10]})"));
    EXPECT_EQ(listed(), "cdefghijba");
}

TEST_F(RecentlyDeleted, KeepsTheEntryWhenTheSaveFails)
{
    {
        const Unwritable full_disk(rig.store().items_path());
        // Tried twice, so that a first failure that used up the entry would show. The single item
        // after the restart shows that neither attempt left a copy behind.
        EXPECT_FALSE(rig.call("restore", R"({"id":"a"})"));
        EXPECT_FALSE(rig.call("restore", R"({"id":"a"})"));
        EXPECT_EQ(listed(), "ba");
    }
    rig.restart();
    must(rig.call("restore", R"({"id":"a"})"));
    EXPECT_EQ(rig.items().size(), 1U);
}

TEST_F(RecentlyDeleted, SaysInTheirLanguageThatItCouldNotBeEmptiedAndStillRestores)
{
    must(rig.call("set_language", R"({"language":"de"})"));
    {
        // Only the file of deleted items fails. The list of items can still be written, which is
        // why restoring works in here while forgetting doesn't.
        const Unwritable full_disk(rig.store().deleted_path());
        EXPECT_THAT(
            error_of(rig.call("forget", R"({"id":null})")),
            StartsWith("„Zuletzt gelöscht“ konnte nicht gespeichert werden (" + rig.store().deleted_path().string()));
        EXPECT_EQ(listed(), "ba");
        // The item is back in the saved list, though its entry couldn't go yet.
        must(rig.call("restore", R"({"id":"a"})"));
        EXPECT_EQ(listed(), "b");
    }
    rig.restart();
    EXPECT_EQ(listed(), "b");
    EXPECT_EQ(rig.items().size(), 1U);
}

TEST_F(RecentlyDeleted, SaysThatItCouldNotBeReadRatherThanThatNothingIsThere)
{
    const auto told = "Recently deleted couldn't be read (" + rig.store().deleted_path().string();
    {
        // With the file unreadable, an empty list would look as if everything had been lost, so
        // both commands report the fault. Once it is over the entries are listed again without a
        // restart.
        const Unreadable fault(rig.store().deleted_path());
        EXPECT_THAT(error_of(rig.call("deleted")), StartsWith(told));
        EXPECT_THAT(error_of(rig.call("restore", R"({"id":"a"})")), StartsWith(told));
        EXPECT_TRUE(rig.items().empty());
    }
    EXPECT_EQ(listed(), "ba");
}

TEST_F(RecentlyDeleted, LetsGoOfWhatHasBeenThere30DaysThoughNothingElseIsDeletedSince)
{
    // Reads the file itself, as an entry that is merely hidden from the list would still be in it.
    // The first two are deleted on day 0 and Lunch on day 10. On day 30 the tick drops the two
    // while Lunch, 20 days old, stays; by day 40 it is due to go as well.
    const auto kept = [&] { return must(files::read(rig.store().deleted_path())); };
    rig.clock().advance(std::chrono::days(10));
    rig.add_item("2026-03-02T09:00", R"("Id":"c","Title":"Lunch")");
    must(rig.call("delete", R"({"ids":[3]})"));
    rig.engine().alerts().tick();
    EXPECT_TRUE(kept().contains("Cake"));

    // The program ran on as 30 days went by since the first two were deleted.
    rig.clock().advance(std::chrono::days(20));
    rig.engine().alerts().tick();
    EXPECT_FALSE(kept().contains("Cake"));
    EXPECT_TRUE(kept().contains("Lunch"));
    EXPECT_EQ(listed(), "c");
    // Or it started again after that, and ran for an hour.
    rig.clock().advance(std::chrono::days(10));
    rig.restart();
    rig.engine().alerts().tick();
    rig.clock().advance(std::chrono::hours(1));
    rig.engine().alerts().tick();
    EXPECT_FALSE(kept().contains("Lunch"));
}

TEST_F(RecentlyDeleted, ForgetsAllButWhatIsBackAndTellsSync)
{
    // Takes back the newer deletion, so "b" is an item again and only "a" is left to forget. With
    // "a" made at the clock's reading, its deletion is stamped 1 ms later and the forgetting 2 ms
    // later, which is the stamp expected below.
    rig.undo(rig.notice());
    rig.sign_in();
    must(rig.call("forget", R"({"id":null})"));
    EXPECT_EQ(listed(), "");
    // Made, deleted and forgotten at one reading of the clock: each is stamped just after the one before.
    EXPECT_EQ(rig.store().sync_state()->purged, (std::vector<store::StampedId>{{"a", rig.clock().now_ms() + 2}}));
}

} // namespace
} // namespace tavix::test
