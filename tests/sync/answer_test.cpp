/*
 * Drives a scripted device through syncs and checks what a server's answer or refusal does to its
 * items, labels, calendars, settings and sync state. A test puts data on the device, sets
 * `meanwhile` to act while a request is under way, and then hands over the reply: `answer` takes
 * only the members of a body, `sync` a whole body or a failure, `refuse` a status. What follows is
 * read from the store, from `requests`, from `closed_alerts` and from the events raised.
 * Restarting in the middle of a test shows what was saved, and an `Unwritable` makes one save
 * fail. `Answer` and `Refusal` are the same fixture under two names, while `Relabelling` and
 * `UndoAfter` extend it with a situation that is already under way.
 */
#include "core/checklist.h"
#include "scripted_device.h"
#include "windows/labels.h"

namespace tavix::sync {
namespace {

using Answer = ScriptedDevice;
using Refusal = ScriptedDevice;

// One answer meets each fate that an item can have. "changed" is replaced, "new" is added,
// "deleted" and "purged" come as deletions, and "expired" goes because the live list doesn't name
// it. "unreadable" has no data to make an item of and leaves no trace.
TEST_F(Answer, ReplacesAddsDeletesAndPurges)
{
    for (const auto* id : {"changed", "deleted", "purged", "expired"})
        add(id);
    // Sent first, so that the absence from the live list means that the account dropped the item.
    // "made meanwhile" is not in that list either, but stays, because the account has yet to hear
    // of it.
    sync();
    meanwhile = [&] { add("made meanwhile"); };
    answer(fmt::format(R"("Live":["changed","new"],"Items":[{},{},{{"Id":"deleted","Updated":1,"Deleted":true}},
                          {{"Id":"purged","Updated":1,"Deleted":true,"Data":{{"Purged":true}}}},
                          {{"Id":"unreadable","Updated":1,"Data":{{}}}}])",
                       change("new", 1, "arrived"), change("changed", now + 1, "renamed")));

    // The checks come after a restart, so they hold for what was saved and not only for what was
    // in memory. Of the two deletions, the purged one is not found in Recently deleted.
    restart();
    EXPECT_THAT(titles(), ElementsAre("renamed", "made meanwhile", "arrived"));
    EXPECT_THAT(state().dirty, ElementsAre("made meanwhile"));
    const auto gone = store().lock_items().deleted().load();
    // Recently deleted takes a sync's deletions as the list had them, the last first.
    EXPECT_THAT(gone, ElementsAre(testing::Property(&store::Gone::id, "expired"),
                                  testing::Property(&store::Gone::id, "deleted")));
}

// The answer carries the values that the device had when the request left, under the stamp `now`.
// An edit, a deletion and a settings change made in between must all outlive it, and the edit and
// the deletion must still be waiting for the next sync.
TEST_F(Answer, NeverUndoesWhatWasChangedWhileItWasUnderWay)
{
    add("edited");
    const auto deleted = add("deleted");
    change_settings([](auto& settings) { settings.theme = "Dark"; });
    meanwhile = [&] {
        retitle("edited", "newer");
        change_settings([](auto& settings) { settings.theme = "Light"; });
        // The deletion goes through the store itself, in the middle of the request, as the
        // person's own would. Without the commit it would not count as done when the answer
        // arrives.
        auto items = store().lock_items();
        items.remove(deleted);
        must(items.commit());
    };
    // The settings come back as "Dark", which is what they were before the request; taking them
    // would undo the "Light" chosen meanwhile.
    answer(fmt::format(R"("Items":[{},{}],"Settings":{{"Updated":{},"Data":{{"LaterDays":90,"Theme":"Dark"}}}})",
                       change("edited", now, "edited"), change("deleted", now, "deleted"), now));

    EXPECT_THAT(titles(), ElementsAre("newer"));
    EXPECT_EQ(store().settings().theme, "Light");
    EXPECT_THAT(state().dirty, ElementsAre("edited"));
    // The deletion still waits to be sent, though the answer served the item as alive.
    EXPECT_EQ(state().deleted.size(), 1);
}

// The served change is stamped a second after `now`, so by stamps alone it would win over the
// edit. The title stays as edited here, and the next request names only "Title" among its fields,
// which leaves the status from the other device for the server to keep.
TEST_F(Answer, LeavesAnEditMadeMeanwhileForTheServerToMerge)
{
    add("edited");
    sync();
    meanwhile = [&] { retitle("edited", "mine"); };
    answer(fmt::format(R"("Items":[{}])", change("edited", now + 1000, "edited", R"("Status":"Done")")));

    sync();
    EXPECT_EQ(item("edited").title, "mine");
    EXPECT_EQ(requests.back()["Items"].at(0)["Fields"], json::Array{"Title"});
}

// Three items arrive at once: one answered on another device, whose alert closes here; one that is
// due there, whose alert is queued here; and one of a share, which arrives as due but is set to
// pending and raises nothing. "still up" is not in the answer, and its alert is left alone.
TEST_F(Answer, KeepsAlertsInStepButRaisesNoneForAShareJustJoined)
{
    const auto answered = add("answered", R"("Status":"Due")");
    add("still up", R"("Status":"Due")");
    // Empties the queue of what the two items above may have put there, so that the `take` below
    // sees only what the answer queued.
    store().alert_queue().take();
    answer(fmt::format(R"("Items":[{},{},{}])", change("answered", now + 1, "", R"("Status":"Done")"),
                       change("up there", 1, "", R"("Status":"Due")"),
                       change("shared", 1, "", R"("Status":"Due","Share":"s")")));

    EXPECT_THAT(closed_alerts, ElementsAre(answered));
    const store::AlertQueue::Entry rung{store().lock_items().find_by_id("up there")->number, store::ShownFor::Alert};
    EXPECT_THAT(store().alert_queue().take(), ElementsAre(rung));
    EXPECT_EQ(item("shared").status, core::Status::Pending);
    // The shared item counts as alerted at noon, the hour that the test's clock shows, so alerts
    // from before it was joined are not made up for.
    EXPECT_EQ(item("shared").alerted, test::at("2026-03-02T12:00"));
}

TEST_F(Answer, RingsNoHourAgainThatADeviceMovedWestReadAgainOnItsClock)
{
    // Here the clock stays at UTC: the 12:00 hour of a reminder without a zone rang and was dismissed. A laptop that
    // moved to New York keeps the hours there, its ring read again at 07:01 and its next hour 08:00; as this clock
    // has passed the readings up to 12:00, that one does not ring again here, and the next rings at 13:00.
    auto hourly = test::item("2026-03-02T12:00", R"("Repeat":"Hourly","Status":"Overdue",)"
                                                 R"("Alerted":"2026-03-02T12:01:00","Fired":"2026-03-02T12:00:00")");
    hourly.id = hourly.title = "hourly";
    rig.add(std::move(hourly));
    // The clock goes from 12:00 to 12:05, and the tick lets anything still owed ring before the
    // beeps are counted. All later counts are differences from `before`.
    rig.advance(std::chrono::minutes(5));
    rig.engine().alerts().tick();
    const auto before = rig.desktop().windows.beeps;
    // The served item is due at 08:00 and last fired at 07:00, both readings of the other device's
    // clock. Read on this one they lie hours back, which could pass for an hour that was missed.
    answer(fmt::format(R"("Items":[{{"Id":"hourly","Updated":{},"Data":{{"Title":"{}","Repeat":"Hourly",)"
                       R"("Due":"2026-03-02T08:00:00","Status":"Pending","Alerted":"2026-03-02T07:01:00",)"
                       R"("Fired":"2026-03-02T07:00:00"}}}}])",
                       now + 1, seal_text(key, "hourly")));
    rig.engine().alerts().tick();
    rig.settle();
    EXPECT_EQ(rig.desktop().windows.beeps - before, 0);
    // 12:05 and 55 minutes make 13:00, the first hour that has not yet rung here. It rings once,
    // and the due time moves to it instead of staying at the served 08:00.
    rig.advance(std::chrono::minutes(55));
    rig.engine().alerts().tick();
    rig.settle();
    EXPECT_EQ(rig.desktop().windows.beeps - before, 1);
    EXPECT_EQ(item("hourly").due, test::at("2026-03-02T13:00"));
}

