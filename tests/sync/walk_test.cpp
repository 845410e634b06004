// Random walks of one person's devices: every kind of change, on every road that a device can take.

#include "devices.h"
#include "support/file_faults.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <numeric>
#include <random>
#include <set>

namespace tavix::sync {
namespace {

using namespace std::chrono_literals;
using namespace test_devices;
using test::must;
using testing::IsEmpty;

/// Where the walk has left an item, as every device is to agree once they have all heard.
enum class Fate { Live, Binned, Gone };

/// The keys of an item that the walk changes.
enum class Key { Title, Place, Time, Zone, AllDay, Label, Status, Snooze };
constexpr std::array all_keys{Key::Title,  Key::Place, Key::Time,   Key::Zone,
                              Key::AllDay, Key::Label, Key::Status, Key::Snooze};

std::string value_of(Pc& pc, const core::Item& item, Key key)
{
    switch (key) {
    case Key::Title: return item.title;
    case Key::Place: return item.event ? item.event->location : "";
    case Key::Time: return iso_date_time(item.due);
    case Key::Zone: return item.zone ? std::string(item.zone->name()) : "";
    case Key::AllDay: return item.is_all_day() ? "all day" : "timed";
    case Key::Label: return pc.label_name(item.label);
    case Key::Status: return std::string(json::name_of(item.status));
    case Key::Snooze: return item.snooze_until ? iso_date_time(*item.snooze_until) : "";
    }
    return {};
}

struct Tracked {
    Fate fate = Fate::Live;
    /// A deletion and a change met without either side having heard of the other: either may stand.
    bool contested = false;
    /// The device that put it in its Recently deleted.
    std::size_t deleter = 0;
    /// For each key, the devices that changed it and the value that each left last.
    std::map<Key, std::map<std::size_t, std::string>> writes;
    /// Keys that a change of a series or a finish sets along with others: of them, only agreement is checked.
    std::set<Key> loose;
    /// Restored from Recently deleted: it goes whole then, at the stamp of its deletion.
    bool restored = false;
    /// The devices that put it back, each with the account's version at which it heard that the account had it
    /// (0 until then). Every restore of one deletion carries one stamp, so the stamps don't tell which of them a
    /// device has heard of.
    std::map<std::size_t, std::uint64_t> restorers;
};

class Walk : public Devices, public testing::WithParamInterface<unsigned> {
protected:
    void SetUp() override
    {
        // The devices' clocks differ by minutes.
        for (std::size_t device = 0; device < pcs.size(); ++device)
            pcs[device].rig.clock().advance(std::chrono::minutes{3 * device});
        // Each signs in as the program does, which keeps the key that the server gives the device.
        for (auto& pc : pcs)
            pc.sign_in_by_itself(server);
    }

    std::size_t below(std::size_t limit) { return random() % limit; }
    std::string fresh(std::string_view what) { return fmt::format("{}-{}", what, ++names_used); }

    /// The ids that this device holds and the walk knows, in order.
    std::vector<std::string> held(Pc& pc)
    {
        const auto items = pc.items();
        auto ids = made;
        std::erase_if(ids, [&](const std::string& id) { return !items.contains(id); });
        return ids;
    }

    /// Starts to follow an item. The order in which they were made, unlike their ids, is the same in every run.
    void follow(const std::string& id)
    {
        if (!tracked.contains(id))
            made.push_back(id);
        tracked[id];
    }

    std::vector<std::string> binned(Pc& pc)
    {
        std::vector<std::string> ids;
        const auto rows = must(pc.rig.call("deleted"));
        for (const auto& row : *rows.as_array())
            ids.emplace_back(row["id"].text());
        return ids;
    }

    ItemNumber number_of(Pc& pc, const std::string& id) { return pc.store().lock_items().find_by_id(id)->number; }

    /// Notes the items that a change made on this device, as a split of a series or an import does.
    void note_new(Pc& pc, const std::set<std::string>& before)
    {
        for (const auto& id : pc.ids()) {
            if (!before.contains(id) && !tracked.contains(id))
                follow(id);
        }
    }

    std::set<std::string> id_set(Pc& pc)
    {
        const auto ids = pc.ids();
        return {ids.begin(), ids.end()};
    }

