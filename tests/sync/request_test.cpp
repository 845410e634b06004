/*
 * Drives a scripted device through syncs and checks when a request goes and what it carries. The
 * Gate tests step the clock by seconds and count until a request appears, under asks, holds,
 * refusals and a live connection. The later tests edit the store, sync and read the last recorded
 * request, opening sealed texts with the key they expect. Stamps are compared with a fixed start
 * time, now, in milliseconds. Requests pile up in one list, so a test reads its back or clears it
 * first.
 */
#include "scripted_device.h"

namespace tavix::sync {
namespace {

using namespace std::chrono_literals;

// Measures the pace of requests by playing out time. The live state is reported anew each second
// because a report goes stale when it is not repeated.
class Gate : public ScriptedDevice {
protected:
    /// How many seconds pass until the next request; 0 for none within twenty minutes.
    int seconds_to_next_request()
    {
        // Dropping the earlier requests makes the one found the first in the list, so callers can
        // read it at index 0 afterwards.
        requests.clear();
        for (int seconds = 1; seconds <= 1200; ++seconds) {
            rig.clock().advance(1s);
            controls().report_live(is_live);
            tick();
            if (!requests.empty())
                return seconds;
        }
        return 0;
    }

    bool is_live = false;
};

TEST_F(Gate, AsksAsOftenAsTheSituationNeeds)
{
    EXPECT_EQ(seconds_to_next_request(), 15);
    add("alerting", R"("Status":"Due")");
    EXPECT_EQ(seconds_to_next_request(), 1) << "a change goes at once";
    // With the alerting item the interval drops from 15 seconds to 2. The timed request went at
    // second 15 and the change at 16; the next timed one is due at 15 + 2 = 17, and the one after
    // at 19. Had the change restarted the interval, this would be 2.
    EXPECT_EQ(seconds_to_next_request(), 1) << "and does not put the timed request off";
    EXPECT_EQ(seconds_to_next_request(), 2);

    is_live = true;
    EXPECT_EQ(seconds_to_next_request(), 900);
    // A refusal must not leave the device waiting out the 900 seconds of a live connection.
    refuse(500);
    EXPECT_EQ(seconds_to_next_request(), 2);

    // Nothing reports the connection during these 180 seconds, so it stops counting as live
    // although the last report said it was.
    rig.clock().advance(180s);
    EXPECT_FALSE(controls().is_live());
}

TEST_F(Gate, SendsOnlyAsksWhileAutomaticSyncIsOff)
{
    must(rig.call("set_auto_sync", R"({"on":false})"));
    // The switch has to outlast a restart; otherwise the item added next would go by itself.
    restart();
    add("a");
    // This call is no ask: with automatic sync off, it and the new item together send nothing in
    // twenty minutes. Only ask_sync gets through.
    must(rig.call("sync_now"));
    EXPECT_EQ(seconds_to_next_request(), 0);
    must(rig.call("ask_sync", R"({"how":"both"})"));
    EXPECT_EQ(seconds_to_next_request(), 1);
}

// The server answers what is due in parts when it is more than one answer holds. The live connection tells of the
// next part, but a device without it, or one whose person syncs by hand, would have waited for its next request.
TEST_F(Gate, FetchesTheNextPartOfWhatIsDueAtOnce)
{
    const struct {
        bool live, automatic;
        int then; ///< seconds to the request after the last part
    } cases[] = {{false, true, 15}, {true, true, 900}, {false, false, 0}};
    for (const auto& [live, automatic, then] : cases) {
        SCOPED_TRACE(fmt::format("live {}, automatic {}", live, automatic));
        is_live = live;
        // The cases run on one device, so both conditions are set afresh each round. The helper
        // reports only after its first second, hence the report here.
        controls().report_live(live);
        must(rig.call("set_auto_sync", json::Object{{"on", automatic}}));
        controls().ask(How::Both);
        sync(R"({"Version":2,"More":true})");
        EXPECT_EQ(state().version, 2U);
        // The follow-up goes after one second in all three cases and carries Version 2, so it
        // continues where the first part ended. Its own answer announces no more, and the usual
        // pace returns: 15, 900 or no request.
        EXPECT_EQ(seconds_to_next_request(), 1);
        EXPECT_EQ(requests.at(0)["Version"], 2);
        EXPECT_EQ(seconds_to_next_request(), then);
    }
}

// Both never displaces a replacement, whether it is asked before or after it. Between two
// replacements the later one counts: Account and then Device gives Device.
TEST_F(Gate, KeepsAReplacementAskedUntilItIsMadeThoughAnOrdinarySyncIsAskedMeanwhile)
{
    const struct {
        std::vector<How> asked;
        How taken;
    } cases[] = {
        {{How::Device, How::Both}, How::Device},    {{How::Account, How::Both, How::Both}, How::Account},
        {{How::Account, How::Device}, How::Device}, {{How::Device, How::Account}, How::Account},
        {{How::Both, How::Device}, How::Device},
    };
    for (const auto& [asked, taken] : cases) {
        for (const auto how : asked)
            controls().ask(how);
        EXPECT_EQ(controls().take_ask(), taken);
    }
}

TEST_F(Gate, MakesAFailedReplacementAgainThoughAnOrdinarySyncWasAskedWhileItWent)
{
    must(rig.call("ask_sync", R"({"how":"account"})"));
    // The ordinary ask arrives while the replacement is under way. The refusal has to bring the
    // replacement back without that newer ask hiding it, so the next request still says Replace.
    meanwhile = [this] { controls().ask(How::Both); };
    refuse(500);
    sync();
    EXPECT_EQ(requests.back()["Replace"].as_bool(), true) << json::to_text(requests.back());
}

TEST_F(Gate, ASignInMakesTheSyncItChoseNotAReplacementAskedBeforeTheServerSignedTheDeviceOut)
{
    // The replacement is asked during the very request that the server answers with 401, so it is
    // still waiting when the person signs in again. The sign-in must discard it, or the next sync
    // would replace data on the strength of an older choice.
    meanwhile = [this] { must(rig.call("ask_sync", R"({"how":"account"})")); };
    refuse(401);
    sign_in("again");
    sync();
    EXPECT_NE(requests.back()["Replace"].as_bool(), true) << json::to_text(requests.back());
}

TEST_F(Gate, HoldsAnAskForFiveMinutesAtMost)
{
    // Ten minutes are requested, but a hold is cut to 300 seconds. The ask is kept meanwhile, not
    // dropped, and goes in the second the hold ends.
    must(rig.call("hold_sync", R"({"ms":600000})"));
    must(rig.call("ask_sync", R"({"how":"account"})"));
    EXPECT_EQ(seconds_to_next_request(), 300) << "the ask goes as the hold ends";
    EXPECT_EQ(requests.at(0)["Replace"], true);
}

TEST_F(Gate, SendsWhatChangedDuringAHoldOnceItEnds)
{
    is_live = true;
    controls().report_live(true);
    must(rig.call("hold_sync", R"({"ms":300000})"));
    add("a");
    change_settings([](auto& settings) { settings.week_numbers = true; });
    must(rig.call("sync_now"));
    requests.clear();
    // The seconds are stepped by hand because the helper waits up to 1200, which would run past
    // the end of the 300-second hold.
    for (int second = 0; second < 10; ++second) {
        rig.clock().advance(1s);
        tick();
    }
    EXPECT_TRUE(requests.empty());

    // A hold of 0 ends the running one. Both changes made under it must then go in a single
    // request after one second, not after 900.
    must(rig.call("hold_sync", R"({"ms":0})"));
    EXPECT_EQ(seconds_to_next_request(), 1) << "the live connection's long interval must not keep the change back";
    EXPECT_EQ(requests.at(0)["Items"].as_array()->size(), 1U);
    EXPECT_FALSE(requests.at(0)["Settings"].is_null());
}

TEST_F(Gate, SendsNothingFromAListThatCouldNotBeRead)
{
    add("a");
    // The fault has to be in place before the restart, since that is when the list is read again.
    // Even an explicit replacement then sends nothing, so an unread list is not taken for an empty
    // one.
    const test::Unreadable fault(store().items_path());
    restart();
    controls().ask(How::Account);
    EXPECT_EQ(seconds_to_next_request(), 0);
}

using Request = ScriptedDevice;

TEST_F(Request, CarriesWhatChangedAndNothingElse)
{
    add("a", R"("Kind":"Event","Location":"secret")");
    add("b");
    sync();
    rig.clock().advance(1s);
    retitle("a", "secret");
    {
        // The block lets go of the locked items before the sync state is changed and the next sync
        // runs.
        auto items = store().lock_items();
        items.remove(items.find_by_id("b")->number);
        must(items.commit());
    }
    must(store().change_sync_state([](store::State& state) { state.purged = {{"c", 5}}; }));
    sync();

    auto request = requests.back();
    EXPECT_FALSE(json::to_text(request).contains("secret"));
    // The sealed title is checked by opening it. Data is then taken out, so the rest of the
    // request can be compared with fixed text.
    auto& changed = *(*request.as_object())["Items"].as_array()->at(0).as_object();
    EXPECT_EQ(open_text(key, changed["Data"]["Title"].text()), "secret");
    changed.erase("Data");
    // Item a names only its changed field, b is a bare deletion, and c keeps its purge time of 5.
    // The edits came one second after the start, hence now + 1000. Unchanged documents are null.
    EXPECT_EQ(request, must(json::parse(fmt::format(
                           R"({{"Version":1,"Key":"kid","Labels":null,"Settings":null,"Calendars":null,"Items":[
                               {{"Id":"a","Updated":{0},"Deleted":false,"Fields":["Title"]}},
                               {{"Id":"b","Updated":{0},"Deleted":true}},
                               {{"Id":"c","Updated":5,"Deleted":true,"Data":{{"Purged":true}}}}]}})",
                           now + 1000))));

    // With nothing left to tell, Items is an empty array, while unchanged documents are null.
    sync();
    EXPECT_EQ(requests.back()["Items"], json::Array{});
}