TEST_F(Answer, RingsOnlyTheAlertsOfANewSharedItemThatAreStillToCome)
{
    // At noon, items new in a share: which pop up at once, and each one's status then.
    const std::tuple<std::string_view, std::string_view, int, core::Status> cases[] = {
        {"past up there", R"("Due":"2026-03-02T09:00:00","Status":"Due")", 0, core::Status::Overdue},
        {"past", R"("Due":"2026-03-01T09:00:00","Alert":15)", 0, core::Status::Overdue},
        {"under way", R"("Kind":"Event","Due":"2026-03-02T11:30:00","End":"2026-03-02T12:30:00","Alert":15)", 0,
         core::Status::Pending},
        {"call soon", R"("Kind":"Event","Due":"2026-03-02T12:05:00","End":"2026-03-02T12:30:00","Alert":15)", 1,
         core::Status::Due},
        {"soon up there", R"("Due":"2026-03-02T12:05:00","Alert":15,"Status":"Due")", 1, core::Status::Due},
        {"later", R"("Due":"2026-03-02T13:00:00","Alert":15)", 0, core::Status::Pending},
    };
    // An alert rings if the time it warns of is still ahead, even when the alert's own time has
    // passed. "call soon" starts at 12:05 with an alert 15 minutes before, at 11:50, and still
    // pops up at noon. "under way" began at 11:30, so its 11:15 alert is dropped. The alert of
    // "later" falls at 12:45, and nothing happens yet.
    for (const auto& [id, members, pops, status] : cases) {
        // Lets the items of the earlier cases finish first, so that the difference in beeps
        // belongs to this case alone.
        rig.engine().alerts().tick();
        const auto before = rig.desktop().windows.beeps;
        answer(fmt::format(R"("Items":[{{"Id":"{}","Updated":1,"Data":{{"Title":"{}","Share":"s",{}}}}}])", id,
                           seal_text(key, id), members));
        rig.engine().alerts().tick();
        rig.settle();
        EXPECT_EQ(rig.desktop().windows.beeps - before, pops) << id;
        EXPECT_EQ(item(std::string(id)).status, status) << id;
    }
    // A new series from the share's past rings at its next time.
    answer(fmt::format(R"("Items":[{{"Id":"daily","Updated":1,"Data":{{"Title":"{}","Share":"s",
        "Due":"2026-02-20T09:00:00","Repeat":"Daily","Status":"Due"}}}}])",
                       seal_text(key, "daily")));
    rig.engine().alerts().tick();
    // The series first shows the occurrence it came with, as overdue and not as ringing.
    EXPECT_EQ(item("daily").due, test::at("2026-02-20T09:00"));
    EXPECT_EQ(item("daily").status, core::Status::Overdue);
    // Noon and 21 hours is 09:00 on March 3, the next daily occurrence. The eleven from February
    // 20 to March 2 are skipped, and the due time jumps straight to this one.
    rig.advance(std::chrono::hours(21));
    rig.engine().alerts().tick();
    EXPECT_EQ(item("daily").status, core::Status::Due);
    EXPECT_EQ(item("daily").due, test::at("2026-03-03T09:00"));

    // New York's 02:30 on the day its clocks skip it comes at 03:30 (07:30 UTC): until then it is still to come.
    for (const auto& [utc, status] :
         {std::pair{"2026-03-08T07:15", core::Status::Pending}, std::pair{"2026-03-08T07:30", core::Status::Overdue}}) {
        // At 07:15 UTC New York reads 03:15, which is past 02:30 on the clock face, yet the item
        // must still be pending. At 07:30 UTC it reads 03:30, the moment that the skipped time
        // stands for. The time also serves as id and title, so each pass adds an item of its own.
        rig.clock().set(zones::utc_instant(test::at(utc)));
        answer(fmt::format(R"("Items":[{{"Id":"{0}","Updated":1,"Data":{{"Title":"{1}","Share":"s",
            "Due":"2026-03-08T02:30:00","Zone":"America/New_York"}}}}])",
                           utc, seal_text(key, utc)));
        EXPECT_EQ(item(utc).status, status) << utc;
    }
}

// Both sides gave id 1 to a label: Home here, Work in the account. The account's keeps its number
// and Home moves to 2. "laundry" has to follow Home, while "report", which came with the answer,
// already means Work by its 1.
TEST_F(Answer, MovesOnlyThisDevicesItemsToARenumberedLabelAndAllOrNothing)
{
    change_settings([](auto& settings) { settings.labels = {{core::LabelId{1}, "Home"}}; });
    add("laundry", R"("Label":1)");
    const auto members = fmt::format(R"("Labels":{{"Updated":5,"Data":[{{"Id":1,"Name":"{}"}}]}},"Items":[{}])",
                                     seal_text(key, "Work"), change("report", 1, "report", R"("Label":1)"));
    {
        // The items can't be saved while this lives, so the whole answer must be refused: no new
        // item, the version still at 1, and the ask put back for the next try.
        const test::Unwritable fault(store().items_path());
        controls().ask(How::Both);
        answer(members);
        EXPECT_THAT(titles(), ElementsAre("laundry"));
        EXPECT_EQ(state().version, 1);
        // Why, in the person's words, not the system's.
        EXPECT_EQ(state().error.value(),
                  files::with_suffix(store().items_path(), ".tmp").string() + ": it is a folder, not a file");
        EXPECT_EQ(controls().take_ask(), How::Both);
    }

    // The same answer again, now that the items can be written. Nothing of the first try may be
    // left over, or Home would be renumbered twice.
    answer(members);
    EXPECT_EQ(json::to_text(store().settings().labels),
              R"([{"Id":1,"Name":"Work","Color":""},{"Id":2,"Name":"Home","Color":""}])");
    EXPECT_EQ(item("laundry").label.value, 2);
    EXPECT_EQ(item("report").label.value, 1);
    // "laundry" has to go out because its label's number changed; "report" is as the account has
    // it.
    EXPECT_THAT(state().dirty, ElementsAre("laundry"));
    EXPECT_THAT(state().deleted, IsEmpty());
    EXPECT_THAT(state().relabels, IsEmpty());
}

TEST_F(Answer, MovesThisDevicesItemsToARenumberedLabelThoughTheProgramEndsBeforeTheyAreSaved)
{
    change_settings([](auto& settings) { settings.labels = {{core::LabelId{1}, "Home"}}; });
    add("laundry", R"("Label":1)");
    const auto labels =
        fmt::format(R"("Labels":{{"Updated":5,"Data":[{{"Id":1,"Name":"{}"}}]}})", seal_text(key, "Work"));
    {
        // The labels and the state are saved, the items are not when the program ends.
        const test::Unwritable full_disk(store().items_path());
        answer(labels);
        // Restarting while the items still can't be written means that the move can't be finished
        // yet and has to stay noted.
        restart();
    }
    // This start can write the items, so the noted move from label 1 to 2 is carried out and its
    // note dropped. Without the note, "laundry" would keep 1 and turn up in the account's Work.
    restart();
    sync();

    EXPECT_EQ(json::to_text(store().settings().labels),
              R"([{"Id":1,"Name":"Work","Color":""},{"Id":2,"Name":"Home","Color":""}])");
    EXPECT_EQ(item("laundry").label.value, 2);
    ASSERT_FALSE(requests.empty());
    // The item has to reach the account under its new number, because the label that it was in is
    // now 2 everywhere.
    EXPECT_EQ(requests.back()["Items"].at(0)["Id"], "laundry");
    EXPECT_EQ(requests.back()["Items"].at(0)["Data"]["Label"], 2);
    EXPECT_THAT(state().relabels, IsEmpty());
}

/// A renumbering answer whose items couldn't be saved: "laundry" belongs in Home, which took id 2, and the
/// account's Work took Home's id 1.
class Relabelling : public ScriptedDevice {
protected:
    Relabelling()
    {
        // The order matters: the label and the item have to be saved before the disk fills, and
        // the answer has to come after, so that only the move of the item fails. The fault lasts
        // until a test resets it.
        change_settings([](auto& settings) { settings.labels = {{core::LabelId{1}, "Home"}}; });
        add("laundry", R"("Label":1)");
        full_disk.emplace(store().items_path());
        answer(fmt::format(R"("Labels":{{"Updated":5,"Data":[{{"Id":1,"Name":"{}"}}]}})", seal_text(key, "Work")));
    }