    void note_write(std::size_t device, const std::string& id, Key key)
    {
        auto& item = tracked[id];
        if (item.fate != Fate::Live)
            item.contested = true;
        // A restore elsewhere that this device hasn't heard of holds every key of the copy it restored; by a clock
        // ahead, its stamp can be newer than a change made here after it.
        if (item.restored && is_behind(device, id))
            item.loose.insert(key);
        item.writes[key][device] = value_of(pcs[device], pcs[device].items()[id], key);
    }

    /// Whether another device has a change of this item that the account has yet to take.
    bool changed_elsewhere(std::size_t device, const std::string& id)
    {
        for (std::size_t other = 0; other < pcs.size(); ++other) {
            if (other != device && std::ranges::count(pcs[other].store().sync_state()->dirty, id))
                return true;
        }
        return false;
    }

    /// Whether another device holds a later version of the item than this one has heard of. A change made here since
    /// raises the stamp here, not what this device has heard.
    bool is_behind(std::size_t device, const std::string& id)
    {
        const auto here = heard[device][id];
        for (std::size_t other = 0; other < pcs.size(); ++other) {
            const auto items = pcs[other].items();
            if (const auto found = items.find(id);
                other != device && found != items.end() && found->second.updated > here)
                return true;
        }
        return false;
    }

    /// Whether another device put the item back without this one having heard of it since. A deletion made here is
    /// then of the copy from before that restore, and leaves the item where it is.
    bool missed_restore(std::size_t device, const std::string& id)
    {
        const auto version = pcs[device].store().sync_state()->version;
        return std::ranges::any_of(tracked[id].restorers, [&](const auto& restorer) {
            return restorer.first != device && (restorer.second == 0 || restorer.second > version);
        });
    }

    /// Notes the versions that each device and the account agree on: those of the items with nothing left to send.
    void note_heard()
    {
        for (auto& [id, item] : tracked) {
            for (auto& [device, version] : item.restorers) {
                const auto state = pcs[device].store().sync_state();
                if (version == 0 && !std::ranges::count(state->dirty, id) && !std::ranges::count(state->restored, id))
                    version = state->version;
            }
        }
        for (std::size_t device = 0; device < pcs.size(); ++device) {
            const auto dirty = pcs[device].store().sync_state()->dirty;
            for (const auto& [id, item] : pcs[device].items()) {
                if (!std::ranges::count(dirty, id))
                    heard[device][id] = std::max(heard[device][id], item.updated.value_or(0));
            }
        }
    }

    /// An answer given before hearing of another device's change of the item, or while another device has one to
    /// send, meets any answer given there: whichever settles the alert holds, else the later one, so only agreement
    /// is checked.
    void note_answer(std::size_t device, const std::string& id)
    {
        if (is_behind(device, id) || changed_elsewhere(device, id))
            tracked[id].loose.insert({Key::Status, Key::Snooze});
    }

    void add(std::size_t device)
    {
        auto& pc = pcs[device];
        static constexpr std::array kinds{"", R"("Kind":"Event")", R"("Repeat":"Weekly","Days":["Friday"])",
                                          R"("Repeat":"Daily")", R"("Kind":"Event","Repeat":"Weekly")"};
        auto item = test::item(fmt::format("2027-0{}-1{}T0{}:30", 1 + below(9), below(10), below(10)),
                               kinds[below(kinds.size())]);
        const auto id = fresh("item");
        item.id = id;
        item.title = fresh("title");
        if (below(3) == 0)
            item.zone = zones::Zone::find("Asia/Kolkata");
        pc.rig.add(std::move(item));
        follow(id);
    }