TEST_F(Request, StampsFirstDocumentsToLoseAndChangedOnesToWin)
{
    sign_in("another", "bo@example.com");
    sync();
    // Below the 0 and -1 of older programs' first labels, which tell none apart.
    EXPECT_LT(requests.back()["Labels"]["Updated"].as_int().value_or(0), -1);
    EXPECT_EQ(requests.back()["Settings"]["Updated"], 0);

    // A real change is stamped with the current time, which beats the low first stamp. Settings
    // stay null because labels travel as a document of their own.
    change_settings([](auto& settings) { settings.labels = {{core::LabelId{1}, "Work"}}; });
    sync();
    EXPECT_EQ(requests.back()["Labels"]["Updated"], now);
    EXPECT_EQ(open_text(key, requests.back()["Labels"]["Data"].at(0)["Name"].text()), "Work");
    EXPECT_TRUE(requests.back()["Settings"].is_null());
}

TEST_F(Request, StampsAChangedDocumentWithTheTimeOfItsChangeThoughItGoesLater)
{
    sync();
    change_settings([](auto& settings) {
        settings.labels = {{core::LabelId{1}, "Work"}};
        settings.theme = "Dark";
    });
    // A change of what stays on this device alone is no change of the account's documents.
    rig.clock().advance(10min);
    change_settings([](auto& settings) { settings.tray_hinted = true; });
    rig.clock().advance(10min);
    // The sync runs twenty minutes after the change. Stamping at sending would give now + 1200000,
    // and counting tray_hinted as a change would give now + 600000 for Settings.
    sync();
    EXPECT_EQ(requests.back()["Labels"]["Updated"], now);
    EXPECT_EQ(requests.back()["Settings"]["Updated"], now);
}

