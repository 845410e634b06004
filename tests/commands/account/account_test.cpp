/*
 * Checks what signing in, signing out and calling the server do to the data kept on a device. Each
 * test starts from a fresh rig with one item and one label, sends commands by name with JSON
 * arguments through `rig.call`, and then looks at the store, the waiting events or the error text.
 * Where it matters what lies on disk, a test restarts the rig so that the store reads its files
 * anew. File faults are objects that last until the end of their block, so their place among the
 * calls decides which of them fail.
 */
#include "support/file_faults.h"
#include "support/items.h"
#include "support/rig.h"
#include "support/sync_server.h"
#include "sync/controls.h"

#include <gmock/gmock.h>

namespace tavix::commands {
namespace {

using test::error_of;
using test::must;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;

class Account : public testing::Test {
protected:
    Account()
    {
        rig.add(R"({"Title":"precious","Due":"2026-03-03","Id":"a"})");
        // A sign-out treats the two differently: the theme stays with the device, while the label
        // goes with the account's data.
        must(rig.store().change_settings([](store::Settings& settings) {
            settings.theme = "Dark";
            settings.labels = {{core::LabelId{1}, "Work"}};
        }));
        rig.take_events();
    }

    Result<json::Value> sign_in()
    {
        // The space before the address and the line break after it must not reach the stored
        // state. The key is empty, so `reseal` stays at its default here although it is asked for;
        // `set_key` turns it on later.
        return rig.call("set_account", R"({"email":" bo@example.com\n","name":"Bo","token":"t","key":"","keyId":"k",
                                           "reseal":true,"how":"device"})");
    }

    store::State state() { return *rig.store().sync_state(); }
    std::size_t item_count() { return rig.store().lock_items().entries().size(); }

