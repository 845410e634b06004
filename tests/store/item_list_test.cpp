/*
 * Tests how a store loads the reminder list from disk, stamps and saves changes, takes in a merged
 * list from sync and keeps deleted items for a time. Tests put raw bytes into the fixture's folder
 * or change items under lock_items(), then compare files, announced counts and sync state. Changes
 * live in memory until commit() writes them, and a restart shows what reached the disk. The clock
 * stands still until a test moves it, so stamps can be compared exactly. A fault lasts as long as
 * its object, which is why retries follow the scope that holds it.
 */
#include "store_fixture.h"
#include "support/conventions.h"

#include <future>
#include <optional>

namespace tavix::store {
namespace {

using namespace std::chrono_literals;

using Load = StoreFixture;
using Commit = StoreFixture;
using Install = StoreFixture;
using RecentlyDeleted = StoreFixture;
using Looks = StoreFixture;

// What a row lacks is filled in at load: the first gets next_only from the settings and its stamp
// from the clock. Of the two rows with the id "twin", the earlier keeps the id and its stamp of 5,
// and the later gets another id.
TEST_F(Load, CompletesItemsOnceAndWritesThemBack)
{
    // Has to be in place before the restart, as loading takes the value for next_only from it.
    put("settings.json", R"({"RemindersNextOnly":true})");
    put("reminders.json", "\xEF\xBB\xBF\xEF\xBB\xBF"
                          R"([{"Title":"a","Due":"2026-03-01","Repeat":"Daily"},
                              {"Title":"b","Due":"2026-03-01","Id":"twin","Updated":5},
                              {"Title":"c","Due":"2026-03-01","Id":"twin","Updated":5}])");
    restart();
    const std::array loaded{item(ItemNumber{1}), item(ItemNumber{2}), item(ItemNumber{3})};
    EXPECT_EQ(loaded[0].next_only, true);
    EXPECT_EQ(loaded[0].updated, start_ms);
    EXPECT_EQ(loaded[1].id, "twin");
    EXPECT_EQ(loaded[1].updated, 5);
    EXPECT_NE(loaded[2].id, "twin");