TEST_F(Request, HoldsBackADocumentWhoseFileCannotBeRead)
{
    change_settings([](auto& settings) { settings.labels = {{core::LabelId{1}, "Work"}}; });
    answer(R"("Calendars":{"Updated":9,"Data":[{"Id":1,"Name":"","Url":"u","Hidden":false}]})");
    // Labels are stored in the settings file, so two unreadable files hold back three documents.
    // Sending them as empty would pass for a deletion of their contents.
    const test::Unreadable settings(store().settings_path());
    const test::Unreadable calendars(store().calendars_path());
    restart();
    sync();
    for (const auto* document : {"Labels", "Settings", "Calendars"})
        EXPECT_TRUE(requests.back()[document].is_null()) << document;
}

TEST_F(Request, SealsEachItemForThoseWhoMayReadIt)
{
    const auto mine = crypto::Key::random();
    const auto theirs = crypto::Key::random();
    const auto foreign_text = seal_text(crypto::Key::random(), "unknown");
    answer(fmt::format(R"("Shares":[{},{}])", share(mine, R"("Id":"m","Label":3)"), share(theirs, R"("Id":"t")")));
    add("labelled", R"("Label":3)");
    // This item has both a share and a label that is shared under another key; its share decides,
    // so it is sealed with theirs. The description cannot be opened here and must go on exactly as
    // it came, not sealed a second time.
    add("received", fmt::format(R"("Share":"t","Label":3,"Description":"{}")", foreign_text));
    add("keyless", R"("Share":"gone")");
    sync();

    const auto& sent = requests.back()["Items"];
    EXPECT_EQ(open_text(mine, sent.at(0)["Data"]["Title"].text()), "labelled");
    EXPECT_EQ(open_text(theirs, sent.at(1)["Data"]["Title"].text()), "received");
    EXPECT_EQ(sent.at(1)["Data"]["Description"].text(), foreign_text);
    // Without a key for its share the item is left out of the request, and it stays marked dirty
    // so that a later sync can still send it.
    EXPECT_TRUE(sent.at(2).is_null());
    EXPECT_THAT(state().dirty, ElementsAre("keyless"));
}

