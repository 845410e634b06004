// Several devices of one account, against the real server.

#include "base/files.h"
#include "base/json.h"
#include "core/checklist.h"
#include "devices.h"
#include "support/file_faults.h"
#include "support/temp_folder.h"
#include "support/web_server.h"

#include <gmock/gmock.h>

#include <map>
#include <random>
#include <set>

namespace tavix::sync {
namespace {

using namespace std::chrono_literals;
using namespace test_devices;
using test::error_of;
using test::must;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

TEST_F(Devices, KeepEditsOfDifferentKeysMadeWhileTheServerWasDown)
{
    sign_in_all();
    first.add("a");
    settle();

    server.kill();
    first.change("a", [](core::Item& item) { item.title = "renamed"; });
    pass(1s);
    second.change("a", [](core::Item& item) { item.snooze_until = test::at("2027-01-02"); });
    first.sync();
    EXPECT_EQ(first.store().sync_state()->error, "couldn't reach the server");

    server.start();
    settle();
    EXPECT_EQ(first.items(), second.items());
    EXPECT_EQ(first.items()["a"].title, "renamed");
    EXPECT_EQ(first.items()["a"].snooze_until, test::at("2027-01-02"));
}

TEST_F(Devices, KeepAnEditMadeElsewhereToAnItemWhoseMakerMissedTheAnswerToItsArrival)
{
    sign_in_all();
    // Made here, or put back here from Recently deleted.
    for (const std::string id : {"made", "restored"}) {
        first.add(id);
        if (id == "restored") {
            settle();
            const auto number = first.store().lock_items().find_by_id(id)->number;
            must(first.rig.call("delete", json::Object{{"ids", json::Array{number.value}}}));
            settle();
            must(first.rig.call("restore", json::Object{{"id", id}}));
        }
        first.sync(Network::DropsAnswer);
        pass(1s);
        second.sync();
        second.change(id, [](core::Item& item) { item.title = "renamed elsewhere"; });
        second.sync();
        pass(1s);
        first.change(id, [](core::Item& item) { item.description = "noted here"; });
        settle();
        for (auto& pc : pcs) {
            EXPECT_EQ(pc.items()[id].title, "renamed elsewhere") << id;
            EXPECT_EQ(pc.items()[id].description, "noted here") << id;
        }
    }
}

TEST_F(Devices, KeepAChangeMadeWhileARequestWasUnderWayWhoseStampAnArrivingChangeHasToo)
{
    // The third device's clock is ahead: after its edit, the other two stamp theirs just after it, alike.
    pcs[2].rig.clock().advance(6min);
    sign_in_all();
    first.add("a");
    settle();
    pcs[2].change("a", [](core::Item& item) { item.title = "ahead"; });
    settle();

    second.change("a", [](core::Item& item) { item.description = "noted on the second"; });
    second.sync();
    first.sync(Network::Works,
               [&] { first.change("a", [](core::Item& item) { item.title = "renamed on the first"; }); });
    settle();

    for (auto& pc : pcs) {
        EXPECT_EQ(pc.items()["a"].title, "renamed on the first");
        EXPECT_EQ(pc.items()["a"].description, "noted on the second");
    }
}

TEST_F(Devices, SyncWithOneWhoseClockIsAYearAheadWithoutItHoldingTheirItemsAgainstThem)
{
    // The server runs on the real clock: the first device a year ahead of it, the others on it.
    const auto now = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
    server_clock.set(now);
    for (auto& pc : pcs)
        pc.rig.clock().set(now);
    first.rig.clock().set(now + std::chrono::days(365));
    sign_in_all();
    first.add("a");
    settle();

    first.change("a", [](core::Item& item) { item.title = "from a year ahead"; });
    settle();
    for (auto& pc : pcs) {
        EXPECT_EQ(pc.items()["a"].title, "from a year ahead");
        EXPECT_LT(*pc.items()["a"].updated, to_unix_ms(now + std::chrono::days(8))) << "taken as a week ahead";
    }

    second.change("a", [](core::Item& item) { item.title = "renamed on time"; });
    settle();
    first.change("a", [](core::Item& item) { item.description = "noted a year ahead"; });
    settle();
    for (auto& pc : pcs) {
        EXPECT_EQ(pc.items()["a"].title, "renamed on time");
        EXPECT_EQ(pc.items()["a"].description, "noted a year ahead");
    }
}

TEST_F(Devices, KeepWhatWasChangedLastThoughTheClockThatChangedItFirstIsAhead)
{
    first.rig.clock().advance(3h);
    sign_in_all();
    settle();
    for (const auto* id : {"renamed", "restored", "deleted"})
        first.add(id);
    settle();

    first.change("renamed", [](core::Item& item) { item.title = "renamed ahead"; });
    first.change("deleted", [](core::Item& item) { item.title = "renamed ahead"; });
    first.remove("restored");
    must(first.rig.call("restore", json::Object{{"id", "restored"}}));
    first.sync();
    // A while later by the true time, on a device that has yet to hear of those changes.
    pass(2s);
    for (const auto* id : {"renamed", "restored"})
        second.change(id, [](core::Item& item) { item.title = "renamed after"; });
    second.remove("deleted");
    settle();

    for (auto& pc : pcs) {
        EXPECT_THAT(pc.ids(), ElementsAre("renamed", "restored"));
        EXPECT_EQ(pc.items()["renamed"].title, "renamed after");
        EXPECT_EQ(pc.items()["restored"].title, "renamed after");
    }
}

TEST_F(Devices, KeepASettingChangedWhileARequestWithoutSettingsWasUnderWay)
{
    sign_in_all();
    settle();
    must(second.rig.call("set_week_numbers", json::Object{{"on", true}}));
    second.sync();
    pass(1s);
    first.sync(Network::Works, [&] { must(first.rig.call("set_later_days", json::Object{{"days", 84}})); });
    settle();
    for (auto& pc : pcs) {
        EXPECT_EQ(pc.store().settings().later_days, 84);
        EXPECT_TRUE(pc.store().settings().week_numbers);
    }
}

TEST_F(Devices, AgreeOnAnEventMadeAllDayOnOneWhileAnotherMovedItsTime)
{
    sign_in_all();
    auto event = test::item("2027-03-07T09:00", R"("Kind":"Event","End":"2027-03-09T10:00:00")");
    event.id = event.title = "met";
    first.rig.add(std::move(event));
    settle();

    const auto number = first.store().lock_items().find_by_id("met")->number;
    must(first.rig.call("open_form", json::Object{{"id", number.value}, {"copy", false}}));
    const auto form = must(first.rig.call("form_open"));
    auto draft = form["draft"];
    (*draft.as_object())["allDay"] = true;
    must(first.rig.call("form_save", json::Object{{"id", form["id"]}, {"draft", draft}, {"scope", "All"}}));
    pass(1s);
    second.change("met", [](core::Item& item) {
        item.due += 900;
        *item.event->end += 900;
    });
    first.sync();
    second.sync();
    settle();
    first.rig.restart();

    const auto met = first.items()["met"];
    ASSERT_TRUE(met.is_all_day());
    for (auto& pc : pcs) {
        EXPECT_EQ(iso_date_time(*pc.items()["met"].event->end), iso_date_time(*met.event->end));
        EXPECT_EQ(pc.items()["met"], met);
    }
}

TEST_F(Devices, KeepAnEditMadeElsewhereThroughAMoveToAnotherLabelThatIsNotShared)
{
    sign_in_all();
    first.add("a");
    const auto label = first.add_label("Work");
    settle();
    second.change("a", [](core::Item& item) { item.title = "renamed elsewhere"; });
    second.sync();
    pass(1s);
    first.change("a", [&](core::Item& item) { item.label = label; });
    settle();
    for (auto& pc : pcs) {
        EXPECT_EQ(pc.items()["a"].title, "renamed elsewhere");
        EXPECT_EQ(pc.label_name(pc.items()["a"].label), "Work");
    }
}

TEST_F(Devices, MergeAChecklistChangedOnTwoDevicesStepByStep)
{
    sign_in_all();
    constexpr auto packing = "- [ ] Passport\n- [ ] Charger\n- [ ] Tickets";
    for (const auto* id : {"trip", "shop"}) {
        first.add(id);
        first.change(id, [&](core::Item& item) { item.checklist = packing; });
    }
    settle();

    // Both sides change Charger: the later removal stands over the earlier tick.
    const auto earlier = [](core::Item& item) {
        item.checklist = "- [x] Passport\n- [x] Charger\n- [ ] Tickets\n- [ ] Socks";
    };
    const auto later = [](core::Item& item) {
        item.checklist = "- [ ] Passport\n- [x] Tickets";
        item.description = "gate B";
    };
    server.kill();
    first.change("trip", earlier);
    second.change("shop", earlier);
    pass(1s);
    second.change("trip", later);
    first.change("shop", later);
    for (auto& pc : pcs) {
        pc.sync();
        pc.rig.restart();
    }

    server.start();
    settle();
    for (auto& pc : pcs) {
        EXPECT_EQ(pc.items(), first.items());
        EXPECT_THAT(pc.store().sync_state()->checklists, IsEmpty());
    }
    for (const auto* id : {"trip", "shop"}) {
        const auto item = first.items()[id];
        EXPECT_EQ(item.checklist, "- [x] Passport\n- [x] Tickets\n- [ ] Socks") << id;
        EXPECT_EQ(item.description, "gate B") << id;
        EXPECT_EQ(item.title, fmt::format("confidential {}", id));
    }
}

TEST_F(Devices, CarryNoTickOfAnOccurrenceThatTheOtherDeviceFinishedToTheNext)
{
    enum class Ends { Done, Skipped };
    enum class First { Tick, Finish };
    sign_in_all();
    for (const auto ends : {Ends::Done, Ends::Skipped}) {
        for (const auto first_goes : {First::Tick, First::Finish}) {
            const auto id = fmt::format("review {} {}", int(ends), int(first_goes));
            const auto friday = add_weekly_review(id, "- [ ] Inbox\n- [ ] Calendar\n- [ ] Goals");

            server.kill();
            second.change(id, [](core::Item& item) { item.checklist = "- [x] Inbox\n- [ ] Calendar\n- [ ] Goals"; });
            pass(1s);
            if (ends == Ends::Done) {
                complete(first, id);
            } else {
                const auto number = first.store().lock_items().find_by_id(id)->number;
                must(first.rig.call(
                    "delete_occurrence",
                    json::Object{{"id", number.value}, {"at", iso_date_time(friday)}, {"scope", "This"}}));
            }
            server.start();
            (first_goes == First::Tick ? second : first).sync();
            settle();

            for (auto& pc : pcs) {
                const auto item = pc.items()[id];
                EXPECT_EQ(Date(item.due), Date(friday) + 7) << id;
                EXPECT_EQ(item.checklist, "- [ ] Inbox\n- [ ] Calendar\n- [ ] Goals") << id;
            }
        }
    }
}

TEST_F(Devices, KeepATickForTheNextOccurrenceWhenBothFinishedTheLast)
{
    // Both finish the occurrence apart, and one ticks a step of the next: after both finished, or before the other
    // did.
    enum class Finishes { Later, Earlier, AndTicksEarlier };
    enum class Syncs { First, Last };
    sign_in_all();
    for (const auto finishes : {Finishes::Later, Finishes::Earlier, Finishes::AndTicksEarlier}) {
        for (const auto syncs : {Syncs::First, Syncs::Last}) {
            const auto id = fmt::format("review {} {}", int(finishes), int(syncs));
            const auto friday = add_weekly_review(id, "- [ ] Inbox\n- [x] Calendar\n- [ ] Goals");

            server.kill();
            auto& ticker = second;
            auto& other = first;
            const auto tick = [&] {
                ticker.change(id,
                              [](core::Item& item) { item.checklist = "- [ ] Inbox\n- [ ] Calendar\n- [x] Goals"; });
                pass(1s);
            };
            if (finishes == Finishes::Later) {
                complete(other, id);
                pass(1s);
            }
            complete(ticker, id);
            pass(1s);
            if (finishes == Finishes::AndTicksEarlier)
                tick();
            if (finishes != Finishes::Later)
                complete(other, id);
            pass(1s);
            if (finishes != Finishes::AndTicksEarlier)
                tick();
            server.start();
            (syncs == Syncs::First ? ticker : other).sync();
            settle();

            for (auto& pc : pcs) {
                const auto item = pc.items()[id];
                EXPECT_EQ(Date(item.due), Date(friday) + 7) << id;
                EXPECT_EQ(item.checklist, "- [ ] Inbox\n- [ ] Calendar\n- [x] Goals") << id;
            }
        }
    }
}

TEST_F(Devices, FinishASeriesThatOneDeviceEndedBeforeTheOccurrenceAfterTheOneThatTheOtherFinished)
{
    enum class First { Ends, Finishes };
    sign_in_all();
    for (const auto first_made : {First::Ends, First::Finishes}) {
        for (const auto first_synced : {First::Ends, First::Finishes}) {
            const auto id = fmt::format("review {} {}", int(first_made), int(first_synced));
            const auto friday = add_weekly_review(id, "");
            server.kill();
            auto& ender = first;
            auto& finisher = second;
            const auto end = [&] {
                const auto number = ender.store().lock_items().find_by_id(id)->number;
                must(ender.rig.call("delete_occurrence", json::Object{{"id", number.value},
                                                                      {"at", iso_date_time(friday + 7 * 86'400)},
                                                                      {"scope", "Following"}}));
                pass(1s);
            };
            const auto finish = [&] {
                complete(finisher, id);
                pass(1s);
            };
            first_made == First::Ends ? (end(), finish()) : (finish(), end());
            server.start();
            (first_synced == First::Ends ? ender : finisher).sync();
            settle();

            for (auto& pc : pcs) {
                const auto item = pc.items()[id];
                EXPECT_EQ(item.status, core::Status::Done) << id;
                EXPECT_EQ(item, first.items()[id]) << id;
            }
        }
    }
}

TEST_F(Devices, KeepEachSettingChangedOnAnotherDeviceWhileBothWereOffline)
{
    sign_in_all();
    settle();

    // Each device changes settings of its own while the server is away.
    server.kill();
    must(first.store().change_settings([](auto& settings) { settings.theme = "Dark"; }));
    pass(1s);
    must(second.store().change_settings([](auto& settings) { settings.week_numbers = true; }));
    must(second.store().change_settings([](auto& settings) { settings.later_days = 20; }));
    come_back_online();

    for (auto& pc : pcs) {
        pc.rig.restart();
        EXPECT_EQ(pc.store().settings().theme, "Dark");
        EXPECT_TRUE(pc.store().settings().week_numbers);
        EXPECT_EQ(pc.store().settings().later_days, 20);
    }
}

TEST_F(Devices, KeepASettingChangedElsewhereWhenThisDevicesLastRequestFailed)
{
    sign_in_all();
    settle();

    pass(1s);
    must(second.rig.call("set_later_days", json::Object{{"days", 45}}));
    second.sync();
    // The first device has not heard of it when its own change fails to go, a moment later.
    pass(1s);
    must(first.rig.call("set_theme", json::Object{{"theme", "Dark"}}));
    first.sync(Network::DropsRequest);
    pass(1s);
    first.sync();
    settle();

    for (auto& pc : pcs) {
        EXPECT_EQ(pc.store().settings().later_days, 45);
        EXPECT_EQ(pc.store().settings().theme, "Dark");
    }
}

TEST_F(Devices, KeepALaterChangeOfASettingOverItsOwnEarlierValueThatCameBackFromAnotherDevice)
{
    // The third device's clock is ahead, so what it sends is stamped newer than anything of the first.
    pcs[2].rig.clock().advance(6min);
    sign_in_all();
    settle();

    // The first device's answer is lost in each of these ways, once or twice before its value comes back.
    // The last is changed back to the value that the devices last agreed on.
    for (const auto lost : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(lost);
        const int first_value = 60 + lost;
        const int last_value = lost == 4 ? 43 : 40 + lost;
        must(first.rig.call("set_later_days", json::Object{{"days", first_value}}));
        switch (lost) {
        case 0:
        case 4: first.sync(Network::DropsAnswer); break;
        case 1:
            first.sync(Network::DropsAnswer);
            first.rig.restart();
            break;
        case 2: {
            const test::Unwritable full_disk(first.store().items_path());
            first.sync();
            break;
        }
        default:
            first.sync(Network::DropsAnswer);
            pass(1s);
            must(first.rig.call("set_later_days", json::Object{{"days", 50}}));
            first.sync(Network::DropsAnswer);
        }
        // Another device hears of it and changes another key.
        pass(1s);
        pcs[2].sync();
        must(pcs[2].rig.call("set_keep_finished", json::Object{{"keep", lost % 2 == 0}}));
        pcs[2].sync();
        // The person then changes the first device's value again.
        pass(1s);
        must(first.rig.call("set_later_days", json::Object{{"days", last_value}}));
        first.sync();
        settle();

        for (auto& pc : pcs) {
            EXPECT_EQ(pc.store().settings().later_days, last_value);
            EXPECT_EQ(pc.store().settings().keep_finished, lost % 2 == 0);
        }
    }
}

TEST_F(Devices, KeepALaterChangeElsewhereOfASettingThatAnAnswerLeftHalfInstalledBroughtBefore)
{
    sign_in_all();
    settle();

    pass(1s);
    must(second.rig.call("set_later_days", json::Object{{"days", 45}}));
    second.add("brought-along");
    second.sync();
    {
        // The answer's settings are written, and then its items can't be.
        const test::Unwritable full_disk(first.store().items_path());
        first.sync();
    }
    pass(1s);
    must(second.rig.call("set_later_days", json::Object{{"days", 50}}));
    second.sync();
    pass(1s);
    first.sync();
    settle();

    for (auto& pc : pcs) {
        EXPECT_EQ(pc.store().settings().later_days, 50);
        EXPECT_TRUE(pc.items().contains("brought-along"));
    }
}

TEST_F(Devices, KeepOneLabelRenamedAfterTheAnswerToItsArrivalWasLost)
{
    sign_in_all();
    settle();
    const auto label = first.add_label("Made here");
    first.sync(Network::DropsAnswer);
    pass(1s);
    first.rename_label(label, "Renamed here");
    second.sync();
    first.sync();
    settle();

    for (auto& pc : pcs) {
        EXPECT_EQ(pc.label_name(label), "Renamed here");
        EXPECT_EQ(pc.store().settings().labels.size(), 2);
    }
}

/// How often the device sends its new label again, each time after a restart and without an answer, before the
/// label is renamed elsewhere. Each send after a restart goes with its own stamp, and the account took only the first.
/// They are this device's first labels, or the account has labels agreed before: with none, it took them whole.
struct Arrival {
    int restarts;
    bool first_labels;

    friend void PrintTo(const Arrival& arrival, std::ostream* out)
    {
        *out << (arrival.first_labels ? "the first labels" : "labels agreed before") << ", sent again "
             << arrival.restarts << " times";
    }
};

class LabelArrival : public Devices, public testing::WithParamInterface<Arrival> {};

TEST_P(LabelArrival, KeepsOneLabelRenamedElsewhereAfterTheAnswerToItsArrivalWasLost)
{
    for (auto& pc : pcs)
        pc.sign_in_by_itself(server);
    if (!GetParam().first_labels)
        settle();
    const auto label = first.add_label("Made here");
    first.add("tagged", label);
    first.sync(Network::DropsAnswer);
    for (int restart = 0; restart < GetParam().restarts; ++restart) {
        pass(1s);
        first.rig.restart();
        first.sync(Network::DropsAnswer);
    }
    second.sync();
    pass(1s);
    second.rename_label(label, "Renamed there");
    second.sync();
    first.sync();
    settle();

    for (auto& pc : pcs) {
        EXPECT_THAT(pc.store().settings().labels,
                    testing::Contains(testing::Field(&store::Label::name, "Renamed there")));
        EXPECT_EQ(pc.store().settings().labels.size(), 2);
        EXPECT_EQ(pc.label_name(pc.items()["tagged"].label), "Renamed there");
    }
}

INSTANTIATE_TEST_SUITE_P(SentAgain, LabelArrival,
                         testing::Values(Arrival{0, false}, Arrival{10, false}, Arrival{0, true}, Arrival{10, true}));

TEST_F(Devices, KeepALabelChosenElsewhereOverTheNewIdOfTheLabelThatAnItemArrivedWith)
{
    sign_in_all();
    const auto other = first.add_label("Other");
    settle();
    // Both make a label offline under the same id; the second's item reaches the account, its answer lost.
    const auto mine = second.add_label("Mine");
    first.add_label("Theirs");
    first.sync();
    second.add("tagged", mine);
    second.sync(Network::DropsAnswer);
    first.sync();
    pass(1s);
    // The person then gives the item another label there, which has yet to go when the label is renumbered here.
    first.edit("tagged", [&](core::Item& item) { item.label = other; });
    pass(1s);
    second.sync();
    settle();

    for (auto& pc : pcs) {
        EXPECT_EQ(pc.label_name(pc.items()["tagged"].label), "Other");
        EXPECT_EQ(pc.store().settings().labels.size(), 4);
    }
}

TEST_F(Devices, KeepALabelRenamedAgainAfterTheAnswerToItsFirstRenameWasLost)
{
    sign_in_all();
    const auto label = first.add_label("Agreed");
    settle();
    const auto rename = [&](std::string_view name) { first.rename_label(label, name); };
    rename("Renamed once");
    first.sync(Network::DropsAnswer);
    pass(1s);
    rename("Renamed again");
    first.sync();
    settle();

    for (auto& pc : pcs)
        EXPECT_EQ(pc.label_name(label), "Renamed again");
}

TEST_F(Devices, KeepASettingChangedWhileARequestWasUnderWayOverWhatItsAnswerBrings)
{
    sign_in_all();
    settle();
    // Before and at this device's first sync, when there is no document that the two last agreed on.
    for (const bool agreed_before : {true, false}) {
        if (!agreed_before) {
            (void)first.store().change_sync_state([](store::State& state) {
                state.settings.reset();
                state.settings_updated = 0;
            });
        }
        const auto later_days = agreed_before ? 77 : 78;
        must(first.rig.call("set_later_days", json::Object{{"days", 43}}));
        pass(1s);
        must(second.rig.call("set_theme", json::Object{{"theme", agreed_before ? "Dark" : "Light"}}));
        second.sync();
        pass(1s);
        first.sync(Network::Works, [&] {
            pass(1ms);
            must(first.rig.call("set_later_days", json::Object{{"days", later_days}}));
        });
        EXPECT_EQ(first.store().settings().later_days, later_days);
        settle();
        for (auto& pc : pcs) {
            EXPECT_EQ(pc.store().settings().later_days, later_days);
            EXPECT_EQ(pc.store().settings().theme, agreed_before ? "Dark" : "Light");
        }
    }
}

TEST_F(Devices, AgreeOnASettingChangedOnBothOfflineAndKeepWhatEachChangedBesides)
{
    sign_in_all();
    must(first.store().change_settings([](auto& settings) { settings.later_days = 10; }));
    settle();

    server.kill();
    must(first.store().change_settings([](auto& settings) {
        settings.later_days = 30;
        settings.keep_finished = true;
    }));
    pass(1s);
    must(second.store().change_settings([](auto& settings) {
        settings.later_days = 40;
        settings.start = "Week";
    }));
    server.start();
    pass(1s);
    second.sync();
    pass(1s);
    first.sync();
    settle();

    for (auto& pc : pcs) {
        EXPECT_EQ(pc.store().settings().later_days, first.store().settings().later_days);
        EXPECT_TRUE(pc.store().settings().keep_finished);
        EXPECT_EQ(pc.store().settings().start, "Week");
    }
}

TEST_F(Devices, KeepWhatEachChangedOfTheCalendarsWhileBothWereOffline)
{
    sign_in_all();
    const auto change_calendars = [](Pc& pc, const std::function<void(std::vector<store::Calendar>&)>& change) {
        auto calendars = pc.store().lock_calendars();
        change(calendars.records());
        must(calendars.save());
    };
    change_calendars(first, [](auto& calendars) {
        calendars = {{.id = core::CalendarId{1}, .url = "club"}, {.id = core::CalendarId{2}, .url = "school"}};
    });
    settle();

    server.kill();
    change_calendars(first, [](auto& calendars) {
        calendars[0].hidden = true;
        calendars.push_back({.id = core::CalendarId{3}, .url = "choir"});
    });
    pass(1s);
    change_calendars(second, [](auto& calendars) {
        calendars[0].name = "Tennis";
        calendars[1].color = "teal";
        calendars.push_back({.id = core::CalendarId{3}, .url = "gym"});
    });
    come_back_online();

    for (auto& pc : pcs) {
        pc.rig.restart();
        const auto calendars = pc.store().lock_calendars().records();
        ASSERT_EQ(calendars.size(), 4U);
        EXPECT_TRUE(calendars[0].hidden);
        EXPECT_EQ(calendars[0].name, "Tennis");
        EXPECT_EQ(calendars[1].color, "teal");
        std::set<std::string> urls;
        std::set<std::uint64_t> ids;
        for (const auto& calendar : calendars) {
            urls.insert(calendar.url);
            ids.insert(calendar.id.value);
        }
        EXPECT_THAT(urls, ElementsAre("choir", "club", "gym", "school"));
        EXPECT_EQ(ids.size(), 4U) << "each its own number";
    }
}

TEST_F(Devices, KeepOneCalendarThatEachSubscribedToApartUnderAnotherSpelling)
{
    // A web server reads "%7E" as "~".
    test::WebServer feeds;
    for (const auto* path : {"/~ann/team.ics", "/%7Eann/team.ics"})
        feeds.serve(path, "BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:a\nDTSTART:20260302T150000\nEND:VEVENT\n"
                          "BEGIN:VEVENT\nUID:b\nDTSTART:20260303T150000\nEND:VEVENT\nEND:VCALENDAR\n");
    const auto port = feeds.port();
    sign_in_all();
    settle();

    server.kill();
    must(first.rig.context().subscriptions.subscribe(fmt::format("http://localhost:{}/~ann/team.ics", port)));
    pass(1s);
    must(second.rig.context().subscriptions.subscribe(fmt::format("webcal://LOCALHOST:{}/%7Eann/team.ics#x", port)));
    come_back_online();

    for (auto& pc : pcs) {
        const auto calendars = pc.store().lock_calendars().records();
        ASSERT_EQ(calendars.size(), 1U);
        EXPECT_EQ(calendars[0].url, first.store().lock_calendars().records().at(0).url);
        EXPECT_EQ(error_of(pc.rig.context().subscriptions.subscribe(
                      fmt::format("http://localhost:{}/%7eann/team.ics", port))),
                  "You're subscribed to that calendar already.");
    }
    for (auto* pc : {&first, &second}) {
        const auto items = pc->store().lock_items();
        EXPECT_EQ(std::ranges::count_if(items, [](const auto& entry) { return entry.calendar.has_value(); }), 2);
    }
}

TEST_F(Devices, KeepOneCalendarWhereOneSubscribedToAnAddressThatMovedForGoodAndTheOtherToWhereItMoved)
{
    test::WebServer feeds;
    feeds.serve("/new.ics",
                "BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:a\nDTSTART:20260302T150000\nEND:VEVENT\nEND:VCALENDAR\n");
    feeds.serve("/old.ics", {.status = 301, .headers = {{"Location", feeds.url("/new.ics")}}});
    sign_in_all();
    settle();

    for (auto [one, other] : {std::pair{&first, &second}, std::pair{&second, &first}}) {
        server.kill();
        must(one->rig.context().subscriptions.subscribe(feeds.url("/old.ics")));
        pass(1s);
        must(other->rig.context().subscriptions.subscribe(feeds.url("/new.ics")));
        come_back_online();
        // Each device fetches what it was given, as its timed round would.
        for (auto& pc : pcs) {
            for (const auto& calendar : pc.store().lock_calendars().records())
                (void)pc.rig.context().subscriptions.refresh(calendar.id);
        }
        settle();

        for (auto& pc : pcs) {
            EXPECT_EQ(pc.store().lock_calendars().records().size(), 1U);
            const auto items = pc.store().lock_items();
            EXPECT_EQ(std::ranges::count_if(items, [](const auto& entry) { return entry.calendar.has_value(); }), 1);
        }
        for (auto& pc : pcs) {
            for (const auto& calendar : pc.store().lock_calendars().records())
                must(pc.rig.context().subscriptions.unsubscribe(calendar.id));
        }
        settle();
    }
}

TEST_F(Devices, KeepBothSidesAtAFirstSignIn)
{
    for (auto [pc, name] : {std::pair{&first, "Work"}, std::pair{&second, "Home"}}) {
        pc->add(name, pc->add_label(name));
        auto calendars = pc->store().lock_calendars();
        calendars.records() = {{.id = core::CalendarId{1}, .url = name}};
        must(calendars.save());
    }
    must(first.rig.store().change_settings([](auto& settings) { settings.theme = "Dark"; }));
    sign_in_all();
    settle();

    for (auto& pc : pcs) {
        for (const auto* name : {"Work", "Home"})
            EXPECT_EQ(pc.label_name(pc.items()[name].label), name);
        EXPECT_EQ(pc.store().lock_calendars().records().size(), 2);
        EXPECT_EQ(pc.store().settings().theme, "Dark");
    }
}

/// Whether the program ends between the sign-in and the answer to its first sync.
enum class Ended : bool { No, BeforeTheAnswer };

class Replacing : public Devices, public testing::WithParamInterface<Ended> {};

TEST_P(Replacing, ReplacesOneSideByTheOtherWhenAsked)
{
    for (auto [pc, how] : {std::pair{&first, "both"}, std::pair{&second, "account"}, std::pair{&pcs[2], "device"}}) {
        pc->add(how);
        pc->sign_in(server, how);
        pass(1s);
        if (GetParam() == Ended::BeforeTheAnswer) {
            pc->sync(Network::DropsRequest);
            pc->rig.restart();
        }
        pc->sync();
    }
    settle();
    for (auto& pc : pcs)
        EXPECT_THAT(pc.ids(), ElementsAre("account"));
}

INSTANTIATE_TEST_SUITE_P(Program, Replacing, testing::Values(Ended::No, Ended::BeforeTheAnswer));

TEST_F(Devices, KeepWhatWasMadeHereAfterChoosingToReplaceItThoughTheReplacementWentDaysLater)
{
    first.add("account");
    first.sign_in(server);
    first.sync();
    second.add("replaced");
    second.sign_in(server, "device");
    second.sync(Network::DropsRequest);
    second.rig.restart();
    pass(24h);
    second.add("made later", second.add_label("Trip"));
    second.rig.restart();
    second.sync();
    settle();
    for (auto* pc : {&first, &second}) {
        EXPECT_THAT(pc->ids(), ElementsAre("account", "made later"));
        EXPECT_EQ(pc->items()["made later"].label, core::default_label) << "the labels of this device were replaced";
    }
}

TEST_F(Devices, GetTheAccountsDataBackAfterTheirFilesWereDamaged)
{
    sign_in_all();
    first.add("a", first.add_label("Work"));
    settle();
    must(first.store().change_settings([](auto& settings) { settings.theme = "Dark"; }));
    first.store().lock_calendars().records() = {{.id = core::CalendarId{1}, .url = "feed"}};
    settle();

    for (const auto& path :
         {second.store().items_path(), second.store().settings_path(), second.store().calendars_path()})
        must(files::replace(path, "damaged"));
    second.rig.restart();
    settle();

    for (auto& pc : pcs) {
        EXPECT_EQ(pc.label_name(pc.items()["a"].label), "Work");
        EXPECT_EQ(pc.store().settings().theme, "Dark");
        EXPECT_EQ(pc.store().lock_calendars().records().size(), 1);
    }
}

// A change to a series goes with the row that it made: the series that goes on from a split, or the occurrence moved
// out of it. A damaged file that kept the series' row but lost the other doesn't send the series' change alone,
// which would take those occurrences from every device.
TEST_F(Devices, KeepTheOccurrencesOfASeriesWhoseChangeLostTheRowThatItMadeToADamagedFile)
{
    const auto due = add_daily_series_everywhere();
    for (const auto* scope : {"Following", "This"}) {
        SCOPED_TRACE(scope);
        server.kill();
        first.move("series", due + 3 * 86'400, 30, scope);
        const auto text = must(files::read(first.store().items_path()));
        const auto ids = first.ids();
        const auto made = *std::ranges::find_if(ids, [](const std::string& id) { return id != "series"; });
        // The row made last is the file's last: a cut loses it.
        must(files::replace(first.store().items_path(), text.substr(0, text.rfind("\r\n  {", text.find(made)))));
        first.rig.restart();
        EXPECT_THAT(first.ids(), ElementsAre("series")) << "its alerts ring here meanwhile";
        come_back_online();
        for (auto& pc : pcs) {
            EXPECT_THAT(pc.ids(), ElementsAre("series"));
            EXPECT_EQ(pc.items()["series"].end_date, std::nullopt);
            EXPECT_THAT(pc.items()["series"].skip, IsEmpty());
        }
    }
}

/// Overwrites the start of each key's value in the device's sync.json with zeros, as where the disk lost a block.
void damage_sync_state(Pc& pc, const std::vector<std::string>& keys)
{
    auto text = must(files::read(pc.store().state_path()));
    for (const auto& key : keys) {
        const auto at = text.find(fmt::format("\n  \"{}\": ", key));
        ASSERT_NE(at, std::string::npos) << key;
        text.replace(at + key.size() + 7, 4, std::string(4, '\0'));
    }
    must(files::replace(pc.store().state_path(), text));
}

// A sync.json damaged on the disk loses only the keys that the damage falls into. What had yet to go still goes,
// though the records of it were among them: the device sends all it holds whole, as at a first sign-in (the later
// of each key wins), and the deletions in Recently deleted.
TEST_F(Devices, SendWhatHadYetToGoThoughTheSyncStateWasDamaged)
{
    const std::pair<const char*, std::vector<std::string>> damages[]{
        {"nothing of the records", {"Labels"}},
        {"the changes", {"Dirty"}},
        {"the deletions", {"Deleted"}},
        {"both, and the version", {"Dirty", "Deleted", "Version"}},
        {"the session", {"Token"}},
    };
    sign_in_all();
    for (const auto& [name, keys] : damages) {
        SCOPED_TRACE(name);
        const auto edited = fmt::format("edited {}", name);
        const auto deleted = fmt::format("deleted {}", name);
        const auto made = fmt::format("made offline {}", name);
        first.add(edited);
        first.add(deleted);
        settle();

        // Changes here that have yet to go, while another device changes the item after them.
        first.change(edited, [](core::Item& item) { item.title = "renamed here"; });
        first.remove(deleted);
        first.add(made);
        pass(1s);
        second.change(edited, [](core::Item& item) { item.description = "noted elsewhere"; });
        second.sync();
        damage_sync_state(first, keys);
        first.rig.restart();
        EXPECT_THAT(first.store().take_files_read_in_part(), ElementsAre(first.store().state_path()));
        if (keys.front() == "Token") {
            // Signed out, as by the server, with everything that had yet to go kept for the next sign-in.
            EXPECT_TRUE(first.store().sync_state()->awaits_sign_in);
            first.sign_in(server);
        } else {
            EXPECT_TRUE(first.store().sync_state()->is_signed_in());
        }
        settle();

        for (auto& pc : pcs) {
            EXPECT_THAT(pc.ids(), ElementsAre(edited, made));
            EXPECT_EQ(pc.items()[edited].title, "renamed here");
            EXPECT_EQ(pc.items()[edited].description, "noted elsewhere");
        }
        first.remove(edited);
        first.remove(made);
        settle();
    }
}

// A device without a session keeps the address in its sync.json. Signed out from another device, it kept nothing
// else, and damage in the file leaves it signed out: awaiting a sign-in that went on where it left off, it would send
// nothing made since, which it never noted for sync. Signed out by the server, it kept its version and what had yet
// to go, and still awaits that sign-in though the damage took the key that says so: signed out, it would bring back
// from the account what was deleted meanwhile.
TEST_F(Devices, AwaitASignInAfterADamagedSyncStateOnlyWhereOneWasAwaited)
{
    const struct {
        const char* name;
        bool by_the_server;
        const char* damaged;
    } roads[]{
        {"signed out from another device", false, "Labels"},
        {"signed out by the server", true, "AwaitsSignIn"},
    };
    sign_in_all();
    for (const auto& [name, by_the_server, damaged] : roads) {
        SCOPED_TRACE(name);
        const auto kept = fmt::format("kept {}", name);
        const auto deleted = fmt::format("deleted {}", name);
        const auto made = fmt::format("made {}", name);
        first.add(kept);
        first.add(deleted);
        settle();
        if (by_the_server) {
            sign_out_by_the_server(first);
            first.sync();
            ASSERT_TRUE(first.store().sync_state()->awaits_sign_in);
            first.remove(deleted);
        } else {
            // As the device is left once its data is removed.
            must(first.store().change_sync_state([](store::State& state) {
                store::State left{
                    .email = state.email, .key = state.key, .key_id = state.key_id, .device_key = state.device_key};
                state = std::move(left);
            }));
            for (auto& pc : pcs)
                pc.remove(deleted);
            settle();
        }
        first.add(made);

        damage_sync_state(first, {damaged});
        first.rig.restart();
        EXPECT_THAT(first.store().take_files_read_in_part(), ElementsAre(first.store().state_path()));
        EXPECT_EQ(first.store().sync_state()->awaits_sign_in, by_the_server);

        first.sign_in(server);
        settle();
        for (auto& pc : pcs)
            EXPECT_THAT(pc.ids(), UnorderedElementsAre(kept, made));
        first.remove(kept);
        first.remove(made);
        settle();
    }
}

TEST_F(Devices, PassDeletionsAndPurgesOnButNotASignOut)
{
    sign_in_all();
    first.add("deleted");
    first.add("kept");
    settle();
    first.remove("deleted");
    settle();
    EXPECT_EQ(second.store().lock_items().deleted().load().size(), 1);

    must(first.rig.call("forget", R"({"id":null})"));
    settle();
    EXPECT_THAT(second.store().lock_items().deleted().load(), IsEmpty());

    const auto token = *first.store().sync_state()->token;
    must(first.rig.call("sign_out"));
    EXPECT_FALSE(post_sync_message(first.store(), token, R"({"Version":0,"Key":"kid"})"));
    first.sign_in(server);
    settle();
    for (auto& pc : pcs)
        EXPECT_THAT(pc.ids(), ElementsAre("kept"));
}

TEST_F(Devices, LeaveNothingToRestoreOfASplitThatWasUndone)
{
    sign_in_all();
    first.add("series");
    first.change("series", [](core::Item& item) { item.repeat = core::Repeat::Daily; });
    settle();
    const auto number = first.store().lock_items().find_by_id("series")->number;
    std::ignore = first.rig.take_events();
    must(first.rig.call("move_item", json::Object{{"id", number.value},
                                                  {"at", iso_date_time(first.items()["series"].due + 3 * 86'400)},
                                                  {"by", 30},
                                                  {"scope", "Following"},
                                                  {"grow", false}}));
    json::Value notice;
    for (const auto& event : first.rig.take_events()) {
        if (event.name == "undoable")
            notice = must(json::parse(event.payload));
    }
    settle();
    EXPECT_EQ(second.ids().size(), 2U);

    must(first.rig.call("undo", json::Object{{"id", notice["id"]}}));
    settle();
    for (auto& pc : pcs) {
        EXPECT_THAT(pc.ids(), ElementsAre("series"));
        EXPECT_EQ(must(pc.rig.call("deleted")), json::Array{});
        EXPECT_FALSE(pc.items()["series"].end_date);
    }
}

TEST_F(Devices, CarryADateDeletedElsewhereOverASplitOnceAndNotAgainAfterTheNewSeriesMoves)
{
    const auto due = add_daily_series_everywhere();

    // The first device moves the series from its fourth day on half an hour later; the second, that hasn't heard of
    // it, deletes the sixth day.
    server.kill();
    first.move("series", due + 3 * 86'400, 30, "Following");
    pass(1s);
    second.delete_occurrence("series", due + 5 * 86'400);
    come_back_online();
    const auto ids = first.ids();
    ASSERT_EQ(ids.size(), 2U);
    const auto next = ids[0] == "series" ? ids[1] : ids[0];
    EXPECT_THAT(first.items()[next].skip, ElementsAre(Date(due) + 5));

    // The new series then moves a day later, its deleted day with it: the sixth day is an occurrence again.
    pass(1s);
    first.move(next, first.items()[next].due, 24 * 60, "All");
    settle();
    for (auto& pc : pcs)
        EXPECT_THAT(pc.items()[next].skip, ElementsAre(Date(due) + 6));
}

TEST_F(Devices, CarryADateDeletedElsewhereToTheSeriesThatHasItThoughTheSeriesWasSplitAgainBeforeIt)
{
    const auto due = add_daily_series_everywhere();

    // The first device splits the series on its seventh day, then again on its fourth, which it undoes or not; the
    // second, that has heard of none of it, deletes the ninth day.
    for (const bool undone : {false, true}) {
        SCOPED_TRACE(undone ? "undone" : "split");
        server.kill();
        first.move("series", due + 6 * 86'400, 30, "Following");
        pass(1s);
        std::ignore = first.rig.take_events();
        first.move("series", due + 3 * 86'400, 60, "Following");
        pass(1s);
        if (undone) {
            for (const auto& event : first.rig.take_events()) {
                if (event.name == "undoable")
                    must(first.rig.call("undo", json::Object{{"id", must(json::parse(event.payload))["id"]}}));
            }
            pass(1s);
        }
        second.delete_occurrence("series", due + 8 * 86'400);
        come_back_online();
        for (auto& pc : pcs) {
            std::map<Date, std::vector<Date>> skips;
            for (const auto& [id, item] : pc.items())
                skips[Date(item.due)] = item.skip;
            ASSERT_EQ(skips.size(), undone ? 2U : 3U);
            EXPECT_THAT(skips[Date(due) + 6], ElementsAre(Date(due) + 8));
        }
        // The next round starts again from the whole series.
        for (const auto& [id, item] : first.items()) {
            if (id != "series")
                first.remove(id);
        }
        first.edit("series", [](core::Item& item) {
            item.end_date.reset();
            item.skip.clear();
        });
        settle();
    }
}

/// Moves a daily series from its fourth day on, with the days after it, and gives the id of the series split off.
std::string split_from_fourth_day(Pc& pc, const std::string& series, DateTime due)
{
    const auto before = pc.ids();
    pc.move(series, due + 3 * 86'400, 30, "Following");
    for (const auto& id : pc.ids()) {
        if (!std::ranges::count(before, id))
            return id;
    }
    return {};
}

TEST_F(Devices, KeepDeletedASeriesSplitOffThoughADateDeletedElsewhereIsCarriedIntoIt)
{
    sign_in_all();
    auto& laptop = pcs[2];
    for (const bool deletion_first : {true, false}) {
        SCOPED_TRACE(deletion_first ? "the deletion first" : "the carry first");
        const std::string series = deletion_first ? "series" : "other series";
        first.add(series);
        first.change(series, [](core::Item& item) { item.repeat = core::Repeat::Daily; });
        settle();
        const auto due = first.items()[series].due;

        // The first device splits the series from its fourth day on, and the laptop hears of it; the second, that
        // hasn't, deletes the sixth day of the whole series. The laptop then deletes what was split off.
        const auto next = split_from_fourth_day(first, series, due);
        first.sync();
        laptop.sync();
        pass(1s);
        second.delete_occurrence(series, due + 5 * 86'400);
        second.sync();
        pass(1s);
        laptop.remove(next);

        // The first device hears of the sixth day before it hears of the deletion, and carries the day into the
        // series that it split off; that change and the deletion reach the account in either order.
        pass(1s);
        first.sync();
        ASSERT_THAT(first.items()[next].skip, ElementsAre(Date(due) + 5));
        pass(1s);
        (deletion_first ? laptop : first).sync();
        pass(1s);
        (deletion_first ? first : laptop).sync();
        settle();
        for (auto& pc : pcs)
            EXPECT_FALSE(pc.items().contains(next));
        EXPECT_TRUE(std::ranges::count(laptop.store().lock_items().deleted().load(),
                                       std::optional<std::string_view>(next), &store::Gone::id));

        // Put back, it is back on every device.
        must(laptop.rig.call("restore", json::Object{{"id", next}}));
        settle();
        ASSERT_TRUE(laptop.items().contains(next));
        for (auto& pc : pcs)
            EXPECT_EQ(pc.items()[next], laptop.items()[next]);
    }
}

TEST_F(Devices, CarryADateIntoASeriesSplitOffThatAnotherDeviceDeletedAndPutBackMeanwhile)
{
    sign_in_all();
    auto& laptop = pcs[2];
    first.add("series");
    first.change("series", [](core::Item& item) { item.repeat = core::Repeat::Daily; });
    settle();
    const auto due = first.items()["series"].due;
    const auto next = split_from_fourth_day(first, "series", due);
    first.sync();
    laptop.sync();
    pass(1s);
    second.delete_occurrence("series", due + 5 * 86'400);
    second.sync();
    pass(1s);
    // The first device hears of the sixth day; before its carry reaches the account, the laptop deletes the series
    // split off and puts it back.
    bool once = false;
    first.sync(Network::Works, [&] {
        if (std::exchange(once, true))
            return;
        laptop.sync();
        laptop.remove(next);
        laptop.sync();
        pass(1min);
        must(laptop.rig.call("restore", json::Object{{"id", next}}));
        laptop.sync();
        pass(1min);
    });
    ASSERT_THAT(first.items()[next].skip, ElementsAre(Date(due) + 5));
    pass(1min);
    settle();
    for (auto& pc : pcs) {
        ASSERT_TRUE(pc.items().contains(next));
        EXPECT_THAT(pc.items()[next].skip, ElementsAre(Date(due) + 5));
    }
}

TEST_F(Devices, RestoreAndForgetWhatAnotherDeviceDeletedByAClockAhead)
{
    sign_in_all();
    for (const auto* id : {"restored", "forgotten"})
        first.add(id);
    settle();
    first.rig.clock().advance(3h);
    first.remove("restored");
    first.remove("forgotten");
    settle();

    // This device's clock is three hours behind the one that deleted them.
    must(second.rig.call("restore", json::Object{{"id", "restored"}}));
    must(second.rig.call("forget", json::Object{{"id", "forgotten"}}));
    settle();
    for (auto& pc : pcs) {
        EXPECT_THAT(pc.ids(), ElementsAre("restored"));
        EXPECT_EQ(must(pc.rig.call("deleted")), json::Array{});
    }
}

TEST_F(Devices, KeepWhatADeviceChangedOfflineAfterADeletionThroughARestoreOnAnother)
{
    sign_in_all();
    auto& third = pcs[2];
    const std::string edited = "edited offline after the deletion";
    for (const bool edit_goes_first : {true, false}) {
        const auto id = edit_goes_first ? "edit goes first" : "restore goes first";
        first.add(id);
        settle();
        first.remove(id);
        first.sync();
        third.sync();
        pass(1min);
        second.change(id, [&](core::Item& item) { item.title = edited; });
        pass(1min);
        must(third.rig.call("restore", json::Object{{"id", id}}));
        for (auto* pc : edit_goes_first ? std::array{&second, &third} : std::array{&third, &second})
            pc->sync();
        settle();
        for (auto& pc : pcs)
            EXPECT_EQ(pc.items()[id].title, edited) << id;
    }

    // A restore still holds against a removal for good that another device made before it.
    first.add("forgotten, then restored");
    settle();
    first.remove("forgotten, then restored");
    settle();
    pass(1min);
    must(first.rig.call("forget", json::Object{{"id", "forgotten, then restored"}}));
    first.sync();
    pass(1min);
    must(third.rig.call("restore", json::Object{{"id", "forgotten, then restored"}}));
    settle();
    for (auto& pc : pcs) {
        EXPECT_TRUE(pc.items().contains("forgotten, then restored"));
        EXPECT_EQ(must(pc.rig.call("deleted")), json::Array{});
    }
}

TEST_F(Devices, KeepAnItemRestoredWithoutHearingOfALaterDeletionElsewhere)
{
    sign_in_all();
    const auto restore = [&](Pc& pc, const std::string& id) { must(pc.rig.call("restore", json::Object{{"id", id}})); };
    const auto deleted_again_elsewhere = [&](const std::string& id) {
        second.sync();
        pass(1min);
        restore(second, id);
        pass(1min);
        second.remove(id);
        second.sync();
        pass(1min);
    };
    for (const std::string id : {"its deletion's answer lost", "restored while the answer was on its way"}) {
        first.add(id);
        settle();
        first.remove(id);
        if (id == "its deletion's answer lost") {
            first.sync(Network::DropsAnswer);
            deleted_again_elsewhere(id);
            restore(first, id);
        } else {
            first.sync();
            deleted_again_elsewhere(id);
            // The answer brings the later deletion, which the person hadn't heard of when they restored.
            first.sync(Network::Works, [&] { restore(first, id); });
        }
        settle();
        for (auto& pc : pcs)
            EXPECT_TRUE(pc.items().contains(id)) << id;
    }
}

TEST_F(Devices, KeepAnItemRestoredWithoutHearingOfALaterDeletionThoughThatDeletionIsRemovedForGood)
{
    sign_in_all();
    first.add("Tea");
    settle();
    first.remove("Tea");
    first.sync(Network::DropsAnswer);
    second.sync();
    pass(1min);
    must(second.rig.call("restore", json::Object{{"id", "Tea"}}));
    pass(1min);
    second.remove("Tea");
    second.sync();
    pass(1min);
    must(first.rig.call("restore", json::Object{{"id", "Tea"}}));
    first.sync();
    // Before hearing of the restore.
    must(second.rig.call("forget", json::Object{{"id", "Tea"}}));
    second.sync();
    settle();
    for (auto& pc : pcs)
        EXPECT_TRUE(pc.items().contains("Tea"));
}

TEST_F(Devices, KeepAnItemRestoredThoughADeviceThatHadNotHeardOfTheRestoreDeletesItAfterwards)
{
    sign_in_all();
    const auto call = [](Pc& pc, const char* command, const std::string& id) {
        must(pc.rig.call(command, json::Object{{"id", id}}));
    };
    for (const std::string id : {"deleted again", "deleted again and removed for good"}) {
        first.add(id);
        settle();
        first.remove(id);
        settle();
        // Offline, the second device puts it back and deletes it again; the first puts it back meanwhile.
        pass(1min);
        call(second, "restore", id);
        pass(1min);
        call(first, "restore", id);
        first.sync();
        pass(1min);
        second.remove(id);
        if (id == "deleted again and removed for good") {
            pass(1min);
            call(second, "forget", id);
        }
        second.sync();
        settle();
        for (auto& pc : pcs)
            EXPECT_TRUE(pc.items().contains(id)) << id;
    }
}

TEST_F(Devices, KeepAChangeMadeElsewhereAfterARestoreThatTheRestoringDeviceEditsBeforeHearingOfIt)
{
    sign_in_all();
    const auto restore = [](Pc& pc, const std::string& id) { must(pc.rig.call("restore", json::Object{{"id", id}})); };
    for (const std::string id : {"its answer lost", "restored elsewhere too"}) {
        first.add(id);
        settle();
        // The deletion reaches the account, its answer lost: a restore goes whole then, until an answer comes.
        first.remove(id);
        first.sync(Network::DropsAnswer);
        pass(1min);
        if (id == "its answer lost") {
            restore(first, id);
            first.sync(Network::DropsAnswer);
        } else {
            second.sync();
            restore(second, id);
            second.sync();
            restore(first, id);
        }
        pass(1min);
        second.sync();
        ASSERT_TRUE(second.items().contains(id));
        second.edit(id, [](core::Item& item) { item.due += 86'400; });
        second.sync();
        const auto moved = second.items()[id].due;
        pass(1min);
        first.edit(id, [](core::Item& item) { item.title = "Dentist at noon"; });
        settle();
        for (auto& pc : pcs) {
            EXPECT_EQ(pc.items()[id].due, moved) << id;
            EXPECT_EQ(pc.items()[id].title, "Dentist at noon") << id;
        }
    }
}

TEST_F(Devices, KeepAChangeMadeElsewhereAfterARestoreWhoseDeletionNeverReachedTheAccountThoughTheRestoreIsEditedLater)
{
    sign_in_all();
    const auto restore = [](Pc& pc, const std::string& id) { must(pc.rig.call("restore", json::Object{{"id", id}})); };
    struct Road {
        const char* name;
        /// The restore reached the account, and its answer was lost.
        bool restore_arrived;
        /// The other device's change reaches the account after the restoring device's later edit.
        bool other_comes_last;
    };
    for (const auto& road : {Road{"offline throughout", false, false}, Road{"the restore's answer lost", true, false},
                             Road{"the rename arriving last", false, true},
                             Road{"the restore's answer lost, the rename arriving last", true, true}}) {
        const std::string id = road.name;
        first.add(id);
        settle();
        // The deletion never goes: the restore goes whole, until an answer comes.
        first.remove(id);
        first.sync(Network::DropsRequest);
        pass(1min);
        restore(first, id);
        if (road.restore_arrived)
            first.sync(Network::DropsAnswer);
        pass(1min);
        second.sync();
        second.edit(id, [](core::Item& item) { item.title = "Dentist at noon"; });
        if (!road.other_comes_last)
            second.sync();
        pass(1min);
        first.edit(id, [](core::Item& item) { item.due += 86'400; });
        const auto moved = first.items()[id].due;
        first.sync();
        settle();

        for (auto& pc : pcs) {
            EXPECT_EQ(pc.items()[id].title, "Dentist at noon") << id;
            EXPECT_EQ(pc.items()[id].due, moved) << id;
        }
    }
}

TEST_F(Devices, KeepWhatEachDeviceChangedOfAnItemThatBothPutBackWhileAway)
{
    sign_in_all();
    auto& laptop = first;
    auto& desk = second;
    const auto restore = [](Pc& pc, const std::string& id) { must(pc.rig.call("restore", json::Object{{"id", id}})); };
    struct Road {
        const char* name;
        bool desk_first;
        /// The answers to the desk's deletion and to its restore lost: its restore goes whole, and again.
        bool answers_lost;
    };
    for (const std::string change : {"moved a day", "marked done", "an occurrence moved"}) {
        for (const auto& road : {Road{"the desk first", true, false}, Road{"the laptop first", false, false},
                                 Road{"the desk first, its answers lost", true, true}}) {
            const auto id = change + ", " + road.name;
            laptop.add(id);
            if (change == "an occurrence moved")
                laptop.change(id, [](core::Item& item) { item.repeat = core::Repeat::Daily; });
            settle();
            const auto due = laptop.items()[id].due;
            desk.remove(id);
            desk.sync(road.answers_lost ? Network::DropsAnswer : Network::Works);
            laptop.sync();
            pass(1min);

            // Offline, both put it back: the laptop renames it, the desk changes it later.
            restore(laptop, id);
            laptop.edit(id, [](core::Item& item) { item.title = "Dentist at noon"; });
            pass(1min);
            restore(desk, id);
            if (change == "moved a day") {
                desk.edit(id, [](core::Item& item) { item.due += 86'400; });
            } else if (change == "marked done") {
                const auto number = desk.store().lock_items().find_by_id(id)->number;
                must(desk.rig.call("complete", json::Object{{"ids", json::Array{number.value}}}));
            } else {
                desk.move(id, due + 86'400, 60, "This");
            }
            pass(1min);
            if (road.desk_first) {
                desk.sync(road.answers_lost ? Network::DropsAnswer : Network::Works);
                laptop.sync();
            } else {
                laptop.sync();
                desk.sync();
            }
            settle();

            const auto agreed = laptop.items();
            EXPECT_EQ(agreed.at(id).title, "Dentist at noon") << id;
            if (change == "moved a day")
                EXPECT_EQ(agreed.at(id).due, due + 86'400) << id;
            else if (change == "marked done")
                EXPECT_EQ(agreed.at(id).status, core::Status::Done) << id;
            else
                EXPECT_EQ(agreed.at(id).skip.size(), 1U) << id;
            for (auto& pc : pcs) {
                EXPECT_EQ(pc.items(), agreed) << id;
                EXPECT_EQ(must(pc.rig.call("deleted")), json::Array{}) << id;
            }
        }
    }
}

TEST_F(Devices, KeepTheLabelGivenToARestoredItemThoughAnEditUnheardOfItsDeletionBroughtItBackFirst)
{
    sign_in_all();
    const auto sport = first.add_label("Sport");
    first.add("Gym");
    settle();
    first.remove("Gym");
    first.sync();
    pass(1min);
    must(first.rig.call("restore", json::Object{{"id", "Gym"}}));
    first.edit("Gym", [&](core::Item& item) { item.label = sport; });
    pass(1min);
    // Never told of the deletion, the second device renames it, and its change reaches the account first.
    second.edit("Gym", [](core::Item& item) { item.title = "Gym at six"; });
    second.sync();
    first.sync();
    settle();
    for (auto& pc : pcs) {
        EXPECT_EQ(pc.label_name(pc.items()["Gym"].label), "Sport");
        EXPECT_EQ(pc.items()["Gym"].title, "Gym at six");
    }
}

TEST_F(Devices, AgreeOnAnItemPutBackElsewhereThatThisDeviceRemovedForGoodWhileItsRequestWasOut)
{
    sign_in_all();
    first.add("Tea");
    settle();
    second.remove("Tea");
    second.sync();
    pass(1min);
    must(second.rig.call("restore", json::Object{{"id", "Tea"}}));
    second.sync();
    pass(1min);
    // Not yet told of either, the person deletes it here: the restore holds, and the answer brings the item back,
    // while they remove it for good from Recently deleted.
    first.remove("Tea");
    first.sync(Network::Works, [&] { must(first.rig.call("forget", json::Object{{"id", "Tea"}})); });
    settle();
    for (auto& pc : pcs)
        EXPECT_TRUE(pc.items().contains("Tea"));
}

TEST_F(Devices, LetADeletionMadeWithTheRestoredItemInViewStandThoughTheRestoreMissedItsAnswer)
{
    sign_in_all();
    first.add("Tea");
    settle();
    first.remove("Tea");
    settle();
    must(first.rig.call("restore", json::Object{{"id", "Tea"}}));
    first.sync(Network::DropsAnswer);
    pass(1min);
    second.sync();
    ASSERT_TRUE(second.items().contains("Tea"));
    second.remove("Tea");
    second.sync();
    pass(1min);
    settle();
    for (auto& pc : pcs)
        EXPECT_FALSE(pc.items().contains("Tea"));
}

TEST_F(Devices, ListWhatWasDeletedTogetherInTheOrderOfTheListOnEveryDevice)
{
    const auto delete_together = [](Pc& pc, std::initializer_list<const char*> ids) {
        json::Array numbers;
        for (const auto* id : ids)
            numbers.emplace_back(pc.store().lock_items().find_by_id(id)->number.value);
        must(pc.rig.call("delete", json::Object{{"ids", std::move(numbers)}}));
    };
    const auto listed = [](Pc& pc) {
        std::string titles;
        const auto rows = must(pc.rig.call("deleted"));
        for (const auto& row : *rows.as_array())
            titles += row["title"].as_string()->substr(std::string_view("confidential ").size());
        return titles;
    };
    sign_in_all();
    for (const auto* id : {"a", "b", "c", "d", "e", "f"})
        first.add(id);
    settle();
    // Deleted here, on another device, and on one whose list a sync has changed since its last commit: the first three
    // leave the front of its list as three new ones join its end.
    delete_together(first, {"a", "b", "c"});
    for (const auto* id : {"g", "h", "i"})
        first.add(id);
    settle();
    EXPECT_EQ(listed(first), "abc");
    EXPECT_EQ(listed(second), "abc");

    delete_together(second, {"d", "e", "f", "g", "h", "i"});
    settle();
    for (auto& pc : pcs)
        EXPECT_EQ(listed(pc), "defghiabc");
}

TEST_F(Devices, KeepWhatAnotherDeviceDeletedForThirtyDaysFromItsDeletionNotFromItsArrival)
{
    sign_in_all();
    for (const auto* id : {"deleted long ago", "deleted lately"})
        first.add(id);
    settle();
    auto& away = pcs[2];
    first.remove("deleted long ago");
    first.sync();
    pass(std::chrono::days{40});
    first.remove("deleted lately");
    first.sync();
    pass(std::chrono::days{2});

    away.sync();
    const auto rows = must(away.rig.call("deleted"));
    EXPECT_EQ(rows, must(first.rig.call("deleted")));
    ASSERT_EQ(rows.as_array()->size(), 1);
    EXPECT_EQ(rows.as_array()->front()["title"], "confidential deleted lately");
}

TEST_F(Devices, CatchUpAfterAnOldCopyOfADevicesFilesIsPutBack)
{
    sign_in_all();
    for (const auto* id : {"kept", "renamed", "deleted"})
        first.add(id);
    settle();
    second.change("kept", [](core::Item& item) { item.description = "unsent when copied"; });
    const test::TempFolder copy;
    const auto folder = second.store().folder();
    std::filesystem::copy(folder, copy.path(), std::filesystem::copy_options::recursive);

    settle();
    second.change("renamed", [](core::Item& item) { item.title = "renamed after the copy"; });
    second.add("made after the copy", second.add_label("Work"));
    second.remove("deleted");
    settle();
    first.change("kept", [](core::Item& item) { item.description = "changed after the copy"; });
    first.add("made elsewhere");
    settle();

    second.rig.restart([&] {
        std::filesystem::remove_all(folder);
        std::filesystem::copy(copy.path(), folder, std::filesystem::copy_options::recursive);
    });
    settle();
    EXPECT_THAT(second.ids(), ElementsAre("kept", "made after the copy", "made elsewhere", "renamed"));
    for (auto& pc : pcs) {
        EXPECT_EQ(pc.items(), first.items());
        EXPECT_EQ(pc.items()["kept"].description, "changed after the copy");
        EXPECT_EQ(pc.items()["renamed"].title, "renamed after the copy");
        EXPECT_EQ(pc.label_name(pc.items()["made after the copy"].label), "Work");
    }
}

/// Saves the file as an earlier version does, which leaves out the keys that it doesn't know: of the object, or of
/// each object of the array.
void leave_out(const std::filesystem::path& path, std::initializer_list<std::string_view> keys)
{
    auto text = must(files::read(path));
    if (text.starts_with("\xEF\xBB\xBF"))
        text.erase(0, 3);
    auto value = must(json::parse(text));
    const auto leave_out_of = [&](json::Value& record) {
        for (const auto key : keys)
            record.as_object()->erase(key);
    };
    if (auto* records = value.as_array())
        std::ranges::for_each(*records, leave_out_of);
    else
        leave_out_of(value);
    must(files::write(path, json::to_text(value)));
}

TEST_F(Devices, TakeBackFromTheAccountWhatAnEarlierVersionLeftOutOfTheFilesHere)
{
    sign_in_all();
    first.add("fortnight");
    first.change("fortnight", [](core::Item& item) {
        item.repeat = core::Repeat::Weekly;
        item.interval = 2;
        item.days = {{Weekday::Monday, Weekday::Sunday}};
        item.week_start = Weekday::Monday;
        item.history = {{.start = item.due, .done = item.due}};
        item.earlier_done = 60;
        item.earlier_on_time = 4;
    });
    settle();
    ASSERT_EQ(second.items(), first.items());

    // An earlier version ran here and saved the files, without the keys that came after it.
    const auto items = second.store().items_path();
    const auto state = second.store().state_path();
    second.rig.restart([&] {
        leave_out(items, {"WeekStart", "EarlierDone", "EarlierOnTime"});
        leave_out(state, {"Form", "Checklists", "DeviceKey"});
    });
    ASSERT_EQ(second.items()["fortnight"].week_start, std::nullopt);
    settle();
    EXPECT_EQ(second.items(), first.items());

    // Once caught up, it asks only for what changed since.
    const auto version = second.store().sync_state()->version;
    second.rig.restart();
    EXPECT_EQ(second.store().sync_state()->version, version);
}

TEST_F(Devices, KeepWhatAnotherDeviceChangedWhenTheServerSignsThisOneOutJustAfterItSignedInAgain)
{
    sign_in_all();
    first.add("kept");
    settle();
    sign_out_by_the_server(first);
    first.sync();
    ASSERT_TRUE(first.store().sync_state()->awaits_sign_in);

    pass(1s);
    second.change("kept", [](core::Item& item) { item.zone = zones::Zone::find("America/New_York"); });
    second.sync();
    // Not told of that, the first device changes the title and signs in again, to be signed out before it syncs.
    pass(1s);
    first.change("kept", [](core::Item& item) { item.title = "changed while signed out"; });
    first.sign_in(server);
    sign_out_by_the_server(first);
    first.sync();
    first.sync();
    EXPECT_TRUE(first.store().sync_state()->awaits_sign_in);
    first.sign_in(server);
    settle();

    for (auto& pc : pcs) {
        EXPECT_EQ(pc.items()["kept"].title, "changed while signed out");
        EXPECT_EQ(pc.items()["kept"].zone, zones::Zone::find("America/New_York"));
    }
}

TEST_F(Devices, KeepTheUndoOfADoneWhoseAnswerWasLostBeforeTheServerSignedTheDeviceOut)
{
    for (auto& pc : pcs)
        pc.sign_in_by_itself(server);
    first.add("call");
    settle();
    complete(first, "call");
    first.sync(Network::DropsAnswer);
    sign_out_by_the_server(first);
    pass(1s);
    first.change("call", [](core::Item& item) { item.status = core::Status::Pending; });
    first.sync();
    ASSERT_TRUE(first.store().sync_state()->awaits_sign_in);
    first.sign_in_by_itself(server);
    settle();
    for (auto& pc : pcs)
        EXPECT_EQ(pc.items()["call"].status, core::Status::Pending);
}

TEST_F(Devices, KeepAnItemPutBackOnADeviceThatHadNotHeardItWasBackThoughItIsRemovedForGoodElsewhereMeanwhile)
{
    auto& third = pcs[2];
    const auto call = [](Pc& pc, const char* command) { must(pc.rig.call(command, json::Object{{"id", "Tea"}})); };
    delete_everywhere("Tea", first);
    sign_out_by_the_server(second);

    // The third device puts it back, and deletes it and removes it for good once signed out, which go later.
    pass(1min);
    call(third, "restore");
    third.sync();
    sign_out_by_the_server(third);
    pass(1min);
    third.remove("Tea");
    pass(1min);
    call(third, "forget");
    third.sync();
    ASSERT_TRUE(third.store().sync_state()->awaits_sign_in);

    // Not told that the item is back, the second puts it back from its own Recently deleted.
    second.sync();
    ASSERT_TRUE(second.store().sync_state()->awaits_sign_in);
    pass(1min);
    call(second, "restore");
    second.sign_in_by_itself(server);
    second.sync();
    third.sign_in_by_itself(server);
    settle();
    for (auto& pc : pcs)
        EXPECT_TRUE(pc.items().contains("Tea"));
}

TEST_F(Devices, KeepAnItemDeletedAgainInRecentlyDeletedThoughADeviceThatHadNotHeardOfItsRestoreRemovesItForGood)
{
    auto& third = pcs[2];
    const auto call = [](Pc& pc, const char* command) { must(pc.rig.call(command, json::Object{{"id", "Tea"}})); };
    delete_everywhere("Tea", third);
    sign_out_by_the_server(third);
    third.sync();
    ASSERT_TRUE(third.store().sync_state()->awaits_sign_in);

    // The second puts it back, and the first deletes it again once it has it back.
    pass(1min);
    call(second, "restore");
    second.sync();
    first.sync();
    pass(1min);
    first.remove("Tea");
    first.sync();
    // Told of neither, the third puts it back too, deletes it again and removes it for good.
    pass(1min);
    call(third, "restore");
    pass(1min);
    third.remove("Tea");
    pass(1min);
    call(third, "forget");
    third.sign_in_by_itself(server);
    settle();
    for (auto& pc : pcs)
        EXPECT_FALSE(pc.items().contains("Tea"));
    const auto rows = must(first.rig.call("deleted"));
    EXPECT_TRUE(std::ranges::any_of(*rows.as_array(), [](const auto& row) { return row["id"].text() == "Tea"; }));
}

TEST_F(Devices, CatchUpWithAServerPutBackFromAnOldCopyThatAnotherDeviceSyncedPast)
{
    auto& newcomer = pcs[2];
    first.sign_in_by_itself(server);
    second.sign_in_by_itself(server);
    first.add("before the copy");
    settle();
    const test::TempFolder copy;
    server.back_up(copy.path());
    newcomer.sign_in_by_itself(server);
    newcomer.add("by a device that came after the copy");
    newcomer.sync();
    first.add("after the copy", first.add_label("Made after the copy"));
    must(first.rig.call("set_later_days", json::Object{{"days", 45}}));
    first.remove("before the copy");
    first.sync();
    newcomer.sync();

    // Put back, the server is behind both; the device that syncs next takes it past the versions that they had.
    server.put_back(copy.path());
    for (int step = 0; step < 4; ++step) {
        second.add("after the putting back " + std::to_string(step));
        second.sync();
    }
    for (auto* pc : {&first, &newcomer}) {
        pc->sync();
        EXPECT_TRUE(pc->store().sync_state()->awaits_sign_in);
        pc->sign_in_by_itself(server);
    }
    settle();
    for (auto& pc : pcs) {
        EXPECT_THAT(pc.ids(), ElementsAre("after the copy", "after the putting back 0", "after the putting back 1",
                                          "after the putting back 2", "after the putting back 3",
                                          "by a device that came after the copy"));
        EXPECT_EQ(pc.items(), first.items());
        EXPECT_EQ(pc.label_name(pc.items()["after the copy"].label), "Made after the copy");
        EXPECT_EQ(pc.store().settings().later_days, 45);
        EXPECT_EQ(must(pc.rig.call("deleted")).as_array()->size(), 1);
    }
}

/// Each device writes a text of its own in every item, so that no change has to give way to another and the end
/// result is known exactly.
class RandomDevices : public Devices, public testing::WithParamInterface<unsigned> {
protected:
    struct Expected {
        std::array<std::string, 3> texts;
        std::string label;
    };

    static constexpr std::array texts{&core::Item::description, &core::Item::checklist, &core::Item::invite};

    std::size_t below(std::size_t limit) { return random() % limit; }
    std::string fresh_name() { return fmt::format("confidential-{}", ++names_used); }

    void make_change(std::size_t device)
    {
        auto& pc = pcs[device];
        pass(1ms);
        auto ids = pc.ids();
        std::erase_if(ids, [&](const std::string& id) { return !expected.contains(id); });
        const auto id = ids.empty() ? "" : ids[below(ids.size())];

        if (const auto roll = below(10); id.empty() || roll < 2) {
            const auto label = below(3) == 0 ? fresh_name() : "";
            const auto new_id = fmt::format("item-{}", ++names_used);
            pc.add(new_id, label.empty() ? core::default_label : pc.add_label(label));
            expected[new_id].label = label;
        } else if (roll == 2 && expected[id].label.empty()) {
            pc.remove(id);
            expected.erase(id);
        } else {
            pc.change(id, [&](core::Item& item) { item.*texts[device] = expected[id].texts[device] = fresh_name(); });
        }
    }

    void step()
    {
        pass(std::chrono::milliseconds{5 + below(2000)});
        const auto device = below(pcs.size());
        auto& pc = pcs[device];
        switch (below(16)) {
        case 0: return pc.sync(Network::DropsRequest);
        case 1: return pc.sync(Network::DropsAnswer);
        case 2: return pc.sync(Network::Works, [&] { make_change(device); });
        case 3:
        case 4:
        case 5: return pc.sync();
        case 6: return pc.rig.restart();
        case 7: {
            const test::Unwritable full_disk(pc.store().items_path());
            return pc.sync();
        }
        default: return make_change(device);
        }
    }

    /// Three rounds of random steps, each ended by a server that stops and starts again, then syncs until settled.
    void play(int steps_per_round, const std::function<void()>& step)
    {
        for (int round = 0; round < 3; ++round) {
            for (int steps = 0; steps < steps_per_round; ++steps)
                step();
            server.kill();
            server.start();
        }
        settle();
    }

    std::mt19937 random{GetParam()};
    int names_used = 0;
    std::map<std::string, Expected> expected;
};

TEST_P(RandomDevices, EndEqualWithNothingLostAndNothingReadableOnTheServer)
{
    sign_in_all();
    play(100, [&] { step(); });

    auto items = first.items();
    EXPECT_EQ(items.size(), expected.size());
    for (const auto& [id, wanted] : expected) {
        ASSERT_TRUE(items.contains(id)) << id;
        for (std::size_t device = 0; device < texts.size(); ++device)
            EXPECT_EQ(items[id].*texts[device], wanted.texts[device]) << id;
        EXPECT_EQ(first.label_name(items[id].label), wanted.label) << id;
    }
    for (auto& pc : pcs) {
        pc.rig.restart();
        EXPECT_EQ(pc.items(), items);
        EXPECT_EQ(pc.store().settings().labels, first.store().settings().labels);
        EXPECT_THAT(pc.store().sync_state()->dirty, IsEmpty());
    }

    const auto stored = server.stored_bytes();
    EXPECT_TRUE(stored.contains(items.begin()->first)) << "these are the files that hold the items";
    EXPECT_FALSE(stored.contains("confidential"));
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomDevices, testing::Values(1, 2, 39));

/// Every device adds steps to one checklist and ticks them, while requests and answers go missing.
class RandomChecklist : public RandomDevices {
protected:
    void tick_or_add(Pc& pc)
    {
        pc.change("list", [&](core::Item& item) {
            auto steps = core::checklist_steps(item.checklist);
            if (steps.empty() || below(2) == 0) {
                steps.push_back({.text = fresh_name()});
                added.push_back(steps.back().text);
            } else {
                auto& step = steps[below(steps.size())];
                step.done = true;
                ticked.insert(step.text);
            }
            item.checklist = core::checklist_text(steps);
        });
    }

    void step()
    {
        pass(std::chrono::milliseconds{5 + below(2000)});
        auto& pc = pcs[below(pcs.size())];
        switch (below(8)) {
        case 0: return pc.sync(Network::DropsRequest);
        case 1: return pc.sync(Network::DropsAnswer);
        case 2: return pc.sync(Network::Works, [&] { tick_or_add(pc); });
        case 3: return pc.sync();
        case 4: return pc.rig.restart();
        default: return tick_or_add(pc);
        }
    }

    std::vector<std::string> added;
    std::set<std::string> ticked;
};

TEST_P(RandomChecklist, EndsWithEveryStepAndEveryTick)
{
    sign_in_all();
    first.add("list");
    settle();
    play(60, [&] { step(); });

    const auto steps = core::checklist_steps(first.items()["list"].checklist);
    std::vector<std::string> texts;
    for (const auto& step : steps) {
        texts.push_back(step.text);
        EXPECT_EQ(step.done, ticked.contains(step.text)) << step.text;
    }
    std::ranges::sort(texts);
    std::ranges::sort(added);
    EXPECT_EQ(texts, added);
    for (auto& pc : pcs)
        EXPECT_EQ(pc.items(), first.items());
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomChecklist, testing::Values(7, 32, 34, 40));

/// Devices that ring an hourly reminder "water" without a zone, each minute for some hours: each PC rings what is
/// due, answers it and syncs while `online` says so. Gives each PC's rings as readings of its own clock.
class HourlyWalk : public Devices {
protected:
    using Online = std::function<bool(std::size_t pc, int minute)>;

    std::array<std::vector<std::string>, 3> ring_each_minute(int minutes, const Online& online)
    {
        std::array<std::vector<std::string>, 3> rings;
        for (int minute = 0; minute < minutes; ++minute) {
            pass(1min);
            for (std::size_t i = 0; i < pcs.size(); ++i) {
                auto& pc = pcs[i];
                const auto before = pc.rig.desktop().windows.beeps;
                pc.rig.engine().alerts().tick();
                pc.rig.settle();
                if (pc.rig.desktop().windows.beeps > before) {
                    const auto zone = zones::Zone::find(pc.rig.desktop().session.zone.value_or("UTC"));
                    rings[i].push_back(iso_date_time(zone->clock_at(pc.rig.clock().now())).substr(5, 11));
                }
                for (const auto* label : {"alert-1", "alert-2"}) {
                    if (pc.rig.desktop().windows.find(label) != nullptr)
                        must(pc.rig.call("alert_dismiss", "{}", label));
                }
                if (online(i, minute))
                    pc.sync();
            }
        }
        return rings;
    }

    void add_water(std::array<std::string, 3> zones)
    {
        for (std::size_t i = 0; i < pcs.size(); ++i)
            pcs[i].rig.desktop().session.zone = zones[i];
        sign_in_all();
        auto item = test::item("2026-03-02T13:00", R"("Repeat":"Hourly","Times":30)");
        item.id = item.title = "water";
        first.rig.add(std::move(item));
        settle();
    }

    /// Chatham's hours of the series from 01:45 on 3 March, when it is made there: its missed hour, then the rest.
    static std::vector<std::string> chatham_hours()
    {
        std::vector<std::string> hours{"03-03T01:47"};
        for (int hour = 2; hour <= 18; ++hour)
            hours.push_back(fmt::format("03-03T{:02}:00", hour));
        return hours;
    }
};

TEST_F(HourlyWalk, RingEachHourOfAReminderWithoutAZoneOnceOnClocksWholeHoursApart)
{
    // Made in Chatham (UTC+13:45) at 01:45 for "every hour, 30 times" from 13:00 the day before; a PC in Kathmandu
    // (UTC+05:45) shows the same minutes eight hours earlier. Both ring its missed hour, then each of the same moments
    // comes up on both, and each PC answers its own before it syncs. The series keeps Chatham's hours, the clock
    // ahead: it ends at its count there, and Kathmandu rings no further hour of its own.
    add_water({"Pacific/Chatham", "Asia/Kathmandu", "UTC"});
    const auto rings = ring_each_minute(20 * 60, [](std::size_t pc, int) { return pc < 2; });
    EXPECT_EQ(rings[0], chatham_hours());
    EXPECT_EQ(rings[1], std::vector<std::string>{"03-02T17:47"});
    EXPECT_EQ(first.items()["water"].times, 1);
    EXPECT_EQ(second.items()["water"].due, test::at("2026-03-03T18:00"));
}

TEST_F(HourlyWalk, EndAReminderWithoutAZoneAtItsCountOnThreeClocksWholeHoursApartThatComeAndGo)
{
    // A third PC in Eucla (UTC+08:45), five hours behind Chatham; Chatham is away a while, then Eucla. Chatham rings
    // each of its hours once and none after the end, and once all have heard, the copies stop going between them.
    add_water({"Pacific/Chatham", "Asia/Kathmandu", "Australia/Eucla"});
    const auto online = [](std::size_t pc, int minute) {
        return !(pc == 0 && minute > 200 && minute < 500) && !(pc == 2 && minute > 400 && minute < 700);
    };
    EXPECT_EQ(ring_each_minute(20 * 60, online)[0], chatham_hours());
    const auto settled = first.items()["water"];
    EXPECT_EQ(settled.times, 1);
    const auto rest = ring_each_minute(3 * 60, online);
    for (std::size_t i = 0; i < pcs.size(); ++i) {
        EXPECT_EQ(pcs[i].items()["water"], settled) << i;
        EXPECT_THAT(rest[i], IsEmpty()) << i;
    }
}

TEST_F(HourlyWalk, KeepAReminderDeletedOfflineDeletedThoughItRangElsewhereMeanwhile)
{
    // Eucla deletes the hourly reminder, daily ones and a one-time one while away; the other two PCs ring them for
    // hours meanwhile, each ring a change stamped after the deletion. Nobody changed them but their alerts: once
    // Eucla is back, they are gone everywhere, and in Eucla's Recently deleted. The one renamed in Chatham after the
    // deletion comes back on Eucla too.
    add_water({"Pacific/Chatham", "Asia/Kathmandu", "Australia/Eucla"});
    const std::array<std::pair<std::string, std::string>, 3> others{
        {{"daily", R"("Repeat":"Daily")"}, {"renamed", R"("Repeat":"Daily")"}, {"once", ""}}};
    for (const auto& [id, repeat] : others) {
        auto item = test::item("2026-03-03T04:00", repeat);
        item.id = item.title = id;
        first.rig.add(std::move(item));
    }
    settle();
    auto& away = pcs[2];
    json::Array numbers;
    for (const std::string id : {"water", "daily", "renamed", "once"})
        numbers.push_back(away.store().lock_items().find_by_id(id)->number.value);
    must(away.rig.call("delete", json::Object{{"ids", std::move(numbers)}}));
    const auto rings = ring_each_minute(10 * 60, [](std::size_t pc, int) { return pc < 2; });
    ASSERT_THAT(rings[0], testing::Contains("03-03T04:00")) << "the daily and the one-time reminders rang in Chatham";
    for (const std::string id : {"daily", "once"})
        ASSERT_NE(first.items()[id].status, core::Status::Pending) << id << " is answered in Chatham";
    first.edit("renamed", [](core::Item& item) { item.title = "renamed in Chatham"; });
    // Back, Eucla's deletions meet the other two still ringing what they hadn't heard was deleted.
    ring_each_minute(3 * 60, [](std::size_t, int) { return true; });
    settle();
    for (auto& pc : pcs) {
        EXPECT_THAT(pc.ids(), ElementsAre("renamed"));
        EXPECT_EQ(pc.items()["renamed"].title, "renamed in Chatham");
    }
    std::set<std::string> binned;
    for (const auto& gone : away.store().lock_items().deleted().load())
        binned.insert(std::string(gone.id().value_or("")));
    EXPECT_THAT(binned, testing::IsSupersetOf({"water", "daily", "once"}));
}

} // namespace
} // namespace tavix::sync