    test::Rig rig;
};

TEST_F(Account, SignInKeepsNothingOfTheLastAccountButTheDevicesKeyAndUnlocksWithAKey)
{
    must(rig.store().change_sync_state([](store::State& state) {
        state = {.token = "old",
                 .version = 7,
                 .deleted = {{"x", 1}},
                 .labels = "[]",
                 .shares = {{.id = "s"}},
                 .device_key = "given"};
    }));
    must(sign_in());
    // Comparing the whole state also catches leftovers: version, deleted, labels and shares are
    // not named, so they must be back at their defaults. The item that was already on the device
    // is marked dirty by its Id.
    EXPECT_EQ(state(), (store::State{.email = "bo@example.com",
                                     .token = "t",
                                     .name = "Bo",
                                     .dirty = {"a"},
                                     .device_key = "given",
                                     .replaces = store::Replaced::Device}));
    EXPECT_EQ(rig.context().sync.take_ask(), sync::How::Device);
    EXPECT_EQ(rig.store().settings().filter_row, "Same");
    EXPECT_EQ(rig.store().settings().later_days, 90);

    rig.take_events();
    must(rig.call("set_name", R"({"name":"Bo"})"));
    must(rig.call("set_key", R"({"key":"new","keyId":"k","reseal":true,"replace":true})"));
    EXPECT_TRUE(state().reseal);
    EXPECT_EQ(rig.context().sync.take_ask(), sync::How::Account);
    // Both calls together may give exactly these events in this order; one more, for a name that
    // stays "Bo", would fail.
    EXPECT_THAT(rig.take_event_names(), ElementsAre("sync-ask", "changed"));
}

TEST_F(Account, SignInFailsWhileTheSyncStateCannotBeRead)
{
    rig.sign_in();
    const test::Unreadable fault(rig.store().state_path());
    // The sign-in above worked with a readable file, so the restart is what makes the store meet
    // the fault.
    rig.restart();
    must(rig.call("set_language", R"({"language":"de"})"));
    // In the words the window shows it in, and the reason in the person's language.
    EXPECT_THAT(error_of(sign_in()), StartsWith("Tavix konnte die Anmeldung dieses Geräts nicht öffnen (" +
                                                rig.store().state_path().string() + ": "));
    // This is how the system's English text for ELOOP begins, which a German message must not
    // contain.
    EXPECT_THAT(error_of(sign_in()), testing::Not(testing::HasSubstr("Too many levels")));
}

TEST_F(Account, SignOutRemovesTheDataAfterKeepingCopies)
{
    const core::CalendarId calendar{1};
    rig.store().lock_calendars().records() = {{.id = calendar}};
    must(files::replace(rig.store().cache_path(calendar), "cached"));
    must(rig.call("sign_out"));

    rig.restart();
    auto& store = rig.store();
    EXPECT_EQ(item_count(), 0);
    EXPECT_EQ(store.settings(), store::Settings{.theme = "Dark"});
    EXPECT_THAT(store.lock_calendars().records(), IsEmpty());
    // The items are gone without being listed as deleted, so no later sync can take the sign-out
    // for deletions.
    EXPECT_THAT(store.lock_items().deleted().load(), IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(store.cache_path(calendar)));
    EXPECT_TRUE(must(files::read(store.folder() / "reminders.json.bak")).contains("precious"));
    EXPECT_TRUE(must(files::read(store.folder() / "settings.json.bak")).contains("Work"));
}

TEST_F(Account, SignOutLeavesNothingToUndo)
{
    // Undone after the sign-out, the deletion would bring the account's item back to a device without it.
    must(rig.call("delete", R"({"ids":[1]})"));
    json::Value undoable;
    for (const auto& event : rig.take_events()) {
        if (event.name == "undoable")
            undoable = must(json::parse(event.payload));
    }
    must(rig.call("sign_out"));
    // The call itself has to succeed, with an id that was valid before the sign-out, and yet bring
    // nothing back.
    must(rig.call("undo", json::Object{{"id", undoable["id"]}}));
    EXPECT_EQ(item_count(), 0);
}

TEST_F(Account, SignOutRemovesNothingUnlessAllOfItIsSafe)
{
    must(rig.call("set_language", R"({"language":"de"})"));
    // A refused deletion still signs the device out: the state is empty each time, while the data
    // is counted at the end.
    const auto expect_nothing_deleted = [&] {
        const auto told = error_of(rig.call("sign_out"));
        EXPECT_THAT(told, StartsWith("Abgemeldet, aber nichts gelöscht: "));
        // The system's reason in the person's words too.
        EXPECT_THAT(told, testing::Not(testing::ContainsRegex("Too many levels|Is a directory")));
        EXPECT_EQ(state(), store::State{});
    };
    {
        const test::Unreadable fault(rig.store().settings_path());
        expect_nothing_deleted();
    }
    {
        const test::Unwritable fault(rig.store().folder() / "settings.json.bak");
        expect_nothing_deleted();
    }
    {
        // The sign-outs before have emptied the state, so it gets a version again to have
        // something to lose.
        must(rig.store().change_sync_state([](store::State& state) { state.version = 5; }));
        const test::Unwritable fault(rig.store().state_path());
        expect_nothing_deleted();
    }
    {
        // The fault is over before the sign-out, but the store was loaded during it. Items that
        // could not be read then still stop the deletion, although the file is readable again.
        const test::Unreadable fault(rig.store().items_path());
        rig.restart();
    }
    must(rig.store().change_sync_state([](store::State& state) { state.version = 6; }));
    expect_nothing_deleted();

    rig.restart();
    EXPECT_EQ(item_count(), 1);
    EXPECT_EQ(rig.store().settings().labels.size(), 1);
}

TEST_F(Account, PagesReachOnlyTheServersApi)
{
    test::SyncServer server;
    const auto post = [&](const std::string& url, json::Value token = nullptr) {
        return rig.call("server_post", json::Object{{"url", url}, {"body", "{}"}, {"token", std::move(token)}});
    };
    EXPECT_EQ(must(post(server.url() + "/api/profile")).at(0), 401);
    EXPECT_EQ(must(post(server.url() + "/api/profile", server.sign_in())).at(0), 200);
    // A line break would end the token's header and begin another one, so the request fails.
    EXPECT_FALSE(post(server.url() + "/api/profile", "t\r\nX-Injected: 1"));

    // The prefix must match exactly, with its case and closing slash, and no segment may be a dot
    // or two, even when written as %2E or set off by a backslash, %2F, %5c or a query.
    for (const auto* rest : {"/api", "/API/config", ".evil.example/api/", "/api/../invite", "/api/%2E%2e/invite",
                             "/api/a/./b", "/api/..\\invite", "/api/..%2Finvite", "/api/..%5cinvite", "/api/..?x"})
        EXPECT_EQ(error_of(post(server.url() + rest)), "not Tavix's server: " + server.url() + rest);
}

TEST_F(Account, TheLiveConnectionIsOfferedOnlyWhileSyncIsAutomatic)
{
    EXPECT_TRUE(must(rig.call("live")).is_null());
    must(sign_in());
    const auto live = must(rig.call("live"));
    EXPECT_THAT(live["url"].text(), testing::AllOf(StartsWith("ws"), testing::EndsWith("/api/live")));
    EXPECT_EQ(live["token"], "t");

    must(rig.call("set_auto_sync", R"({"on":false})"));
    EXPECT_TRUE(must(rig.call("live")).is_null());
}

} // namespace
} // namespace tavix::commands