TEST_F(Request, ResealsEverythingUntilNoPlainTextComesBack)
{
    add("a");
    sync();
    must(store().change_sync_state([](store::State& state) { state.reseal = true; }));
    answer(R"("Items":[{"Id":"p","Updated":1,"Data":{"Title":"plain","Due":"2026-03-03"}}])");
    // The answer brought an item in plain text, so the flag stays set for another round. That
    // round sends unchanged items and documents too, with p now sealed, and only an answer without
    // plain text clears it.
    EXPECT_TRUE(state().reseal);

    sync();
    EXPECT_EQ(open_text(key, requests.back()["Items"].at(1)["Data"]["Title"].text()), "plain");
    EXPECT_FALSE(requests.back()["Labels"].is_null());
    EXPECT_FALSE(state().reseal);
}

using Deletion = ScriptedDevice;

TEST_F(Deletion, ThatNeverReachedTheFileIsNotSent)
{
    const auto number = add("kept");
    sync();
    {
        const test::Unwritable full_disk(store().items_path());
        {
            // The failed removal exists in memory only. The restart, with the disk still full,
            // must forget it, so that the file's version of the item counts.
            auto items = store().lock_items();
            items.remove(number);
            EXPECT_FALSE(items.commit());
        }
        // The disk is still full as the program ends.
        restart();
    }
    sync();

    EXPECT_THAT(titles(), ElementsAre("kept"));
    // The item had been sent before, yet it goes again, as not deleted: the account must not hear
    // of a removal the file never recorded.
    EXPECT_EQ(requests.back()["Items"].at(0)["Deleted"], false);
}

} // namespace
} // namespace tavix::sync