    // Changes the label as a person's edit would: besides the new value the entry is marked as
    // edited, so that the choice counts as newer than the move still waiting. The id must be that
    // of an item held here.
    void put_in_label(std::string_view id, std::uint64_t label)
    {
        auto items = store().lock_items();
        auto* entry = items.find_by_id(id);
        entry->item.label = core::LabelId{label};
        items.mark_edited(*entry);
        must(items.commit());
    }

    // Optional, so that a test can give the disk room again halfway through. As a member of the
    // derived class it is also released before the device whose file it blocks.
    std::optional<test::Unwritable> full_disk;
};

// The pending move says that what is in label 1 belongs in 2. Once the person has put the item in
// 1 on purpose, carrying out that move would undo the choice, so the edit has to cancel it.
TEST_F(Relabelling, KeepsALabelThePersonChoseOnceTheDiskHasRoom)
{
    // Shown in Home all along, then put in Work by the person.
    EXPECT_EQ(item("laundry").label.value, 2);
    full_disk.reset();
    put_in_label("laundry", 1);
    sync();
    EXPECT_EQ(requests.back()["Items"].at(0)["Data"]["Label"], 1);
    // A second start and sync would bring out a move that was still noted and take the item back
    // to 2.
    restart();
    sync();

    EXPECT_EQ(item("laundry").label.value, 1);
    EXPECT_THAT(state().relabels, IsEmpty());
}

TEST_F(Relabelling, ShowsTheItemsInTheirLabelsAsTheProgramStartsAgain)
{
    // Ended before the disk has room.
    restart();
    // The file still holds label 1, but the item shows in 2, so the noted move is applied on
    // reading even when it can't be saved.
    EXPECT_EQ(item("laundry").label.value, 2);
    full_disk.reset();

    // Signed in to another account before any sync: the items here go to it in their labels.
    sign_in("other", "bob@example.com", "both", "bob's");
    sync();
    EXPECT_EQ(item("laundry").label.value, 2);
    EXPECT_EQ(requests.back()["Items"].at(0)["Data"]["Label"], 2);
    // Once more from the files, to show that the move was saved and not only shown.
    restart();
    EXPECT_EQ(item("laundry").label.value, 2);
    EXPECT_THAT(state().relabels, IsEmpty());
}

TEST_F(Answer, LeavesItemsWhereTheyAreWhenTheProgramEndsBeforeTheLabelsAreRenumbered)
{
    change_settings([](auto& settings) { settings.labels = {{core::LabelId{1}, "Home"}}; });
    add("laundry", R"("Label":1)");
    // As an answer leaves sync.json when the program ends just after noting which items move.
    must(store().change_sync_state([](store::State& state) {
        state.relabels.emplace("laundry", store::Relabel{core::LabelId{1}, core::LabelId{2}});
    }));
    // The note says 1 to 2, but the labels were never renumbered, and here 1 is still Home. The
    // start has to see that and drop the note; carrying it out would put the item in a label that
    // doesn't exist.
    restart();

    EXPECT_EQ(item("laundry").label.value, 1);
    EXPECT_THAT(state().relabels, IsEmpty());
    // The answer comes again and now runs to its end, which moves the item once, from 1 to 2.
    answer(fmt::format(R"("Labels":{{"Updated":5,"Data":[{{"Id":1,"Name":"{}"}}]}})", seal_text(key, "Work")));
    EXPECT_EQ(json::to_text(store().settings().labels),
              R"([{"Id":1,"Name":"Work","Color":""},{"Id":2,"Name":"Home","Color":""}])");
    EXPECT_EQ(item("laundry").label.value, 2);
}

// Two calendars start out alike, each with an address, a tag, an event and a cached copy. The
// first is only renamed and hidden and keeps all of it. The second gets another address, so its
// tag, its event and its cached copy belong to something else and must go.
TEST_F(Answer, KeepsWhatWasFetchedOfACalendarUnlessItsAddressChanges)
{
    for (const core::CalendarId id : {core::CalendarId{1}, core::CalendarId{2}}) {
        store().lock_calendars().records().push_back({.id = id, .url = "old", .etag = "tag"});
        store().lock_items().add(test::item("2026-03-03", fmt::format(R"("Title":"of {}","Status":"Due")", id)), id);
        must(files::replace(store().cache_path(id), "cached"));
    }
    answer(fmt::format(R"("Calendars":{{"Updated":{},"Data":[{{"Id":1,"Name":"Renamed","Url":"old","Hidden":true}},
                                                            {{"Id":2,"Name":"","Url":"new","Hidden":false}}]}})",
                       now));

    // The first record keeps "tag", and the second has none: a tag from the old address could make
    // the new one look unchanged.
    EXPECT_THAT(store().lock_calendars().records(),
                ElementsAre(store::Calendar{core::CalendarId{1}, "Renamed", "old", {}, true, "tag"},
                            store::Calendar{core::CalendarId{2}, "", "new"}));
    EXPECT_THAT(titles(), ElementsAre("of 1"));
    EXPECT_THAT(closed_alerts, ElementsAre(ItemNumber(2))) << "the alert of an event that is gone";
    EXPECT_FALSE(std::filesystem::exists(store().cache_path(core::CalendarId{2})));
    // The calendars are woken because the second one has nothing fetched from its new address.
    EXPECT_TRUE(store().wake_calendars().take());
    EXPECT_THAT(rig.take_event_names(), ElementsAre("calendars", "changed", "sync"));
}

TEST_F(Answer, RemembersTheCalendarsAsSyncedOnlyOnceTheyAreSaved)
{
    const auto calendars = fmt::format(
        R"("Calendars":{{"Updated":{},"Data":[{{"Id":1,"Name":"Club","Url":"https://example.org/c.ics","Hidden":false}}]}})",
        now);
    {
        // The calendars can't be saved, so the list has to stay empty in memory too, and the
        // answer must not count as taken.
        const test::Unwritable full_disk(store().calendars_path());
        answer(calendars);
        EXPECT_THAT(store().lock_calendars().records(), IsEmpty());
    }
    // Killed, and started again: the old list is no change of this device's, and the account's comes again.
    restart();
    sync();
    // Null says that this device has no calendars of its own to send. Had the failed list been
    // noted as synced, the empty one on disk would look like a change and could empty the
    // account's.
    EXPECT_TRUE(requests.back()["Calendars"].is_null());
    answer(calendars);
    ASSERT_EQ(store().lock_calendars().records().size(), 1U);
    EXPECT_EQ(store().lock_calendars().records()[0].name, "Club");
}

// The first answer brings nothing new: the settings are stamped -5, older than those here, there
// are no invites, and "Newer" is a key that this program doesn't know. Only the end of the sync is
// told. The second brings an invite and newer settings, and each adds its own events.
TEST_F(Answer, TellsTheWindowsOnlyWhatChanged)
{
    answer(R"("Name":"Ann","Shares":[],"Invites":0,"Settings":{"Updated":-5,"Data":{}},"Newer":1)");
    EXPECT_THAT(rig.take_event_names(), ElementsAre("sync"));

    answer(R"("Invites":1,"Settings":{"Updated":9,"Data":{"Theme":"Dark"}})");
    EXPECT_THAT(rig.take_event_names(), ElementsAre("language", "invited", "changed", "sync"));
}

// Two kinds of change to a share. When the label of an item here becomes shared, the item has to
// be sealed again and sent, so it turns dirty. When a share received from others comes with
// another key, its items have to be fetched again.
TEST_F(Answer, ResealsALabelWhoseSharingChangedAndRefetchesARekeyedShare)
{
    add("labelled", R"("Label":3)");
    add("other");
    // Kept as text and used in both answers, so this share has the same key each time. Only "t" is
    // given a new one, and "labelled" isn't marked again.
    const auto mine = share(crypto::Key::random(), R"("Id":"m","Label":3)");
    answer(fmt::format(R"("Shares":[{},{}])", mine, share(crypto::Key::random(), R"("Id":"t")")));
    EXPECT_THAT(state().dirty, ElementsAre("labelled"));
    EXPECT_EQ(state().version, 2);

    answer(fmt::format(R"("Shares":[{},{}])", mine, share(crypto::Key::random(), R"("Id":"t")")));
    EXPECT_THAT(state().dirty, IsEmpty());
    // Version 0 makes the next request ask for everything, which brings the items of "t" under
    // their new key.
    EXPECT_EQ(state().version, 0);
}