    // An hour on, values filled in afresh would differ: the first row would be stamped start_ms +
    // 3,600,000 and the third would get yet another id. Equal items show that the first load wrote
    // them to the file.
    clock.advance(1h);
    restart();
    EXPECT_EQ(item(ItemNumber{1}), loaded[0]);
    EXPECT_EQ(item(ItemNumber{3}), loaded[2]);
}

TEST_F(Load, SetsAnyDamagedFileAsideAndStartsEmpty)
{
    const std::vector<std::string> damaged{std::string(),
                                           std::string("\xFF\xFE["),
                                           std::string("{}"),
                                           std::string(100'000, '['),
                                           std::string(R"([{"Due":"2026-03-01"}{"Due":"2026-03-02"}])"),
                                           std::string(R"([{"Title":"no due"},{"Due":"someday"}])")};
    for (const auto& bytes : damaged) {
        put("reminders.json", bytes);
        restart();
        // The second restart must find the damaged file already dealt with. If it were set aside
        // again, the numbered copies checked below would be off.
        restart();
        EXPECT_THAT(titles(), IsEmpty());
        EXPECT_EQ(bytes_of("reminders.json.bad"), bytes);
        add("saves again");
    }
    // What was set aside earlier is kept too, each once.
    for (std::size_t number = 1; number < damaged.size(); ++number)
        EXPECT_EQ(bytes_of(fmt::format("reminders.json.bad.{}", number)), damaged[number - 1]);
    // The newest copy is plain .bad and the earlier ones are numbered from the oldest. With six
    // files, .bad.1 to .bad.5 hold the first five, so a .bad.6 would mean that one was copied
    // twice.
    EXPECT_FALSE(exists(fmt::format("reminders.json.bad.{}", damaged.size())));
}

TEST_F(Load, ReadsALongFileRowForRowAndLeavesOutOnlyABadRow)
{
    // Long enough for the rows to be shared among threads, each of which looks zones up.
    const std::array members{
        R"("Zone":"Europe/Paris","Alert":[10,"1d 09:00"])",
        R"("Kind":"Event","End":"2026-03-03T10:00:00","Location":"hall","Zone":"America/New_York")",
        R"("Repeat":"Weekly","Days":["Monday","Friday"],"Skip":["2026-03-09"],"NextOnly":false,"Zone":"Asia/Tokyo")",
        R"("Status":"Done","Description":"d")",
    };
    // Builds the same 3,000 rows at each call, with an unreadable due date in row `bad`. An empty
    // optional equals no index, so rows(std::nullopt) has no such row. Row 1,500 takes members[0],
    // as 1,500 % 4 is 0.
    const auto rows = [&](std::optional<std::size_t> bad) {
        std::string text = "[";
        for (std::size_t index = 0; index < 3'000; ++index) {
            text += fmt::format(R"({}{{"Title":"t{}","Due":"{}","Id":"i{}","Updated":1,{}}})", index == 0 ? "" : ",\n",
                                index, index == bad ? "someday" : "2026-03-02T15:00:00", index,
                                members[index % members.size()]);
        }
        return text + "]";
    };

    put("reminders.json", rows(std::nullopt));
    restart();
    // A plain parse of the same text gives the order to expect. The rows bring their own Id and
    // Updated, so loading has neither to make up and the two lists can be equal.
    const auto in_order = must(json::from_text<std::vector<core::Item>>(rows(std::nullopt)));
    std::vector<core::Item> loaded;
    for (const auto& entry : store->lock_items())
        loaded.push_back(entry.item);
    EXPECT_EQ(loaded, in_order);
    EXPECT_FALSE(exists("reminders.json.bad"));

    // A row that can't be read hides none of the others; the file as it was is kept aside, and told of as read in
    // part, once: what was read replaces it.
    put("reminders.json", rows(1'500));
    restart();
    auto others = in_order;
    others.erase(others.begin() + 1'500);
    const auto expect_others = [&] {
        std::vector<core::Item> read;
        for (const auto& entry : store->lock_items())
            read.push_back(entry.item);
        EXPECT_EQ(read, others);
    };
    expect_others();
    EXPECT_EQ(bytes_of("reminders.json.bad"), rows(1'500));
    // A file read in part is told of through a list of its own, yet files_set_aside() counts its
    // copy.
    EXPECT_THAT(store->take_files_set_aside(), IsEmpty());
    EXPECT_THAT(store->take_files_read_in_part(), ElementsAre(store->items_path()));
    EXPECT_EQ(store->files_set_aside(), 1);
    restart();
    expect_others();
    EXPECT_THAT(store->take_files_read_in_part(), IsEmpty());
    EXPECT_FALSE(exists("reminders.json.bad.1"));
}

TEST_F(Load, KeepsWhatSyncHasYetToSendOfTheRowsThatRead)
{
    sign_in();
    // Any version but 0 will do here: the 0 at the end then shows that reading the file in part
    // has reset it.
    must(store->change_sync_state([](State& state) { state.version = 9; }));
    const auto kept = add("made offline");
    add("edited by hand");
    const auto id = *item(kept).id;
    auto bytes = bytes_of("reminders.json");
    // rfind() hits the second item, as items are saved in the order of the list. The date and time
    // are 19 characters long, so the rest of the row stays valid.
    bytes.replace(bytes.rfind("2026-03-02T15:00:00"), 19, "next Friday");
    put("reminders.json", bytes);

    restart();
    EXPECT_THAT(titles(), ElementsAre("made offline"));
    // Had it been forgotten, the whole pull that brings the other row back would take this one for deleted elsewhere.
    EXPECT_THAT(store->sync_state()->dirty, testing::Contains(id));
    EXPECT_EQ(store->sync_state()->version, 0);
}

// A file is the only copy when it can't be read, or when it is damaged and can't be copied to
// .bad. Either way loading gives an empty list, which neither a commit nor an install may write
// over the file.
TEST_F(Load, RefusesEverySaveOverAFileThatIsTheOnlyCopy)
{
    const auto expect_refusal = [&] {
        restart();
        // Cleared after the restart, so that a count found in it could come only from the refused
        // commit or install.
        announced.clear();
        EXPECT_THAT(titles(), IsEmpty());
        auto items = store->lock_items();
        items.add(test::item("2026-03-02"));
        EXPECT_THAT(error_of(items.commit()), StartsWith("Tavix couldn't read your reminders ("));
        EXPECT_FALSE(items.install({}));
        EXPECT_THAT(announced, IsEmpty());
    };

    add("precious");
    {
        const test::Unreadable fault(store->items_path());
        expect_refusal();
    }
    restart();
    EXPECT_THAT(titles(), ElementsAre("precious"));

    const test::Unwritable fault(folder / "reminders.json.bad");
    // The second text has a good row, yet the list comes up empty as well: without a copy aside,
    // saving that row alone would lose the other.
    for (const auto* damaged : {"damaged", R"([{"Title":"a","Due":"2026-03-02T15:00:00"},{"Due":"x"}])"}) {
        put("reminders.json", damaged);
        expect_refusal();
        EXPECT_EQ(bytes_of("reminders.json"), damaged);
    }
}

TEST_F(Load, WritesNothingIntoADataFolderWhoseLinkLeadsNowhere)
{
    // The data folder links to a drive that isn't there yet, as at a start before it is mounted.
    const auto drive = folder / "drive";
    const auto data = folder / "data";
    std::filesystem::create_directory(drive);
    must(files::write(drive / "reminders.json", R"([{"Title":"precious","Due":"2026-03-02T15:00:00"}])"));
    // The link is made while its target exists, and only then is the drive moved away, which
    // leaves the link dangling.
    std::filesystem::create_directory_symlink(drive, data);
    std::filesystem::rename(drive, folder / "away");

    // An optional, so that emplace() can destroy one store and start another on the same folder,
    // as a restart of the program would.
    std::optional<Store> linked;
    linked.emplace(data, clock, *secrets);
    linked->load_items({});
    EXPECT_FALSE(linked->change_settings([](Settings& settings) { settings.theme = "Dark"; }));
    // Nor once the drive is there: what was read as none is not the list.
    std::filesystem::rename(folder / "away", drive);
    {
        // This lock needs a scope of its own: it has to be gone before emplace() below destroys
        // the store it belongs to.
        auto items = linked->lock_items();
        items.add(test::item("2026-03-02"));
        EXPECT_THAT(error_of(items.commit()), StartsWith("Tavix couldn't read your reminders ("));
    }

    linked.emplace(data, clock, *secrets);
    linked->load_items({});
    EXPECT_THAT(linked->lock_items().entries(),
                ElementsAre(testing::Field(&ItemEntry::item, testing::Field(&core::Item::title, "precious"))));
}

TEST_F(Load, CopiesTheOlderFileOnceAndTriesAgainAfterAFailure)
{
    put("older.json", R"([{"Title":"old","Due":"2026-03-01"}])");
    {
        // The fault sits where the copy would go, so the older file can't be brought over. The
        // list then carries a refusal until a later start succeeds.
        const test::Unwritable fault(store->items_path());
        const test::Conventions german(Language::German);
        restart(folder / "older.json");
        // The system's reason in the person's words, as everywhere else.
        EXPECT_THAT(store->lock_items().refusal(),
                    testing::Optional(testing::HasSubstr(": Das ist ein Ordner, keine Datei) ")));
    }
    restart(folder / "older.json");
    EXPECT_THAT(titles(), ElementsAre("old"));

    // The emptied list still has its file, and that must keep the older one from being copied
    // again, or "old" would come back after its removal.
    remove(ItemNumber{1});
    restart(folder / "older.json");
    EXPECT_THAT(titles(), IsEmpty());
}

TEST_F(Commit, WritesTheStoredFormByteForByte)
{
    // Nothing has changed, yet the commit writes a file: a byte order mark and an empty list.
    must(store->lock_items().commit());
    EXPECT_EQ(bytes_of("reminders.json"), "\xEF\xBB\xBF[]");

    // The emoji lies beyond U+FFFF and is written as two escapes: 0x1F600 - 0x10000 = 0xF600,
    // whose upper ten bits give D83D and lower ten DE00. The é stays as it is.
    add("\U0001F600 é", R"("Id":"a")");
    EXPECT_EQ(
        bytes_of("reminders.json"),
        "\xEF\xBB\xBF[\r\n  {\r\n    \"Title\": \"\\uD83D\\uDE00 é\",\r\n    \"Due\": \"2026-03-02T15:00:00\",\r\n"
        "    \"Status\": \"Pending\",\r\n    \"Repeat\": \"None\",\r\n    \"SnoozeUntil\": null,\r\n"
        "    \"Id\": \"a\",\r\n    \"Updated\": 1772452800000\r\n  }\r\n]");

    // Texts are kept from one commit to the next; the file must still be what a fresh write would give.
    const auto second = add("second", R"("Alert":[5,10])");
    change(second, [](ItemList&, ItemEntry& entry) { entry.item.title = "renamed"; });
    // A change to the stamp alone has to replace the kept text too.
    change(second, [](ItemList&, ItemEntry& entry) { entry.item.updated = 7; });
    EXPECT_EQ(bytes_of("reminders.json"),
              json::to_text(std::vector{item(ItemNumber{1}), item(second)}, json::Style::File));
}

// A new stamp is the clock's reading, or one above the old stamp when the clock isn't past it.
// With the clock set to 5 s before the start, an item stamped start_ms + 1000 gets start_ms +
// 1001.
TEST_F(Commit, StampsOnlyWhatChangedAndAlwaysLater)
{
    const auto first = add("first");
    const auto second = add("second");
    clock.advance(1s);
    change(first, [](ItemList&, ItemEntry& entry) { entry.item.title = "changed"; });
    EXPECT_EQ(item(first).updated, start_ms + 1000);
    EXPECT_EQ(item(second).updated, start_ms);

    clock.set(from_unix_ms(start_ms - 5000));
    change(first, [](ItemList&, ItemEntry& entry) { entry.item.title = "with the clock set back"; });
    EXPECT_EQ(item(first).updated, start_ms + 1001);

    clock.advance(1h);
    change(second, [](ItemList& items, ItemEntry& entry) {
        entry.item.status = core::Status::Due;
        items.mark_alerted(entry);
    });
    // A change passed to mark_alerted() raises the stamp by just 1, although the clock reads
    // start_ms + 3,595,000 by now.
    EXPECT_EQ(item(second).updated, start_ms + 1);
}

TEST_F(Commit, StampsOnTheServersClockWhileThisOneIsKnownToStandApartFromIt)
{
    struct Case {
        const char* road;
        /// How far the server's clock is from this one when it answers; none when it hasn't.
        std::optional<std::chrono::milliseconds> server;
        /// What happens between the answer and the change.
        std::function<void()> then;
        std::chrono::milliseconds stamped; // from this clock's reading
    };
    // Time that passes through advance() leaves the noted difference in force, while a jump
    // through set() ends it, as the last two cases show.
    const auto runs_on = [&] { clock.advance(10min); };
    // In the second case the server answers with a time 3 hours back, and an item added 10 minutes
    // later is stamped at this clock's reading less 3 hours. A difference of 1.5 s counts as none.
    const std::vector<Case> cases{
        {"no server has answered", {}, runs_on, 0ms},
        {"this clock is 3 hours ahead", -3h, runs_on, -3h},
        {"this clock is a day behind", 24h, runs_on, 24h},
        {"within what a header tells", 1500ms, runs_on, 0ms},
        {"set right since", -3h, [&] { clock.set(clock.now() - 3h); }, 0ms},
        {"slept since", -3h, [&] { clock.set(clock.now() + 8h); }, 0ms},
    };
    for (const auto& [road, server, then, stamped] : cases) {
        // Fresh state and a restarted store, so that an answer noted in one case can't reach the
        // next.
        must(store->change_sync_state([](State& state) { state = {}; }));
        restart();
        if (server)
            store->note_server_time(clock.now() + *server);
        then();
        const auto number = add(road);
        // The clock runs on from case to case, so the expected stamp is worked out from its
        // present reading, not from start_ms.
        EXPECT_EQ(item(number).updated, to_unix_ms(clock.now() + stamped)) << road;
    }

    // Never below a stamp that the item already has, which a clock ahead may have given it.
    const auto number = add("stamped ahead");
    store->note_server_time(clock.now() - 3h);
    change(number, [](ItemList&, ItemEntry& entry) { entry.item.title = "changed after the answer"; });
    // The server's time lies 3 hours below the stamp that adding gave, so the item gets that stamp
    // plus 1.
    EXPECT_EQ(item(number).updated, to_unix_ms(clock.now()) + 1);
}

TEST_F(Commit, GivesTheLaterOfTwoEntriesWithOneIdItsOwn)
{
    const auto original = add("original");
    const auto id = *item(original).id;
    const auto twin = add("twin", fmt::format(R"("Id":"{}")", id));
    EXPECT_EQ(item(original).id, id);
    EXPECT_NE(item(twin).id, id);
    // The clock hasn't moved, so a fresh stamp would show as start_ms + 1. The clash leaves the
    // earlier entry untouched.
    EXPECT_EQ(item(original).updated, start_ms);
}

TEST_F(Commit, LeavesCalendarEventsAloneAndCountsOpenReminders)
{
    // Added without a commit; the lock ends with the statement, and the next add() commits a list
    // that includes it.
    const auto subscribed =
        store->lock_items().add(test::item("2026-03-02", R"("Kind":"Event")"), core::CalendarId{1}).number;
    add("done", R"("Status":"Done")");
    add("snoozed", R"("Status":"Snoozed")");
    add("event", R"("Kind":"Event")");
    // One count for each of the three commits: the done reminder isn't open, the snoozed one is,
    // and the event adds nothing.
    EXPECT_THAT(announced, ElementsAre(0, 1, 1));
    EXPECT_EQ(item(subscribed).id, std::nullopt);

    restart();
    EXPECT_THAT(titles(), ElementsAre("done", "snoozed", "event"));
}

TEST_F(Commit, KeepsTheOldFileAndTheNewChangeWhenTheWriteFails)
{
    sign_in();
    add("saved");
    const auto before = bytes_of("reminders.json");
    {
        const test::Unwritable fault(store->items_path());
        auto items = store->lock_items();
        items.add(test::item("2026-03-02", R"("Title":"unsaved")"));
        EXPECT_THAT(error_of(items.commit()),
                    StartsWith("Your reminders couldn't be saved (" + store->items_path().string()));
        // A person reads it in their language.
        const test::Conventions restored(labels::current_language());
        must(store->change_settings([](Settings& settings) { settings.language = "de"; }));
        EXPECT_THAT(error_of(items.commit()), StartsWith("Deine Erinnerungen konnten nicht gespeichert werden ("));
    }
    EXPECT_EQ(bytes_of("reminders.json"), before);
    // 1 for "saved", then 2 for each of the two failed commits: the count follows the list in
    // memory, whether or not it reached the disk.
    EXPECT_THAT(announced, ElementsAre(1, 2, 2));
    EXPECT_EQ(store->sync_state()->dirty.size(), 2);

    must(store->lock_items().commit());
    restart();
    EXPECT_THAT(titles(), ElementsAre("saved", "unsaved"));
}

TEST_F(Commit, SavesWhatSyncHasYetToSendBeforeTheItemsItTellsOf)
{
    sign_in();
    const auto gone = add("gone", R"("Id":"g")");
    {
        auto items = store->lock_items();
        {
            // With both files blocked, the commit can save neither the note of the deletion nor
            // the shorter list. It has to remember that both are due, since the next commit brings
            // no change of its own to prompt them.
            const test::Unwritable state(store->state_path());
            const test::Unwritable list(store->items_path());
            items.remove(gone);
            EXPECT_FALSE(items.commit());
        }
        // Saved at last, though nothing changed since. Then the program is killed.
        must(items.commit());
    }
    restart();
    EXPECT_THAT(titles(), IsEmpty());
    // Had the list been saved without this record, nothing on this device would tell the server
    // that "g" was deleted.
    ASSERT_THAT(store->sync_state()->deleted, testing::SizeIs(1));
    EXPECT_EQ(store->sync_state()->deleted[0].first, "g");
}

TEST_F(Commit, GivesTheAdviceThatFitsWhyTheWriteFailed)
{
    add("saved");
    // One lock spans both failures: the unsaved item stays in the list, so each commit tries it
    // again until the last one meets no fault.
    auto items = store->lock_items();
    items.add(test::item("2026-03-02", R"("Title":"unsaved")"));
    {
        const test::FullDisk full(64);
        EXPECT_THAT(error_of(items.commit()),
                    EndsWith("the file is too large for the disk). Check that the disk isn't full, then try again."));
    }
    {
        // The path in the message ends in .tmp because a save goes to a file beside the list
        // first.
        const test::Unwritable fault(store->items_path());
        EXPECT_THAT(
            error_of(items.commit()),
            EndsWith("reminders.json.tmp: it is a folder, not a file). Check that Tavix may write to its data folder, "
                     "then try again."));
    }
    must(items.commit());
}

TEST_F(Commit, KeepsADeletedItemInTheFileUntilRecentlyDeletedHasIt)
{
    const auto gone = add("gone", R"("Id":"g")");
    add("kept");
    const auto before = bytes_of("reminders.json");
    {
        const test::Unwritable fault(store->deleted_path());
        auto items = store->lock_items();
        items.remove(gone);
        // The error names the file of deleted items: it is written before reminders.json, and its
        // failure stops the commit there.
        EXPECT_THAT(error_of(items.commit()),
                    StartsWith("Your reminders couldn't be saved (" + store->deleted_path().string()));
        // A sync that brings news writes nothing over it either.
        EXPECT_FALSE(items.install({}));
    }
    // Killed now, the program would find the item where it was.
    EXPECT_EQ(bytes_of("reminders.json"), before);

    must(store->lock_items().commit());
    restart();
    EXPECT_THAT(titles(), ElementsAre("kept"));
    const auto entries = store->lock_items().deleted().load();
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_EQ(entries[0].id(), "g");
}

TEST_F(Install, KeepsNumbersAndIsNoChangeOfThisDevice)
{
    const auto dropped = add("dropped");
    const auto kept = add("kept");
    store->lock_items().add(test::item("2026-03-02", R"("Title":"subscribed")"), core::CalendarId{1});
    sign_in();
    auto renamed = item(kept);
    renamed.title = "renamed";
    const std::vector merged{test::item("2026-03-03", R"("Title":"new","Id":"n","Updated":3)"), renamed};
    {
        const test::Unwritable fault(store->items_path());
        EXPECT_FALSE(store->lock_items().install(merged));
        // A failed install leaves the list in memory as it was too, not just the file.
        EXPECT_EQ(item(dropped).title, "dropped");
    }

    must(store->lock_items().install(merged));
    // This commit must find nothing to stamp or note: the renamed item is as sync delivered it,
    // and "dropped" doesn't count as deleted on this device.
    must(store->lock_items().commit());
    // The merged list sets the order of the own items. The subscribed one isn't in it and stays,
    // after them.
    EXPECT_THAT(titles(), ElementsAre("new", "renamed", "subscribed"));
    EXPECT_EQ(item(kept), renamed);
    EXPECT_THAT(store->sync_state()->dirty, IsEmpty());
    EXPECT_THAT(store->sync_state()->deleted, IsEmpty());
}

TEST_F(RecentlyDeleted, KeepsOwnItemsOnceEachForThirtyDays)
{
    remove(add("shared", R"("Share":"s")"));
    // An item with a Share isn't kept, so the file isn't even created.
    EXPECT_FALSE(exists("deleted.json"));

    remove(add("first time", R"("Id":"a")"));
    clock.advance(1h);
    remove(add("second time", R"("Id":"a")"));
    // The thirty days run from the second deletion, which replaced the entry of the first. The
    // entry is there 1 ms before they are over and gone once they are.
    clock.advance(std::chrono::days{30} - 1ms);
    const auto gone = store->lock_items().deleted().load();
    ASSERT_EQ(gone.size(), 1);
    // At is the start plus one hour: 1772452800000 + 3600000. Updated is one higher, as the item
    // was added at that same moment and its deletion raised the stamp.
    EXPECT_EQ(
        json::to_text(gone[0]),
        R"({"At":1772456400000,"Item":{"Due":"2026-03-02T15:00:00","Id":"a",)"
        R"("Repeat":"None","SnoozeUntil":null,"Status":"Pending","Title":"second time","Updated":1772456400001}})");

    clock.advance(1ms);
    EXPECT_THAT(store->lock_items().deleted().load(), IsEmpty());
}

TEST_F(RecentlyDeleted, TakesWhatLeftTogetherInTheOrderOfTheListAsLoadedOrCommitted)
{
    const auto kept = [&] {
        std::string titles;
        for (const auto& gone : store->lock_items().deleted().load())
            titles += gone.item["Title"].text();
        return titles;
    };
    // The titles are single letters, so `stays` serves as a set of them.
    const auto remove_all_but = [&](std::string_view stays) {
        auto items = store->lock_items();
        std::erase_if(items.entries(), [&](const ItemEntry& entry) { return !stays.contains(entry.item.title); });
        must(items.commit());
    };
    // Rows loaded as they are, and rows that loading gives ids to.
    for (const bool with_ids : {true, false}) {
        std::string rows;
        for (const std::string title : {"a", "b", "c", "d", "e", "f", "g", "h"}) {
            rows += std::string(rows.empty() ? "" : ",") + R"({"Title":")" + title + R"(","Due":"2026-03-01")" +
                    (with_ids ? R"(,"Id":")" + title + '"' : "") + "}";
        }
        put("reminders.json", "[" + rows + "]");
        // Emptied for each round, or the second would also list what the first removed.
        put("deleted.json", "[]");
        restart();
        // Straight after loading, and once the list has been committed.
        remove_all_but("bdfgh");
        must(store->lock_items().commit());
        // The first removal stored a, c and e as "eca"; this one adds d, f, g and h as "hgfd".
        remove_all_but("b");
        // Recently deleted shows the later first among those of one moment: each goes in last first.
        EXPECT_EQ(kept(), "ecahgfd") << with_ids;
    }
}

TEST_F(RecentlyDeleted, IsNotWrittenOverWhileItCannotBeRead)
{
    remove(add("a", R"("Id":"a")"));
    remove(add("b", R"("Id":"b")"));
    const auto c = add("c", R"("Id":"c")");
    {
        const test::Unreadable fault(store->deleted_path());
        // Its deletion waits, as it would be kept nowhere.
        auto items = store->lock_items();
        // The item leaves the list in memory although the commit fails, and its entry waits for a
        // commit that can read the file.
        items.remove(c);
        EXPECT_FALSE(items.commit());
        EXPECT_FALSE(items.deleted().forget({"a"}));
    }
    // Works on the file as it now reads, with a and b in it. The commit after it adds c, which
    // leaves b and c.
    must(store->lock_items().deleted().forget({"a"}));
    must(store->lock_items().commit());
    std::vector<std::string> ids;
    for (const auto& gone : store->lock_items().deleted().load())
        ids.emplace_back(*gone.id());
    EXPECT_THAT(ids, ElementsAre("b", "c"));
    EXPECT_THAT(titles(), IsEmpty());
}

} // namespace
TEST_F(RecentlyDeleted, FollowsTheFileWhateverChangedIt)
{
    const auto ids = [&] {
        std::vector<std::string> ids;
        for (const auto* gone : store->lock_items().deleted().entries())
            ids.emplace_back(*gone->id());
        return ids;
    };
    remove(add("a", R"("Id":"a")"));
    remove(add("b", R"("Id":"b")"));
    ASSERT_THAT(ids(), ElementsAre("a", "b"));

    auto text = bytes_of("deleted.json");
    // The search starts at the first "Id" key, so that the id is replaced and not a title that is
    // also "a".
    text.replace(text.find(R"("a")", text.find(R"("Id")")), 3, R"("c")");
    put("deleted.json", text);
    EXPECT_THAT(ids(), ElementsAre("c", "b"));

    // One that no longer reads was damaged, not changed: what it held before is put back.
    put("deleted.json", text.substr(0, text.size() / 2));
    EXPECT_THAT(ids(), ElementsAre("c", "b"));
    EXPECT_EQ(bytes_of("deleted.json.bad"), text.substr(0, text.size() / 2));
    EXPECT_EQ(bytes_of("deleted.json"), text);
    // A file put back has a list of its own: nothing was lost, so it isn't told of as set aside,
    // though the damaged bytes are in .bad.
    EXPECT_THAT(store->take_files_put_back(), ElementsAre(store->deleted_path()));
    EXPECT_THAT(store->take_files_set_aside(), IsEmpty());

    // A file that is gone counts as emptied, not as damaged: its entries aren't put back, and the
    // next deletion starts a file with "d" alone.
    std::filesystem::remove(store->deleted_path());
    EXPECT_THAT(ids(), IsEmpty());
    remove(add("d", R"("Id":"d")"));
    EXPECT_THAT(ids(), ElementsAre("d"));
    must(store->lock_items().deleted().forget({"d"}));
    EXPECT_THAT(ids(), IsEmpty());
}

TEST_F(Looks, ShareTheListWithOtherLooksAndKeepOutEveryChange)
{
    remove(add("a", R"("Id":"a")"));
    const auto number = add("b", R"("Id":"b")");
    // An optional, so that the look can be ended in the middle of the test.
    std::optional<SharedItems> look(store->share_items());
    ASSERT_NE(look->find(number), nullptr);
    ASSERT_THAT(look->deleted().entries(), testing::SizeIs(1));

    // Another look goes ahead beside it.
    auto other = std::async(std::launch::async, [&] { return store->share_items().entries().size(); });
    ASSERT_EQ(other.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(other.get(), 1U);

    // Needs a thread of its own, as lock_items() waits for the look that this one holds. Asking
    // for the result before look.reset() would wait forever.
    auto change = std::async(std::launch::async, [&] {
        auto items = store->lock_items();
        items.remove(number);
        return items.commit();
    });
    // The change has to be still waiting after 100 ms; once the look ends, it gets 10 s to finish.
    EXPECT_EQ(change.wait_for(100ms), std::future_status::timeout);
    look.reset();
    ASSERT_EQ(change.wait_for(10s), std::future_status::ready);
    must(change.get());
    EXPECT_THAT(store->share_items().deleted().entries(), testing::SizeIs(2));
}

} // namespace tavix::store