    void edit(std::size_t device, const std::string& id)
    {
        auto& pc = pcs[device];
        auto key = all_keys[below(all_keys.size())];
        const auto labels = pc.store().settings().labels;
        const auto before = pc.items()[id];
        // Only a reminder is marked done or snoozed in the List, and only one still to do is snoozed.
        const bool answers = key == Key::Status || key == Key::Snooze;
        if (((key == Key::Place || key == Key::AllDay) && !before.event) || (key == Key::Label && labels.empty()) ||
            (key == Key::Zone && before.is_all_day()) || (answers && before.event) ||
            (key == Key::Snooze && before.status == core::Status::Done))
            key = Key::Title;
        if (key == Key::AllDay)
            return turn_all_day(device, id);
        if (key == Key::Snooze)
            return snooze(device, id);
        if (key == Key::Status && before.status != core::Status::Done)
            return complete(device, id);
        // Done and a snooze are answers, as from the List; the rest are the person's edits, as in the form. Done is
        // taken back as its undo does.
        if (key == Key::Status)
            note_answer(device, id);
        std::invoke(key == Key::Status ? &Pc::change : &Pc::edit, pc, id, [&](core::Item& item) {
            switch (key) {
            case Key::Title: item.title = fresh("title"); break;
            case Key::Place: item.event->location = fresh("place"); break;
            case Key::Time: {
                // An all-day event moves by whole days.
                const auto by = (item.is_all_day() ? 86'400 : 900) * static_cast<int>(1 + below(96));
                item.due += by;
                if (item.event && item.event->end)
                    *item.event->end += by;
                break;
            }
            case Key::Zone:
                item.zone = below(2) ? zones::Zone::find("America/New_York") : std::optional<zones::Zone>{};
                break;
            case Key::AllDay: break;
            case Key::Label: item.label = labels[below(labels.size())].id; break;
            case Key::Status: item.status = core::Status::Pending; break;
            case Key::Snooze: break;
            }
        });
        note_write(device, id, key);
    }

    /// As the form does it, which gives an all-day event dates alone and no zone, and a timed one a time of day.
    void turn_all_day(std::size_t device, const std::string& id)
    {
        auto& pc = pcs[device];
        const auto before = pc.items()[id];
        must(pc.rig.call("open_form", json::Object{{"id", number_of(pc, id).value}, {"copy", false}}));
        auto form = must(pc.rig.call("form_open"));
        auto draft = form["draft"];
        (*draft.as_object())["allDay"] = !draft["allDay"].as_bool().value_or(false);
        // An all-day event that a time of day from another device's edit met ends before it starts once timed,
        // which the form refuses, changing nothing.
        const auto saved = pc.rig.call("form_save", json::Object{{"id", form["id"]},
                                                                 {"draft", std::move(draft)},
                                                                 {"scope", form["scope"]},
                                                                 {"at", form["at"]}});
        if (!saved)
            return;
        // It takes the zone off or the snooze with the time of day: those are its changes too.
        const auto after = pc.items()[id];
        for (const auto key : all_keys) {
            if (key == Key::AllDay || value_of(pc, before, key) != value_of(pc, after, key))
                note_write(device, id, key);
        }
    }

    /// As the List snoozes a reminder still to do.
    void snooze(std::size_t device, const std::string& id)
    {
        auto& pc = pcs[device];
        note_answer(device, id);
        must(pc.rig.call("snooze_item", json::Object{{"id", number_of(pc, id).value},
                                                     {"mode", "minutes"},
                                                     {"amount", std::to_string(5 * (1 + below(12)))},
                                                     {"hour", ""},
                                                     {"minute", ""}}));
        for (const auto key : {Key::Status, Key::Snooze})
            note_write(device, id, key);
    }

    void complete(std::size_t device, const std::string& id)
    {
        auto& pc = pcs[device];
        note_answer(device, id);
        must(pc.rig.call("complete", json::Object{{"ids", json::Array{number_of(pc, id).value}}}));
        for (const auto key : {Key::Status, Key::Time, Key::Snooze})
            note_write(device, id, key);
        if (pcs[device].items()[id].repeat != core::Repeat::None)
            tracked[id].loose.insert({Key::Time, Key::Status, Key::Snooze});
    }

    void remove(std::size_t device, const std::string& id)
    {
        auto& pc = pcs[device];
        auto& item = tracked[id];
        if (item.fate != Fate::Live || changed_elsewhere(device, id) || is_behind(device, id) ||
            missed_restore(device, id))
            item.contested = true;
        must(pc.rig.call("delete", json::Object{{"ids", json::Array{number_of(pc, id).value}}}));
        if (item.fate == Fate::Live) {
            item.fate = Fate::Binned;
            item.deleter = device;
        }
        item.writes.clear();
    }

    void restore(std::size_t device, const std::string& id)
    {
        must(pcs[device].rig.call("restore", json::Object{{"id", id}}));
        tracked[id].fate = Fate::Live;
        tracked[id].writes.clear();
        tracked[id].restored = true;
        tracked[id].restorers[device] = 0;
    }

    void forget(std::size_t device, const std::string& id)
    {
        must(pcs[device].rig.call("forget", json::Object{{"id", id}}));
        // A restore made elsewhere holds against it.
        if (auto& item = tracked[id]; item.fate == Fate::Binned)
            item.fate = Fate::Gone;
    }

    /// This, this and following, or all of a series; or one occurrence skipped.
    void series_edit(std::size_t device, const std::string& id)
    {
        auto& pc = pcs[device];
        const auto item = pc.items()[id];
        const auto before = id_set(pc);
        const bool unheard = changed_elsewhere(device, id) || is_behind(device, id);
        // Deleted elsewhere and not heard of here, it meets a change: either may stand.
        if (tracked[id].fate != Fate::Live)
            tracked[id].contested = true;
        const auto at = iso_date_time(item.due + 7 * 86'400 * static_cast<int>(below(3)));
        static constexpr std::array scopes{"This", "Following", "All"};
        const auto* scope = scopes[below(scopes.size())];
        if (below(3) == 0) {
            (void)pc.rig.call("delete_occurrence",
                              json::Object{{"id", number_of(pc, id).value}, {"at", at}, {"scope", "This"}});
        } else {
            (void)pc.rig.call("move_item", json::Object{{"id", number_of(pc, id).value},
                                                        {"at", at},
                                                        {"by", 60 * static_cast<std::int64_t>(1 + below(3))},
                                                        {"scope", scope},
                                                        {"grow", false}});
        }
        note_new(pc, before);
        // An edit from the first occurrence on, or a skip of the last, may leave nothing of the series.
        if (!pc.items().contains(id)) {
            auto& gone = tracked[id];
            gone.fate = std::ranges::count(binned(pc), id) ? Fate::Binned : Fate::Gone;
            gone.deleter = device;
            gone.contested = gone.contested || unheard;
            return;
        }
        // The series' time and skips are changed by more than one key: only agreement is checked of them.
        tracked[id].loose.insert({Key::Time, Key::Status, Key::Snooze});
        // A move of an all-day series that another device's edit gave a zone takes the zone off, as the form does.
        const auto after = pc.items()[id];
        for (const auto key : all_keys) {
            if (!tracked[id].loose.contains(key) && value_of(pc, item, key) != value_of(pc, after, key))
                note_write(device, id, key);
        }
    }

    void import(std::size_t device)
    {
        auto& pc = pcs[device];
        const auto before = id_set(pc);
        const auto uid = fresh("uid");
        const auto text = fmt::format("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//walk//EN\r\nBEGIN:VEVENT\r\n"
                                      "UID:{}\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:2027030{}T090000Z\r\n"
                                      "DTEND:2027030{}T100000Z\r\nSUMMARY:{}\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
                                      uid, 1 + below(8), 1 + below(8) + 1, fresh("imported"));
        must(pc.rig.call("import_ics_text", json::Object{{"name", "walk.ics"}, {"text", text}}));
        note_new(pc, before);
    }

    void change_labels(std::size_t device)
    {
        auto& pc = pcs[device];
        const auto labels = pc.store().settings().labels;
        if (labels.size() < 4 || below(2) == 0) {
            pc.add_label(fresh("label"));
            return;
        }
        const auto& label = labels[1 + below(labels.size() - 1)];
        const auto name = fresh("label");
        // Renamed on two devices before either heard, the label keeps one of the names: neither they nor any name
        // given since on either device is sure to stand.
        if (!renamed.emplace(label.name, name).second) {
            unsure.insert(label.name);
            for (auto other = label.name; renamed.contains(other) && unsure.insert(renamed[other]).second;)
                other = renamed[other];
        }
        if (unsure.contains(label.name))
            unsure.insert(name);
        must(pc.rig.call("set_label", json::Object{{"id", label.id.value},
                                                   {"name", name},
                                                   {"color", label.color},
                                                   {"tint", label.tint.value_or(false)}}));
    }

    /// Each device changes a setting of its own, whose last value is known, and all change one together.
    void change_settings(std::size_t device)
    {
        auto& pc = pcs[device];
        const auto days = static_cast<int>(30 + below(60));
        switch (device) {
        case 0: must(pc.rig.call("set_later_days", json::Object{{"days", days}})); break;
        case 1: must(pc.rig.call("set_week_numbers", json::Object{{"on", below(2) == 0}})); break;
        default: must(pc.rig.call("set_keep_finished", json::Object{{"keep", below(2) == 0}})); break;
        }
        // Before a device's first sync, the newer of its settings and the account's wins whole.
        if (pc.store().sync_state()->settings)
            own_settings[device] = setting_of(pc, device);
        else
            own_settings.erase(device);
        if (below(2) == 0)
            must(pc.rig.call("set_theme", json::Object{{"theme", below(2) ? "Dark" : "Light"}}));
    }

    static std::string setting_of(Pc& pc, std::size_t device)
    {
        const auto settings = pc.store().settings();
        switch (device) {
        case 0: return std::to_string(settings.later_days.value_or(0));
        case 1: return settings.week_numbers ? "on" : "off";
        default: return settings.keep_finished ? "on" : "off";
        }
    }

    void make_change(std::size_t device)
    {
        auto& pc = pcs[device];
        pass(1ms);
        const auto ids = held(pc);
        const auto bin = binned(pc);
        const auto id = ids.empty() ? "" : ids[below(ids.size())];
        const auto roll = below(40);
        if (id.empty() || roll < 5)
            return add(device);
        if (roll < 17)
            return edit(device, id);
        if (roll < 20)
            return complete(device, id);
        if (roll < 23)
            return remove(device, id);
        if (roll < 25 && !bin.empty())
            return restore(device, bin[below(bin.size())]);
        if (roll < 27 && !bin.empty())
            return forget(device, bin[below(bin.size())]);
        if (roll < 31 && pc.items()[id].repeat != core::Repeat::None)
            return series_edit(device, id);
        if (roll < 33)
            return import(device);
        if (roll < 36)
            return change_labels(device);
        return change_settings(device);
    }

    void step()
    {
        pass(std::chrono::milliseconds{5 + below(3000)});
        const auto device = below(pcs.size());
        auto& pc = pcs[device];
        const bool signed_in = pc.store().sync_state()->token.has_value();
        switch (below(30)) {
        case 0: return pc.sync(Network::DropsRequest);
        case 1: return pc.sync(Network::DropsAnswer);
        case 2: return pc.sync(Network::Works, [&] { make_change(device); });
        case 3:
        case 4:
        case 5:
        case 6: return pc.sync();
        case 7: return pc.rig.restart();
        case 8: // the program ends while its request is out
            pc.sync(Network::DropsAnswer);
            return pc.rig.restart();
        case 9: {
            const test::Unwritable full_disk(pc.store().items_path());
            pc.sync();
            // Every second time, the program ends before the disk has room again.
            if (++full_disks % 2 == 0)
                pc.rig.restart();
            return;
        }
        case 10:
            if (below(3) == 0)
                return sign_out_by_the_server(pc);
            return;
        case 11:
            if (!signed_in || pc.store().sync_state()->awaits_sign_in)
                return pc.sign_in_by_itself(server);
            return;
        case 12: // a reset of the password signs every device out
            if (below(4) == 0) {
                for (auto& each : pcs)
                    sign_out_by_the_server(each);
            }
            return;
        default: return make_change(device);
        }
    }

    void walk(int steps_per_round)
    {
        for (int round = 0; round < 3; ++round) {
            for (int steps = 0; steps < steps_per_round; ++steps) {
                step();
                note_heard();
            }
            server.kill();
            pass(5s);
            server.start();
        }
        for (auto& pc : pcs) {
            // A refusal just after signing in again first asks whether the sign-in still holds.
            pc.sync();
            pc.sync();
            if (pc.store().sync_state()->awaits_sign_in || !pc.store().sync_state()->token)
                pc.sign_in_by_itself(server);
        }
        settle();
        settle();
    }

    void check()
    {
        const auto items = first.items();
        std::set<std::string> live;
        std::set<std::string> deleted;
        for (const auto& [id, item] : tracked) {
            if (item.fate == Fate::Live && !item.contested)
                live.insert(id);
            if (item.fate == Fate::Binned && !item.contested)
                deleted.insert(id);
        }
        for (const auto& id : live)
            EXPECT_TRUE(items.contains(id)) << id << " was lost";
        for (const auto& id : deleted)
            EXPECT_FALSE(items.contains(id)) << id << " came back";
        for (const auto& [id, item] : items) {
            const auto found = tracked.find(id);
            EXPECT_NE(found, tracked.end()) << id << " was never made";
            if (found == tracked.end())
                continue;
            EXPECT_TRUE(found->second.fate == Fate::Live || found->second.contested) << id << " came back";
            for (const auto& [key, writers] : found->second.writes) {
                auto wanted = writers.begin()->second;
                while (key == Key::Label && renamed.contains(wanted) && !unsure.contains(wanted))
                    wanted = renamed[wanted];
                if (writers.size() == 1 && !found->second.contested && !found->second.loose.contains(key) &&
                    !unsure.contains(wanted)) {
                    EXPECT_EQ(value_of(first, item, key), wanted)
                        << id << " (made " << std::ranges::find(made, id) - made.begin()
                        << "th in the walk) lost its last change of key " << int(key);
                }
            }
        }
        for (const auto& id : deleted)
            EXPECT_TRUE(std::ranges::count(binned(pcs[tracked[id].deleter]), id)) << id << " left Recently deleted";

        for (std::size_t device = 0; device < pcs.size(); ++device) {
            auto& pc = pcs[device];
            for (const auto& [id, item] : pc.items()) {
                const auto there = items.find(id);
                EXPECT_TRUE(there != items.end() && there->second == item)
                    << id << " differs on device " << device << ": " << json::to_text(core::item_to_json(item)) << "\n"
                    << (there == items.end() ? "" : json::to_text(core::item_to_json(there->second)));
            }
            EXPECT_EQ(pc.items().size(), items.size()) << "device " << device;
            for (const auto& id : binned(pc))
                EXPECT_FALSE(items.contains(id)) << id << " is both in the list and in Recently deleted";
            EXPECT_EQ(pc.store().settings().labels, first.store().settings().labels) << "device " << device;
            EXPECT_EQ(pc.store().settings().theme, first.store().settings().theme) << "device " << device;
            EXPECT_THAT(pc.store().sync_state()->dirty, IsEmpty()) << "device " << device;
            for (const auto& [owner, value] : own_settings)
                EXPECT_EQ(setting_of(pc, owner), value) << "device " << device << ", setting of " << owner;
        }
    }

    std::mt19937 random{GetParam()};
    int names_used = 0;
    int full_disks = 0;
    std::map<std::string, Tracked> tracked;
    /// For each device, the latest stamp of each item that it and the account agree on.
    std::map<std::size_t, std::map<std::string, std::int64_t>> heard;
    std::vector<std::string> made;
    std::map<std::size_t, std::string> own_settings;
    /// The labels' names, each to the one that it was changed to.
    std::map<std::string, std::string> renamed;
    std::set<std::string> unsure;
};

TEST_P(Walk, EndsWithTheDevicesAgreedAndNothingLostDoubledOrBack)
{
    walk(80);
    check();
}

/// The seeds that once failed, with the first few; `TAVIX_WALK_SEEDS=FIRST-LAST` walks a range instead.
std::vector<unsigned> seeds()
{
    unsigned first = 0;
    unsigned last = 0;
    if (const char* range = std::getenv("TAVIX_WALK_SEEDS");
        range && std::sscanf(range, "%u-%u", &first, &last) == 2 && first <= last) {
        std::vector<unsigned> all(last - first + 1);
        std::iota(all.begin(), all.end(), first);
        return all;
    }
    return {1,     2,     3,     4,     5,     6,     7,     8,     9,     10,    11,    12,    13,    14,    15,
            16,    17,    21,    22,    24,    25,    26,    29,    31,    32,    34,    36,    37,    39,    46,
            48,    49,    52,    56,    57,    59,    60,    61,    63,    64,    69,    80,    93,    99,    114,
            118,   164,   176,   202,   216,   236,   342,   759,   1377,  2790,  2927,  3078,  3675,  4241,  4247,
            11353, 12643, 12645, 22216, 40175, 40294, 46442, 47446, 47573, 48801, 49416, 51341, 53548, 55033, 55571,
            60042, 60162, 60248, 60417, 61038, 67830, 80198, 80335, 80538, 80592, 80642, 80840, 90125, 91578, 700311};
}

INSTANTIATE_TEST_SUITE_P(Seeds, Walk, testing::ValuesIn(seeds()));

} // namespace
} // namespace tavix::sync