// Whole, at the stamp of the edit, the item would undo what other devices changed since this one last heard of it.
TEST_F(Answer, SendsAnEditOfAnItemWhoseTextsWaitToBeSealedForItsShareAsItsKeys)
{
    add("edited before", R"("Label":3)");
    add("edited after", R"("Label":3)");
    add("left", R"("Label":3)");
    sync();
    // One item is edited while the answer that shares its label is under way, the other after it,
    // since the edit and the resealing can meet in either order. "left" is sealed again without
    // any edit.
    meanwhile = [&] { retitle("edited before", "renamed before"); };
    answer(fmt::format(R"("Shares":[{}])", share(crypto::Key::random(), R"("Id":"m","Label":3)")));
    retitle("edited after", "renamed after");
    sync();

    const auto texts = json::Array{"Checklist", "Description", "Invite", "Location", "Title"};
    std::map<std::string, json::Value> sent;
    // Keyed by id, so that the checks don't depend on the order in which the items were sent.
    for (const auto& change : *requests.back()["Items"].as_array())
        sent.emplace(change["Id"].text(), change);
    for (const auto* id : {"edited before", "edited after"}) {
        // "Fields" names what the person changed, and "Resealed" the texts that go along only
        // because their key is new. Keeping them apart lets the server take the title as an edit
        // without taking the other texts as one.
        EXPECT_EQ(sent[id]["Fields"], json::Array{"Title"}) << id;
        EXPECT_EQ(sent[id]["Resealed"], texts) << id;
        EXPECT_FALSE(sent[id].as_object()->contains("Edited")) << id;
    }
    // Nothing else waits: whole, at the stamp it has, it takes only what nobody changed since.
    EXPECT_FALSE(sent["left"].as_object()->contains("Fields"));
    EXPECT_EQ(sent["left"]["Edited"], texts);
}

// A share key belongs to one label. An answer that ties a known key to another label would have
// this device seal that label's items for people who were never given it, so such an answer is
// refused as a whole.
TEST_F(Answer, WithAShareKeyMovedToAnotherLabelIsTakenNotAtAll)
{
    change_settings(
        [](auto& settings) { settings.labels = {{core::LabelId{3}, "Family"}, {core::LabelId{5}, "Health"}}; });
    add("picnic", R"("Label":3)");
    add("blood test", R"("Label":5)");
    const auto family = crypto::Key::random();
    answer(fmt::format(R"("Shares":[{}])", share(family, R"("Id":"f","Label":3)")));
    // Sends what the new share made dirty, so that `dirty` is empty in the state that is compared
    // and anything found there later comes from the refused answers.
    sync();
    const auto expected = state();

    // The key that the people on Family hold, handed to Health: under its own share, or another.
    for (const auto* moved : {R"("Id":"f","Label":5)", R"("Id":"g","Label":5)"}) {
        answer(fmt::format(R"("Shares":[{},{}])", share(family, R"("Id":"f","Label":3)"), share(family, moved)));
        EXPECT_THAT(state().dirty, IsEmpty()) << moved;
        EXPECT_EQ(state().shares, expected.shares) << moved;
        EXPECT_EQ(state().error.value_or(""),
                  "the server handed the key of one shared label to another, so nothing of its answer was taken");
    }
    // Family no longer shared: its key is kept to open what it sealed, under a label that nobody has.
    answer(fmt::format(R"("Shares":[{}])", share(family, R"("Id":"retired","Label":4503599627370496)")));
    EXPECT_FALSE(state().error);
    EXPECT_EQ(state().version, 2);
}

// Taking the account's data in place of this device's throws away what was never sent, so the copy
// has to be made first. When it can't be made, nothing is replaced.
TEST_F(Answer, ReplacesTheDeviceOnlyAfterKeepingCopies)
{
    add("unsent");
    add("deleted here");
    must(rig.call("delete", R"({"ids":[2]})"));
    const auto members = fmt::format(R"("Items":[{}])", change("a", 1, "the account's"));
    const auto copy = files::with_suffix(store().items_path(), ".bak");
    // Asked only once: the second answer below still replaces the data, so the ask outlives the
    // failed try.
    controls().ask(How::Device);
    {
        const test::Unwritable fault(copy);
        answer(members);
        EXPECT_THAT(titles(), ElementsAre("unsent"));
        EXPECT_THAT(state().dirty, ElementsAre("unsent"));
    }

    answer(members);
    // The request asks for everything, with version 0, and sends nothing of this device's, not
    // even "unsent", because the account's side is to win.
    EXPECT_EQ(json::to_text(requests.back()),
              R"({"Calendars":null,"Items":[],"Key":"kid","Labels":null,"Settings":null,"Version":0})");
    EXPECT_THAT(titles(), ElementsAre("the account's"));
    EXPECT_THAT(state().dirty, IsEmpty());
    EXPECT_TRUE(must(files::read(copy)).contains("unsent"));
    // Its Recently deleted is only here too, and may be another account's, which a restore would give this one.
    EXPECT_EQ(must(rig.call("deleted")), json::Array{});
    EXPECT_TRUE(must(files::read(files::with_suffix(store().deleted_path(), ".bak"))).contains("deleted here"));
}

