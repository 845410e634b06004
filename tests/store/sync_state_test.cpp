/*
 * Checks what the store remembers for syncing, and how its secrets and the calendar list outlast
 * faults. Changes to items leave records in the state by item id: dirty names the items to send,
 * fields the changed keys, edited those the user changed, and deleted the stamps of deletions. The
 * state is kept in sync.json with its secrets sealed, so many tests restart the store with a
 * locked or different keyring to see what remains.
 */
#include "base/utf8.h"
#include "store/protected_text.h"
#include "store_fixture.h"

namespace tavix::store {
namespace {

using SyncState = StoreFixture;
using Calendars = StoreFixture;
using ProtectedText = StoreFixture;

/// One item, "a", which the server has already.
class ChangeRecords : public StoreFixture {
protected:
    // The member number is initialized before this body runs, so the item is added first and
    // signing in comes after. The tests thus start with no change on record.
    ChangeRecords() { sign_in(); }

    void edit(const std::function<void(core::Item&)>& how)
    {
        change(number, [&](ItemList& items, ItemEntry& entry) {
            how(entry.item);
            items.mark_edited(entry);
        });
    }

    State state() { return *store->sync_state(); }

    ItemNumber number = add("title", R"("Id":"a")");
};

TEST_F(ChangeRecords, NameTheChangedKeysAndThoseTheUserEdited)
{
    EXPECT_THAT(state().dirty, IsEmpty());
    EXPECT_FALSE(store->local_changes().take());

    // This goes without mark_edited, so the key is recorded as changed but not as the user's edit.
    change(number, [](ItemList&, ItemEntry& entry) { entry.item.fired = entry.item.due; });
    EXPECT_EQ(state().fields, (KeysById{{"a", {"Fired"}}}));
    EXPECT_THAT(state().edited, IsEmpty());
    EXPECT_TRUE(store->local_changes().take());

    edit([](core::Item& item) {
        item.title = "new";
        item.status = core::Status::Done;
    });
    EXPECT_EQ(state().fields, (KeysById{{"a", {"Fired", "Status", "Title"}}}));
    EXPECT_EQ(state().edited, (KeysById{{"a", {"Title"}}}));

    // Setting the item to Done above counted as a change but not as an edit. Setting it back to
    // Pending counts as both.
    edit([](core::Item& item) {
        item.due += 60;
        item.status = core::Status::Pending;
    });
    EXPECT_EQ(state().edited, (KeysById{{"a", {"Title", "Due", "Status"}}}));
    EXPECT_THAT(state().dirty, ElementsAre("a"));
}

TEST_F(ChangeRecords, SendAnOwnItemMovedToAnotherLabelAsItsKeysAndOneOfAnotherShareWhole)
{
    edit([](core::Item& item) { item.title = "one"; });
    edit([](core::Item& item) { item.label = core::LabelId{3}; });
    EXPECT_EQ(state().fields, (KeysById{{"a", {"Title", "Label"}}})) << "neither label is shared";

    // The server takes its texts, sealed anew for the label, without a stamp of their own.
    must(store->change_sync_state([](State& state) { state.shares = {{.id = "s", .label = core::LabelId{4}}}; }));
    edit([](core::Item& item) { item.label = core::LabelId{4}; });
    EXPECT_EQ(state().fields, (KeysById{{"a", {"Title", "Label"}}})) << "into a shared label";

    edit([](core::Item& item) { item.share = "t"; });
    // An id in dirty without an entry in fields stands for the whole item, so a later edit of one
    // key must not narrow it down to that key.
    edit([](core::Item& item) { item.title = "two"; });
    EXPECT_THAT(state().fields, IsEmpty());
    EXPECT_THAT(state().dirty, ElementsAre("a"));
}

TEST_F(ChangeRecords, FollowADeletionAndARestoreWithGrowingStamps)
{
    edit([](core::Item& item) { item.title = "new"; });
    remove(number);
    // The clock stands still, yet each stamp is one above the last: the deletion gets start_ms + 2
    // and the restored item start_ms + 3. The deletion also clears the item's other records.
    EXPECT_EQ(state(), (State{.token = "the-token", .deleted = {{"a", start_ms + 2}}}));

    EXPECT_EQ(item(add("back", R"("Id":"a")")).updated, start_ms + 3);
    EXPECT_EQ(state(), (State{.token = "the-token", .dirty = {"a"}}));
}

TEST_F(ChangeRecords, WaitWhileTheKeyringIsLocked)
{
    const auto before = bytes_of("sync.json");
    keyring.is_locked = true;
    restart();
    // The edit is still recorded in sync.json, although the token can't be read. Its sealed text
    // is carried over unchanged, since it can be neither opened nor sealed again.
    edit([](core::Item& item) { item.title = "new"; });
    EXPECT_FALSE(state().is_signed_in());
    EXPECT_EQ(error_of(store->change_sync_state([](State& state) { state.name = "x"; })), "the keyring is locked");
    EXPECT_EQ(store->sync_state_unread().value_or(Error{}).text, "the keyring is locked");
    // The record is in the file, its secrets sealed as they were, so the advice to start again loses nothing.
    const auto after = bytes_of("sync.json");
    EXPECT_NE(after, before);
    EXPECT_EQ(must(json::parse(utf8::without_marks(after)))["Token"],
              must(json::parse(utf8::without_marks(before)))["Token"]);
    // Drops what the store held in memory, so the record of the edit can only come from the file.
    restart();

    keyring.is_locked = false;
    EXPECT_EQ(state().token, "the-token");
    EXPECT_THAT(state().dirty, ElementsAre("a"));
    EXPECT_EQ(store->sync_state_unread(), std::nullopt);
}

TEST_F(SyncState, IsWrittenOnlyWhenItChangesAndWithItsSecretsProtected)
{
    // 0 is the default version, so nothing changes and no file is made.
    must(store->change_sync_state([](State& state) { state.version = 0; }));
    EXPECT_FALSE(exists("sync.json"));

    put("sync.json", R"({"Token":"secret-1","Key":"secret-2","Shares":[{"Id":"s","Key":"secret-3"}],"Newer":[1]})");
    restart();
    must(store->change_sync_state([](State& state) { state.version = 4; }));
    EXPECT_FALSE(bytes_of("sync.json").contains("secret-"));

    restart();
    EXPECT_EQ(
        *store->sync_state(),
        (State{.token = "secret-1", .version = 4, .key = "secret-2", .shares = {{.id = "s", .key = "secret-3"}}}));

    // Under another key the sealed secrets can't be opened and are left out, while the version and
    // the share's id, which aren't sealed, stay.
    keyring.key = crypto::Key::random();
    restart();
    EXPECT_EQ(*store->sync_state(), (State{.version = 4, .shares = {{.id = "s"}}}));
}

TEST_F(SyncState, KeepsTheOldFileWhenASecretCannotBeProtected)
{
    put("sync.json", R"({"Token":"plain"})");
    keyring.is_locked = true;
    restart();
    // Writing would need the token sealed, which a locked keyring can't do. The file stays as it
    // was, and the new version lives in memory only.
    EXPECT_FALSE(store->change_sync_state([](State& state) { state.version = 1; }));
    EXPECT_EQ(bytes_of("sync.json"), R"({"Token":"plain"})");
    EXPECT_EQ(store->sync_state()->version, 1);
}

TEST_F(SyncState, ForgetsWhatItKnewOfAFileThatIsSetAside)
{
    const State synced{.token = "t", .version = 9, .dirty = {"a"}, .labels = "L", .settings = "S", .calendars = "C"};
    // Each damaged file costs the version and what was known of that file: the dirty ids for the
    // reminders, labels and settings for the settings, calendars for the calendars. The token
    // stays in all three cases.
    const std::pair<std::string, State> cases[]{
        {"reminders.json", {.token = "t", .labels = "L", .settings = "S", .calendars = "C"}},
        {"settings.json", {.token = "t", .dirty = {"a"}, .calendars = "C"}},
        {"calendars.json", {.token = "t", .dirty = {"a"}, .labels = "L", .settings = "S"}},
    };
    for (const auto& [name, expected] : cases) {
        must(store->change_sync_state([&](State& state) { state = synced; }));
        put(name, "damaged");
        restart();
        store->lock_calendars();
        EXPECT_EQ(*store->sync_state(), expected) << name;

        store->settings();
        EXPECT_EQ(store->files_set_aside(), 1) << "the same damage counts once";
        must(files::remove(folder / name));
    }
}

TEST_F(Calendars, AreReadAgainAfterAnErrorAndNotWrittenUntilThen)
{
    put("calendars.json", R"([{"Id":10,"Name":"Holidays","Url":"u","Alerted":{"uid":"2026-03-01T09:00:00"}}])");
    {
        // The list looks empty only because the file couldn't be read, so saving it would wipe out
        // the stored calendars. The fault and the lock both end with this block, and the next lock
        // reads the file again.
        const test::Unreadable fault(store->calendars_path());
        auto calendars = store->lock_calendars();
        EXPECT_THAT(calendars.records(), IsEmpty());
        calendars.records().push_back({.name = "would replace the others"});
        EXPECT_FALSE(calendars.save());
    }
    const auto calendars = store->lock_calendars();
    EXPECT_EQ(calendars.name_of(core::CalendarId{10}), "Holidays");
    EXPECT_EQ(calendars.records().at(0).shown_color(), "sky");
    EXPECT_EQ(write_calendar_list(shared_calendars(calendars.records())),
              R"([{"Id":10,"Name":"Holidays","Url":"u","Color":null,"Hidden":false}])");
}

TEST_F(ProtectedText, KeepsThePrefixAndReadsOlderPlainTexts)
{
    EXPECT_EQ(must(protect_secret(*secrets, "")), "");
    const auto stored = must(protect_secret(*secrets, "hunter2"));
    EXPECT_THAT(stored, StartsWith("dpapi:"));
    EXPECT_EQ(must(unprotect_secret(*secrets, stored)), "hunter2");

    // Only the full prefix with its colon marks a sealed text, so "dpapi" is an older plain one.
    // With the prefix, whatever can't be opened gives no secret, even well-formed base64.
    const std::pair<std::string_view, std::optional<std::string>> cases[]{{"", ""},
                                                                          {"plain", "plain"},
                                                                          {"dpapi", "dpapi"},
                                                                          {"dpapi:", std::nullopt},
                                                                          {"dpapi:not base64!", std::nullopt},
                                                                          {"dpapi:aGk=", std::nullopt}};
    for (const auto& [text, secret] : cases)
        EXPECT_EQ(must(unprotect_secret(*secrets, text)), secret) << text;

    // A locked keyring is an error, as the secret may be readable later. A wrong key is a
    // successful answer without a secret, so callers can tell the two apart.
    keyring.is_locked = true;
    restart();
    EXPECT_FALSE(unprotect_secret(*secrets, stored)) << "a locked keyring is no answer";
    keyring = {.key = crypto::Key::random()};
    restart();
    EXPECT_EQ(must(unprotect_secret(*secrets, stored)), std::nullopt) << "another user's";
}

} // namespace
} // namespace tavix::store