// Each body fails in its own way: empty, not JSON, no version, an array on the outside, an item of
// the wrong shape, null for the items, a key given twice, a calendar with keys missing, and
// 100,000 brackets deep, which must not exhaust the stack.
TEST_F(Answer, ThatIsMalformedChangesNothingButTheStatus)
{
    add("a");
    auto expected = state();
    for (const auto& text : {std::string(), std::string("<html>"), std::string(R"({"Live":[]})"), std::string("[2]"),
                             std::string(R"({"Version":2,"Items":[["a",1]]})"),
                             std::string(R"({"Version":2,"Items":null})"), std::string(R"({"Version":2,"Version":3})"),
                             std::string(R"({"Version":2,"Calendars":{"Updated":1,"Data":[{"Id":1}]}})"),
                             R"({"Version":2,"X":)" + std::string(100'000, '[')}) {
        sync(text);
        // The error is the one part that may differ, so it is copied over before the states are
        // compared as a whole.
        expected.error = state().error;
        EXPECT_EQ(expected.error.value(), "the server's answer couldn't be read");
        EXPECT_EQ(state(), expected);
    }
}

TEST_F(Answer, OfMoreValuesThanAnyAccountHoldsIsRefusedAndLosesNothing)
{
    add("unsent");
    const auto expected = state();
    // Joins `count` copies of a value with commas. The count must be at least one, as the last
    // comma is taken off without a check.
    const auto many = [](std::string_view value, std::size_t count) {
        std::string text;
        for (std::size_t i = 0; i < count; ++i)
            text.append(value).push_back(',');
        text.pop_back();
        return text;
    };
    // Eight million values at most: an unknown key's zeros, and short ids in place of the live items.
    for (const auto& flood : {R"({"Version":2,"X":[)" + many("0", 8'000'000) + "]}",
                              R"({"Version":2,"Live":[)" + many(R"("a")", 7'999'999) + "]}"}) {
        sync(flood);
        EXPECT_EQ(state().error, "the server's answer couldn't be read");
        EXPECT_EQ(state().dirty, expected.dirty);
        EXPECT_THAT(titles(), ElementsAre("unsent"));
    }

    // The limit must not get in the way of a big account: 100,000 ids of full length are taken,
    // and the version moves on.
    sync(R"({"Version":2,"Live":[)" + many(R"("0b7e2a54-1c3d-4e5f-8a9b-0c1d2e3f4a5b")", 100'000) + "]}");
    EXPECT_EQ(state().error, std::nullopt);
    EXPECT_EQ(state().version, 2);
}

// A server that was put back from a backup may serve an item older than the one here. "kept" comes
// with a stamp one below its own, so the copy here stays and is marked to go out again, while
// "other", five above, is taken from the same answer.
TEST_F(Answer, KeepsThisDevicesCopyOverAnOlderOneAndSendsItAgain)
{
    add("kept");
    add("other");
    sync();
    // Served back from before the change that this device holds, beside a change that is news.
    answer(fmt::format(R"("Items":[{},{}])", change("other", now + 5, "renamed"), change("kept", now - 1, "old")));

    EXPECT_THAT(titles(), ElementsAre("kept", "renamed"));
    EXPECT_EQ(state().version, 2);
    tick();
    const auto sent = requests.back()["Items"];
    ASSERT_EQ(sent.as_array()->size(), 1U);
    EXPECT_EQ(sent.at(0)["Id"], "kept");
    // Sent again under the stamp that it had. Nobody has edited it, and a new stamp would let it
    // win over a real change made elsewhere.
    EXPECT_EQ(sent.at(0)["Updated"], now);
    EXPECT_TRUE(sent.at(0)["Fields"].is_null()) << "whole";
    EXPECT_EQ(open_text(key, sent.at(0)["Data"]["Title"].text()), "kept");

    // A deletion with an older stamp is another device's whose clock is behind; the same change twice is taken.
    answer(fmt::format(R"("Items":[{},{},{{"Id":"other","Updated":{},"Deleted":true}}])",
                       change("kept", now + 5, "new"), change("kept", now + 5, "new"), now - 1));
    // "kept" is replaced and "other" is gone, though the deletion's stamp is six below that of the
    // copy here. Only an older change is held back, not an older deletion.
    EXPECT_THAT(titles(), ElementsAre("new"));
    EXPECT_THAT(state().dirty, IsEmpty());
}

// When this device's data replaces the account's, each item needs a stamp that beats the one the
// account holds. The clock alone won't do: "ahead" is stamped 60,000 above `now`, so it goes out
// at 60,001 above, while "here", stamped `now`, goes out one above.
TEST_F(Answer, ThatReplacesTheAccountStampsEachItemAboveItsOwnStamp)
{
    add("here");
    // Last changed on a device whose clock is a minute ahead.
    answer(fmt::format(R"("Items":[{}])", change("ahead", now + 60'000, "ahead")));
    controls().ask(How::Account);
    tick();

    std::map<std::string, std::int64_t> stamps;
    for (const auto& item : *requests.back()["Items"].as_array())
        stamps.emplace(item["Id"].text(), *item["Updated"].as_int());
    EXPECT_EQ(stamps, (std::map<std::string, std::int64_t>{{"ahead", now + 60'001}, {"here", now + 1}}));
}

TEST_F(Answer, NeverPutsATextThatNoKeyHereOpensInPlaceOfOneThatItReads)
{
    change_settings([](auto& settings) { settings.labels = {{core::LabelId{1}, "Home"}}; });
    add("groceries");
    add("locked here");
    // Gives the item a title that no key on this device opens, so that one locked text can be seen
    // to replace another. Nothing readable is lost by that.
    retitle("locked here", seal_text(crypto::Key::random(), "sealed"));
    sync();
    // Clears the events so far, as the error is counted below and must come from this answer.
    rig.take_events();
    const auto elsewhere = crypto::Key::random();
    // Another account's title and note, served as this item's, with a status that may well be news; a new item
    // under a key that this device lacks arrives as it is; and a title of the person's that begins with the lock.
    // The same for the labels' names.
    answer(fmt::format(R"("Labels":{{"Updated":5,"Data":[{{"Id":1,"Name":"{}"}},{{"Id":2,"Name":"{}"}}]}},
                          "Items":[{},{},{},{}])",
                       seal_text(elsewhere, "Bank"), seal_text(key, "Work"),
                       fmt::format(R"({{"Id":"groceries","Updated":{},"Data":{{"Title":"{}","Description":"{}",
                                     "Due":"2026-03-03","Status":"Done"}}}})",
                                   now + 1, seal_text(elsewhere, "transfer"), seal_text(elsewhere, "to Eve")),
                       fmt::format(R"({{"Id":"locked here","Updated":{},"Data":{{"Title":"{}","Due":"2026-03-04"}}}})",
                                   now + 1, seal_text(elsewhere, "still sealed")),
                       fmt::format(R"({{"Id":"new","Updated":1,"Data":{{"Title":"{}","Due":"2026-03-03"}}}})",
                                   seal_text(elsewhere, "new")),
                       change("lock", 1, "\U0001F512 safe")));

    // Of an item whose texts don't open, the texts stay as they were and the rest is taken:
    // "groceries" keeps its title and its empty description but becomes done. The labels follow
    // the same rule: Home keeps its name, and Work, which opens, is added.
    EXPECT_EQ(item("groceries").title, "groceries");
    EXPECT_EQ(item("groceries").description, "");
    EXPECT_EQ(item("groceries").status, core::Status::Done);
    EXPECT_THAT(item("locked here").title, StartsWith(lock_prefix));
    EXPECT_EQ(item("locked here").due, test::at("2026-03-04"));
    EXPECT_THAT(item("new").title, StartsWith(lock_prefix));
    // The lock sign belongs to the title itself here. The text opened, so it must not be mistaken
    // for one that is still sealed.
    EXPECT_EQ(item("lock").title, "\U0001F512 safe");
    EXPECT_EQ(store().settings().labels,
              (std::vector<store::Label>{{core::LabelId{1}, "Home"}, {core::LabelId{2}, "Work"}}));
    // One notice is raised for the whole answer, though a label, a title and a description were
    // all held back.
    const auto events = rig.take_events();
    EXPECT_EQ(std::ranges::count(events, desktop::Event{"error", "main",
                                                        json::to_text(std::string_view(
                                                            "The server sent texts that this account's keys don't "
                                                            "open in place of ones on this device, which keeps its "
                                                            "own."))}),
              1);
    // What it kept is what it had, which goes nowhere.
    tick();
    EXPECT_THAT(state().dirty, IsEmpty());

    // A share's items come under its new key before this device has fetched it: kept without a word.
    answer(fmt::format(R"("Items":[{}])", change("picnic", now, "picnic", R"("Share":"s")")));
    rig.take_events();
    answer(fmt::format(
        R"("Items":[{{"Id":"picnic","Updated":{},"Data":{{"Title":"{}","Share":"s","Due":"2026-03-05"}}}}])", now + 1,
        seal_text(elsewhere, "new key")));
    EXPECT_EQ(item("picnic").title, "picnic");
    EXPECT_EQ(item("picnic").due, test::at("2026-03-05"));
    // For an item of a share, a text that doesn't open is expected now and then, so the title is
    // kept and the new due date taken without an error.
    EXPECT_EQ(std::ranges::count(rig.take_events(), "error", &desktop::Event::name), 0);
}

TEST_F(Answer, KeepsOfAnItemAsMuchAsItsViewsCanCarry)
{
    // Alerts from 300 minutes before down to 1, the farthest first, so that a plain cut after 100
    // would keep the wrong ones.
    std::string alerts;
    for (int minutes = 300; minutes > 0; --minutes)
        alerts += fmt::format("{}{}", alerts.empty() ? "" : ",", minutes);
    const auto sealed_elsewhere = seal_text(crypto::Key::random(), std::string(1500, 'z'));
    answer(fmt::format(
        R"("Items":[{},{{"Id":"unopened","Updated":1,"Data":{{"Title":"{}","Due":"2026-03-03"}}}}])",
        change("long", 1, std::string(1500, 'x'),
               fmt::format(R"("Kind":"Event","Location":"{}","Alert":[{}])", std::string(1500, 'y'), alerts)),
        sealed_elsewhere));

    const auto long_one = item("long");
    EXPECT_EQ(long_one.title, std::string(1000, 'x'));
    EXPECT_EQ(long_one.event->location, std::string(1000, 'y'));
    ASSERT_EQ(long_one.alerts.size(), 100U);
    // The hundredth alert is the one 100 minutes before, so those nearest to the due time are
    // kept, 1 to 100, and not the first hundred as sent, 300 to 201.
    EXPECT_EQ(long_one.alerts.back(), core::AlertOffset::minutes_before(100));
    // What no key here opens stays whole, for the key to come.
    EXPECT_EQ(item("unopened").title, sealed_elsewhere);

    // Texts sealed under the account's own key came from the person's own devices: a change made here to a cut copy
    // would cut them for good on every device.
    std::string steps;
    // Steps 1 to 1500, one to a line. Their number has to come back unchanged.
    for (int step = 1; step <= 1500; ++step)
        steps += fmt::format("- [ ] Step {}\n", step);
    // The location and the checklist go sealed under the account's key here, where the location of
    // "long" went as plain text. All of it has to arrive uncut.
    answer(fmt::format(R"("Items":[{}])",
                       change("own", 2, std::string(1500, 'o'),
                              fmt::format(R"("Kind":"Event","Location":"{}","Checklist":"{}")",
                                          seal_text(key, std::string(1500, 'p')), seal_text(key, steps)))));
    const auto own = item("own");
    EXPECT_EQ(own.title, std::string(1500, 'o'));
    EXPECT_EQ(own.event->location, std::string(1500, 'p'));
    EXPECT_EQ(core::checklist_steps(own.checklist).size(), 1500U);
}

TEST_F(Answer, IsDroppedWhenAFileWasFoundDamagedMeanwhile)
{
    // Damaged where it was missing: one that was read whole is put back as it was, and nothing is lost.
    meanwhile = [&] {
        // The order is what makes the damage count: the settings are read while their file is
        // missing, and only then does a damaged one take its place.
        std::filesystem::remove(store().settings_path());
        (void)store().settings();
        must(files::replace(store().settings_path(), "damaged"));
    };
    answer(R"("Name":"Ann")");
    tick();
    // The answer is not taken, and the next request starts over from version 0. The settings go
    // with -1, a stamp lower than that of an edit, so what stands in for the damaged file doesn't
    // pass for a choice of the person's.
    EXPECT_EQ(requests.back()["Version"], 0);
    EXPECT_EQ(requests.back()["Settings"]["Updated"], -1);
}

/// What a request says of each item: its id, and the keys that went, or "whole", or "deleted".
std::map<std::string, std::string> sent_items(const json::Value& request)
{
    std::map<std::string, std::string> sent;
    for (const auto& item : *request["Items"].as_array()) {
        // A deletion is looked for first, since it has no fields either and would pass for
        // "whole". Null fields mean the whole item, while an empty array gives an empty text. A
        // named key is followed by a space, so an edited title reads "Title ".
        std::string what = item["Deleted"] == true ? "deleted" : item["Fields"].is_null() ? "whole" : "";
        if (const auto* fields = item["Fields"].as_array()) {
            for (const auto& key : *fields)
                what += std::string(key.text()) + " ";
        }
        sent.emplace(item["Id"].text(), what);
    }
    return sent;
}

// A 401 ends the sign-in but not the work: edits, deletions and the version stay on the device,
// and so do changes made while signed out. The next sign-in decides what becomes of them, by
// whether it is the same account with the same key and whether both sides are kept.
TEST_F(Refusal, With401KeepsWhatHasYetToGoForTheSameAccountsNextSignIn)
{
    for (const auto* id : {"edited", "deleted", "untouched"})
        add(id);
    // Once the account has the items, a later edit goes as the keys that changed and not as a
    // whole item, which is what the checks below tell apart.
    sync();
    retitle("edited", "before the refusal");
    remove("deleted");
    rig.take_events();
    controls().ask(How::Both);
    refuse(401);

    EXPECT_FALSE(state().is_signed_in());
    EXPECT_EQ(state().error, "Signed out by the server: sign in again.");
    EXPECT_EQ(state().key, base64::encode(key.bytes()));
    // The ask to merge goes with the sign-in it was made for.
    EXPECT_EQ(controls().take_ask(), std::nullopt);
    EXPECT_THAT(rig.take_event_names(), ElementsAre("sync", "changed"));
    retitle("untouched", "while signed out");
    add("made while signed out");
    restart();
    const auto made = requests.size();
    sync();
    EXPECT_EQ(requests.size(), made) << "nothing goes until a sign-in";

    const auto kept = state();
    // The address is compared without regard to case or the spaces round it, so this is the same
    // account and the sync carries on from version 1.
    sign_in("again", " ANN@example.com ");
    sync();
    EXPECT_EQ(requests.back()["Version"], 1);
    EXPECT_EQ(
        sent_items(requests.back()),
        (std::map<std::string, std::string>{
            {"edited", "Title "}, {"deleted", "deleted"}, {"untouched", "Title "}, {"made while signed out", ""}}));

    // So does a sign-in again while signed in.
    retitle("untouched", "once more");
    sign_in("and again");
    sync();
    EXPECT_EQ(sent_items(requests.back()), (std::map<std::string, std::string>{{"untouched", "Title "}}));

    // Another account, an account of that address made anew or given another key, or replacing one side by the
    // other, starts afresh; at the same address with another key, the deletions still go.
    for (const auto& [email, how, key_id] :
         {std::tuple{"bo@example.com", "both", "kid"}, std::tuple{"ann@example.com", "both", "another kid"},
          std::tuple{"ann@example.com", "device", "kid"}, std::tuple{"ann@example.com", "account", "kid"}}) {
        // Puts the state back to what it was before the sign-in, so that each case starts from the
        // same pending edits and deletion and not from what the last case left.
        must(store().change_sync_state([&](store::State& state) { state = kept; }));
        sign_in("afresh", email, how, key_id);
        EXPECT_EQ(state().version, 0) << email << how << key_id;
        // A case with another key keeps the one deletion that waits; those with the key "kid"
        // start with none.
        EXPECT_EQ(state().deleted.size(), std::string_view(key_id) == "kid" ? 0 : 1) << email << how << key_id;
        EXPECT_THAT(state().fields, IsEmpty()) << email << how << key_id;
        EXPECT_FALSE(state().awaits_sign_in);
    }
}

// Items received through a share belong to the account they were shared with. They wait here while
// it is signed out and are there when it returns, but must neither be shown nor sent to another
// account.
TEST_F(Refusal, With401LeavesTheItemsSharedWithThatAccountToItAlone)
{
    add("own");
    const auto shares = fmt::format(R"("Shares":[{}])", share(crypto::Key::random(), R"("Id":"s","Owner":"Bo")"));
    answer(fmt::format(R"({},"Items":[{}])", shares, change("shared", now, "Bo's plan", R"("Share":"s")")));
    ASSERT_THAT(titles(), ElementsAre("own", "Bo's plan"));

    refuse(401);
    sign_in("again");
    answer(shares);
    EXPECT_THAT(titles(), ElementsAre("own", "Bo's plan")) << "the same account signs in again";

    refuse(401);
    sign_in("another", "cy@example.com");
    EXPECT_THAT(titles(), ElementsAre("own"));
    sync();
    EXPECT_EQ(sent_items(requests.back()), (std::map<std::string, std::string>{{"own", "whole"}}));
    // Nor may they be found in Recently deleted, from where the new account could restore them.
    EXPECT_EQ(must(rig.call("deleted")), json::Array{});
}

TEST_F(Refusal, ClosesTheAlertsOfTheItemsSharedWithTheFormerAccountWhenAnotherSignsIn)
{
    const auto shares =
        fmt::format(R"("Shares":[{}])", share(crypto::Key::random(), R"("Id":"s","Owner":"Bo","Alerts":true)"));
    answer(fmt::format(R"({},"Items":[{}])", shares, change("shared", now, "Bo's call", R"("Share":"s")")));
    {
        // Set in the store and not through the answer, because an item that arrives from a share
        // with its time already past doesn't ring. Due at 11:00 with the note of its last alert
        // cleared, it rings at the next tick that may ring.
        auto items = store().lock_items();
        auto& shared = items.find_by_id("shared")->item;
        shared.due = test::at("2026-03-02T11:00");
        shared.alerted.reset();
        must(items.commit());
    }
    rig.engine().alerts().tick(); // which waits for the next sync's answer first
    sync();
    rig.engine().alerts().tick();
    rig.settle();
    const auto window = windows::alert_label(store().lock_items().find_by_id("shared")->number);
    // The window has to be up first, or its absence after the sign-in would show nothing.
    ASSERT_NE(rig.desktop().windows.find(window), nullptr);

    refuse(401);
    sign_in("another", "cy@example.com");
    EXPECT_EQ(rig.desktop().windows.find(window), nullptr);
}

// When the account itself is gone, no later sign-in can claim its shared items, so they are
// removed at once. An edit of Bo's item doesn't make it the person's. An item added to the share
// here and never sent has no other home, so it stays, without a share and in the default label.
TEST_F(Refusal, LeavesTheItemsSharedWithADeletedAccountToNobodyHere)
{
    add("own");
    const auto shares =
        fmt::format(R"("Shares":[{}])", share(crypto::Key::random(), R"("Id":"s","Owner":"Bo","Alerts":true)"));
    answer(fmt::format(R"({},"Items":[{}])", shares, change("shared", now, "Bo's plan", R"("Share":"s")")));
    const auto number = store().lock_items().find_by_id("shared")->number;
    retitle("shared", "Bo's plan, retitled here");
    add("added here to Bo's", R"("Share":"s","Label":3)");

    // Refused with the text that tells a deleted account from an ended sign-in; the plain 401
    // leaves shared items waiting.
    sync(std::unexpected(Failure{"refused", 401, "The account was deleted."}));
    EXPECT_THAT(titles(), ElementsAre("own", "added here to Bo's")) << "what no account has is the person's own";
    EXPECT_EQ(item("added here to Bo's").share, std::nullopt);
    EXPECT_EQ(item("added here to Bo's").label, core::default_label);
    EXPECT_THAT(closed_alerts, ElementsAre(number));
    EXPECT_TRUE(state().received_shares().empty());
    sign_in("anew", "ann@example.com", "both", "a new account's key");
    sync();
    // The new account knows neither item, so both go whole.
    EXPECT_EQ(sent_items(requests.back()),
              (std::map<std::string, std::string>{{"own", "whole"}, {"added here to Bo's", "whole"}}));
}

// Here the share holds nothing of Bo's, only the person's own item, so there is nothing to remove.
// The item must still be taken out of the share.
TEST_F(Refusal, KeepsAsTheirOwnWhatThePersonAddedToAShareOfADeletedAccountEvenWhenItIsAllOfIt)
{
    const auto shares = fmt::format(R"("Shares":[{}])", share(crypto::Key::random(), R"("Id":"s","Owner":"Bo")"));
    answer(shares);
    add("added here to Bo's", R"("Share":"s","Label":3)");

    sync(std::unexpected(Failure{"refused", 401, "The account was deleted."}));
    EXPECT_EQ(item("added here to Bo's").share, std::nullopt);
}

TEST_F(Refusal, LeavesTheItemsSharedWithTheLastAccountToOneOfItsAddressWithAnotherKey)
{
    // As when the account was deleted and made anew from another device, or the server lost it.
    add("own");
    const auto shares = fmt::format(R"("Shares":[{}])", share(crypto::Key::random(), R"("Id":"s","Owner":"Bo")"));
    answer(fmt::format(R"({},"Items":[{}])", shares, change("shared", now, "Bo's plan", R"("Share":"s")")));

    refuse(401);
    // The same address with another key is not the same account, so the shared item goes as it
    // would for a stranger.
    sign_in("anew", "ann@example.com", "both", "a new account's key");
    EXPECT_THAT(titles(), ElementsAre("own"));
}

/// A device that holds "own" and Bo's "plan" of a share received from Bo, and has just deleted both.
class UndoAfter : public ScriptedDevice {
protected:
    UndoAfter()
    {
        // `shares` is declared further down but is initialised before this body runs, so the
        // answer can use it.
        add("own");
        answer(fmt::format(R"({},"Items":[{}])", shares, change("plan", now, "Bo's plan", R"("Share":"s")")));
        for (const auto* id : {"own", "plan"}) {
            // "delete" takes the item's number and not its id. The items are deleted one by one,
            // so each has a notice of its own to undo.
            const auto number = store().lock_items().find_by_id(id)->number;
            must(rig.call("delete", fmt::format(R"({{"ids":[{}]}})", number)));
        }
        for (const auto& event : rig.take_events()) {
            if (event.name == "undoable")
                notices.push_back(must(json::parse(event.payload)));
        }
    }

    /// What each notice's undo answered: empty when it went through, else why not.
    std::vector<std::string> undo_all()
    {
        // The answers keep the order of the notices: "own" first, then "plan".
        std::vector<std::string> refusals;
        for (const auto& notice : notices) {
            const auto undone = rig.call("undo", json::Object{{"id", notice["id"]}});
            refusals.push_back(undone ? "" : undone.error().text);
        }
        return refusals;
    }

    const std::string shares =
        fmt::format(R"("Shares":[{}])", share(crypto::Key::random(), R"("Id":"s","Owner":"Bo")"));
    std::vector<json::Value> notices;
};

TEST_F(UndoAfter, TheShareEndedBringsBackNothingOfIt)
{
    ASSERT_EQ(notices.size(), 2U);
    // An empty list of shares ends Bo's. Undoing the deletion of "plan" would bring back an item
    // of a share that this device is no longer in, so that one is refused, while "own" returns.
    answer(R"("Shares":[])");
    EXPECT_THAT(undo_all(), ElementsAre("", "Nothing was undone: it has changed since."));
    EXPECT_THAT(titles(), ElementsAre("own"));
}

TEST_F(UndoAfter, AnotherAccountSignedInBringsBackNothingOfTheLastOne)
{
    // Has to hold first: with no notices there would be nothing to undo, and the check on the
    // answers below would pass over an empty list.
    ASSERT_EQ(notices.size(), 2U);
    refuse(401);
    sign_in("another", "cy@example.com", "device");
    EXPECT_THAT(undo_all(), testing::Each(IsEmpty())) << "an undo forgotten with the account answers nothing";
    EXPECT_THAT(titles(), IsEmpty()) << "neither Bo's item nor one of the account that the server signed out";
}

// An account may say that it has no labels or calendars by leaving them out or by sending empty
// lists. When its data replaces this device's, both mean that nothing of the former account's may
// remain.
TEST_F(ScriptedDevice, ReplacedWithAnAccountThatHasNoLabelsOrCalendarsKeepsNoneOfItsOwn)
{
    const auto none = R"(,"Labels":{"Updated":1,"Data":[]},"Calendars":{"Updated":1,"Data":[]})";
    for (const auto* documents : {"", none}) {
        SCOPED_TRACE(documents);
        change_settings([](auto& settings) { settings.labels = {{core::LabelId{1}, "Garden"}}; });
        {
            // The block lets go of the calendars before the refusal and the sign-in need them.
            auto calendars = store().lock_calendars();
            calendars.records().push_back({.id = core::CalendarId{1}, .name = "Ann's rota", .url = "https://a/1"});
            must(calendars.save());
        }
        refuse(401);
        sign_in("another", "cy@example.com", "device");
        sync(fmt::format(R"({{"Version":1{}}})", documents));
        EXPECT_THAT(store().settings().labels, IsEmpty());
        EXPECT_THAT(store().lock_calendars().records(), IsEmpty());
        // Nor does the next request take them to that account.
        sync();
        for (const auto* document : {"Labels", "Calendars"}) {
            // Either form will do: no list at all, or one without entries.
            const auto* sent = requests.back()[document]["Data"].as_array();
            EXPECT_TRUE(!sent || sent->empty()) << json::to_text(requests.back());
        }
    }
}

// For the same account with both sides kept, the undo still works after the refusal, also for the
// item from the share.
TEST_F(UndoAfter, TheSameAccountSignedInAgainBringsBackBoth)
{
    refuse(401);
    sign_in("again");
    EXPECT_THAT(undo_all(), testing::Each(IsEmpty()));
    EXPECT_THAT(titles(), ElementsAre("own", "Bo's plan"));
}

TEST_F(Refusal, With401KeepsWhatThePersonEditedInASharedItemForTheSameAccountTakingThisDevicesData)
{
    // Only the keys that the person edited pass to the others in the share.
    const auto shares = fmt::format(R"("Shares":[{}])", share(crypto::Key::random(), R"("Id":"s","Owner":"Bo")"));
    answer(fmt::format(R"({},"Items":[{}])", shares, change("shared", now, "Bo's plan", R"("Share":"s")")));
    retitle("shared", "Bo's plan, with mine");
    // Noted by hand, so that the state says which keys the person edited whatever the steps before
    // left there.
    must(store().change_sync_state([](store::State& state) { state.edited["shared"] = {"Title"}; }));

    refuse(401);
    sign_in("again", "ann@example.com", "account");
    answer(shares); // which opens the share's key, for the next request to seal the item with
    sync();
    const auto& sent = *requests.back()["Items"].as_array();
    ASSERT_EQ(sent.size(), 1U);
    // The item goes out because this device's data is to replace the account's, but only "Title"
    // is named as edited. Naming more would pass old values on to the others in the share as if
    // the person had written them.
    EXPECT_EQ(sent.front()["Edited"], json::Array{"Title"});
}

// A refusal straight after a sign-in that picked up old changes has two possible reasons: the
// sign-in is bad, or the server doesn't know the version that was sent. The device finds out which
// before it gives up its version.
TEST_F(Refusal, With401AtOnceAfterPickingUpSendsEverythingWholeOnlyToAServerThatIsBehind)
{
    add("a");
    add("b");
    sync();
    retitle("a", "changed");
    remove("b");
    refuse(401);
    sign_in("again");
    refuse(401);

    // Whether the sign-in holds is asked first, and nothing is sent whole before the answer says so.
    EXPECT_EQ(state().token, "again");
    EXPECT_NE(state().version, 0);
    EXPECT_THAT(state().fields, testing::Contains(testing::Key("a")));
    // The question goes as a request from version 0 without items. Once it is answered, the server
    // is known to be behind, and only then is everything sent whole.
    sync();
    EXPECT_EQ(requests.back()["Version"], 0);
    EXPECT_EQ(requests.back()["Items"], json::Array{});
    EXPECT_EQ(state().version, 0);
    tick();
    EXPECT_EQ(requests.back()["Version"], 0);
    // "a" goes whole and not as its title alone, since a server that is behind may lack the rest.
    // The deletion of "b" is still sent.
    EXPECT_EQ(sent_items(requests.back()), (std::map<std::string, std::string>{{"a", "whole"}, {"b", "deleted"}}));

    refuse(401);
    EXPECT_FALSE(state().is_signed_in()) << "a server that holds no version of this device's signs it out";
}

TEST_F(Refusal, With401AtOnceAfterPickingUpAndAgainWhenAskedIsASignOutThatKeepsWhatHasYetToGo)
{
    add("a");
    sync();
    retitle("a", "changed");
    refuse(401);
    sign_in("again");
    const auto version = state().version;
    // The first refusal makes the device ask whether the sign-in holds, and the second is the
    // reply to that. Two in a row mean that it doesn't, so this is a plain sign-out with the
    // version and the changed title kept.
    refuse(401);
    refuse(401);

    EXPECT_TRUE(state().awaits_sign_in);
    EXPECT_EQ(state().version, version);
    sign_in("once more");
    sync();
    EXPECT_EQ(requests.back()["Version"], version);
    EXPECT_EQ(sent_items(requests.back()), (std::map<std::string, std::string>{{"a", "Title "}}));
}

TEST_F(Refusal, With410RemovesTheDataUnlessItComesTooLate)
{
    add("precious");
    const auto copy = files::with_suffix(store().items_path(), ".bak");
    // The sign-in changes while the request is under way, so the 410 is about the old one and must
    // not empty a device that has since signed in again.
    meanwhile = [&] { sign_in("a newer token"); };
    refuse(410);
    EXPECT_EQ(state().token, "a newer token");
    EXPECT_THAT(titles(), ElementsAre("precious"));

    // The hook ran for the first request only, so this refusal is about the sign-in in use, and
    // the data goes, after a copy is made.
    refuse(410);
    EXPECT_FALSE(state().is_signed_in());
    EXPECT_THAT(titles(), IsEmpty());
    EXPECT_TRUE(must(files::read(copy)).contains("precious"));
}

TEST_F(Refusal, With410RemovesTheDataAtTheNextStartWhenTheRemovalFailed)
{
    add("precious");
    const auto copy = files::with_suffix(store().items_path(), ".bak");
    {
        // Without the copy nothing may be removed. The device is signed out all the same, and the
        // removal stays noted for the next start.
        const test::Unwritable fault(copy);
        refuse(410);
    }
    EXPECT_FALSE(state().is_signed_in());
    EXPECT_THAT(titles(), ElementsAre("precious"));
    EXPECT_THAT(must(rig.call("settings"))["syncStatus"].text(),
                StartsWith("Signed out from another device, but this device's reminders, events, labels and "
                           "calendars couldn't be removed."));

    restart();
    tick();
    EXPECT_THAT(titles(), IsEmpty());
    EXPECT_TRUE(must(files::read(copy)).contains("precious"));
    EXPECT_FALSE(state().removes_data);
    EXPECT_EQ(must(rig.call("settings"))["syncStatus"],
              "Signed out from another device: this device's reminders, events, labels and calendars are removed. Your "
              "account keeps them, but changes made here that hadn't synced may not have reached it.");

    // Made once: the copies of the data are not replaced by those of the emptied files.
    must(store().change_sync_state([](store::State& state) { state.removes_data = true; }));
    restart();
    tick();
    EXPECT_TRUE(must(files::read(copy)).contains("precious"));
    EXPECT_FALSE(state().removes_data);
}

// What the person made here while the removal waited is no data of the account's, though deleted and put back
// meanwhile; what came from the account goes, though edited or put back from Recently deleted meanwhile.
TEST_F(Refusal, LeavesAtTheNextStartOnlyTheItemsMadeHereWhileTheRemovalWaited)
{
    sign_in("token");
    add("precious");
    add("deleted");
    must(rig.call("delete", R"({"ids":[2]})"));
    {
        // Lasts just for the refusal. The data is therefore still here when the edits below are
        // made, but the removal can be finished at the restart.
        const test::Unwritable fault(files::with_suffix(store().items_path(), ".bak"));
        refuse(410);
    }
    ASSERT_TRUE(state().removes_data);
    // Both kinds of change are made to both kinds of item. "deleted" and "precious" date from
    // before the refusal and go, restored or edited. "mine" and "back" were made after it and
    // stay, and "gone" stays deleted.
    must(rig.call("restore", R"({"id":"deleted"})"));
    retitle("precious", "edited");
    add("mine");
    add("gone");
    remove("gone");
    add("back");
    remove("back");
    must(rig.call("restore", R"({"id":"back"})"));

    restart();
    tick();
    EXPECT_THAT(titles(), testing::UnorderedElementsAre("mine", "back"));
    EXPECT_FALSE(state().removes_data);
    // The list of what was made since is of use only while a removal waits, and left behind it
    // would mix with that of a later one.
    EXPECT_THAT(state().made_since_removal, IsEmpty());
}

TEST_F(Refusal, RemovesNothingAtStartFromADeviceThatIsSignedIn)
{
    // As a sync.json edited by hand or put together from two may say: the data here is that sign-in's, and emptied
    // it would go to its account as if deleted.
    add("precious");
    must(store().change_sync_state([](store::State& state) { state.removes_data = true; }));
    restart();
    tick();
    EXPECT_THAT(titles(), ElementsAre("precious"));
    // The flag has to be dropped as well as ignored, or it would take effect at a start after some
    // later sign-out.
    EXPECT_FALSE(state().removes_data);
    EXPECT_TRUE(state().is_signed_in());
}

TEST_F(Refusal, ClosesTheAlertsOfTheDataThatGoesWithASignOut)
{
    for (const auto* road : {"410", "sign_out"}) {
        SCOPED_TRACE(road);
        // Needed in each pass, as the one before ended signed out.
        sign_in("token");
        sync();
        // Due an hour before the test's noon and made on this device, so it rings at the first
        // tick that may ring.
        auto due = test::item("2026-03-02T11:00");
        due.id = due.title = "due";
        const auto number = rig.add(std::move(due));
        rig.engine().alerts().tick(); // which waits for the next sync's answer first
        sync();
        rig.engine().alerts().tick();
        rig.settle();
        const auto window = windows::alert_label(number);
        ASSERT_NE(rig.desktop().windows.find(window), nullptr);

        // Compared as text: two string literals compared directly would be compared by address.
        if (road == std::string_view("410"))
            refuse(410);
        else
            must(rig.call("sign_out"));
        rig.settle();
        EXPECT_THAT(titles(), IsEmpty());
        // The sync thread closes through the engine, which this device stands in for.
        EXPECT_TRUE(rig.desktop().windows.find(window) == nullptr ||
                    std::ranges::find(closed_alerts, number) != closed_alerts.end());
    }
}

// A 423 locks the sync until something is done about it. The ask that the refused request carried
// would normally be put back, but a newer one was made while it was under way, and putting back
// `Account` would overwrite the person's later choice of `Device`.
TEST_F(Refusal, With423LocksAndKeepsTheAskUnlessANewerOneWaits)
{
    controls().ask(How::Account);
    meanwhile = [&] { controls().ask(How::Device); };
    refuse(423);
    EXPECT_TRUE(state().is_locked());
    EXPECT_THAT(rig.take_event_names(), ElementsAre("sync", "locked"));

    sync();
    // Still the one request from before: a locked device sends nothing, and the ask is left
    // untouched.
    EXPECT_EQ(requests.size(), 1);
    EXPECT_EQ(controls().take_ask(), How::Device);
}

} // namespace
} // namespace tavix::sync
