#pragma once

// Several devices of one account, against the real server.

#include "base/civil_text.h"
#include "base/http.h"
#include "lib/engine.h"
#include "support/items.h"
#include "support/rig.h"
#include "support/sync_server.h"

#include <gmock/gmock.h>

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tavix::sync::test_devices {

using namespace std::chrono_literals;
using test::must;

enum class Network { Works, DropsRequest, DropsAnswer };

/// One device, on a network that the test controls.
class Pc {
public:
    void sign_in(test::SyncServer& server, std::string_view how = "both") { set_account(server.sign_in(), how); }

    /// Signs in as the pages do, so that the server knows this device by the key it gives it.
    void sign_in_by_itself(test::SyncServer& server)
    {
        auto [url, body] = server.sign_in_request();
        const auto answer =
            must(rig.call("server_post", json::Object{{"url", url}, {"body", body}, {"token", nullptr}}));
        // The server's answer dates itself by the real clock: the device goes on by the one the test keeps for it.
        if (server_time)
            store().note_server_time(server_time->now());
        set_account(std::string(must(json::parse((*answer.as_array())[1].text()))["token"].text()));
    }

    void set_account(const std::string& token, std::string_view how = "both")
    {
        must(rig.call("set_account", json::Object{{"email", "ann@example.com"},
                                                  {"name", ""},
                                                  {"token", token},
                                                  {"key", test::SyncServer::key},
                                                  {"keyId", test::SyncServer::key_id},
                                                  {"reseal", false},
                                                  {"how", how}}));
    }

    /// Makes one request. `meanwhile` runs when the server has answered and the device has not heard yet.
    void sync(Network network = Network::Works, const std::function<void()>& meanwhile = [] {})
    {
        const auto transport = [&](const std::string& token, std::string body) -> Exchange {
            if (network == Network::DropsRequest)
                return std::unexpected(Failure{"dropped"});
            auto exchange = post_sync_message(store(), token, std::move(body));
            if (server_time)
                store().note_server_time(server_time->now());
            meanwhile();
            return network == Network::Works ? exchange : std::unexpected(Failure{"dropped"});
        };
        Syncer(rig.engine().sync_device(), rig.context().sync, rig.clock(), transport).tick();
    }

    store::Store& store() { return rig.store(); }

    void add(const std::string& id, core::LabelId label = core::default_label)
    {
        auto item = test::item("2027-01-01");
        item.id = id;
        item.title = "confidential " + id;
        item.label = label;
        rig.add(std::move(item));
    }

    core::LabelId add_label(std::string_view name)
    {
        must(rig.call("add_label", json::Object{{"name", name}}));
        return store().settings().labels.back().id;
    }

    /// Renames a label as the person does in Settings, its colour left unset.
    void rename_label(core::LabelId label, std::string_view name)
    {
        must(rig.call("set_label", json::Object{{"id", label.value}, {"name", name}, {"color", ""}, {"tint", false}}));
    }

    void change(const std::string& id, const std::function<void(core::Item&)>& how)
    {
        auto items = store().lock_items();
        how(items.find_by_id(id)->item);
        must(items.commit());
    }

    /// Changes an item as the person does in the form: the keys that change are their own edits.
    void edit(const std::string& id, const std::function<void(core::Item&)>& how)
    {
        auto items = store().lock_items();
        auto& entry = *items.find_by_id(id);
        how(entry.item);
        items.mark_edited(entry);
        must(items.commit());
    }

    /// Moves an occurrence of an item by some minutes, as a drag does, with the scope's occurrences.
    void move(const std::string& id, DateTime at, int minutes, std::string_view scope)
    {
        const auto number = store().lock_items().find_by_id(id)->number;
        must(rig.call(
            "move_item",
            json::Object{
                {"id", number.value}, {"at", iso_date_time(at)}, {"by", minutes}, {"scope", scope}, {"grow", false}}));
    }

    void delete_occurrence(const std::string& id, DateTime at)
    {
        const auto number = store().lock_items().find_by_id(id)->number;
        must(rig.call("delete_occurrence",
                      json::Object{{"id", number.value}, {"at", iso_date_time(at)}, {"scope", "This"}}));
    }

    void remove(const std::string& id)
    {
        auto items = store().lock_items();
        items.remove(items.find_by_id(id)->number);
        must(items.commit());
    }

    std::map<std::string, core::Item> items()
    {
        std::map<std::string, core::Item> by_id;
        for (const auto& entry : store().lock_items())
            by_id.emplace(*entry.item.id, entry.item);
        return by_id;
    }

    std::vector<std::string> ids()
    {
        std::vector<std::string> all;
        for (const auto& [id, item] : items())
            all.push_back(id);
        return all;
    }

    std::string label_name(core::LabelId id)
    {
        const auto labels = store().settings().labels;
        const auto found = std::ranges::find(labels, id, &store::Label::id);
        return found == labels.end() || id == core::default_label ? "" : found->name;
    }

    test::Rig rig;
    /// The server's clock as the devices learn it. The server's own runs on, while the devices' clocks move only
    /// when the test says.
    const Clock* server_time = nullptr;
};

class Devices : public testing::Test {
protected:
    Devices()
    {
        server_clock.set(first.rig.clock().now());
        for (auto& pc : pcs)
            pc.server_time = &server_clock;
    }

    void sign_in_all()
    {
        for (auto& pc : pcs)
            pc.sign_in(server);
    }

    void pass(std::chrono::milliseconds time)
    {
        server_clock.advance(time);
        for (auto& pc : pcs)
            pc.rig.clock().advance(time);
    }

    /// Syncs in turn, often enough for a merge on one device to call for one on each of the others.
    void settle()
    {
        for (int round = 0; round < 8; ++round) {
            for (auto& pc : pcs) {
                pass(10ms);
                pc.sync();
                ASSERT_EQ(pc.store().sync_state()->error, std::nullopt);
            }
        }
    }

    /// The server ends this device's session, as a reset of the password or another device does.
    void sign_out_by_the_server(Pc& pc)
    {
        const auto token = pc.store().sync_state()->token;
        if (!token)
            return;
        (void)http::Client{30s}.send(
            {.url = server.url() + "/api/signout",
             .headers = {{"Content-Type", "application/json"}, {"Authorization", "Bearer " + *token}},
             .body = "{}"});
    }

    /// Starts the server again, and has the first two devices sync in turn, the first first, until all settle.
    void come_back_online()
    {
        server.start();
        for (auto* pc : {&first, &second, &first, &second}) {
            pass(1s);
            pc->sync();
        }
        settle();
    }

    /// Signs every device in as the program does, to an item that `deleter` then deletes, which all hear of.
    void delete_everywhere(const std::string& id, Pc& deleter)
    {
        for (auto& pc : pcs)
            pc.sign_in_by_itself(server);
        first.add(id);
        settle();
        deleter.remove(id);
        settle();
    }

    /// Signs every device in to a daily series "series", and answers when its first occurrence is due.
    DateTime add_daily_series_everywhere()
    {
        sign_in_all();
        first.add("series");
        first.change("series", [](core::Item& item) { item.repeat = core::Repeat::Daily; });
        settle();
        return first.items()["series"].due;
    }

    /// Adds a weekly series with these steps on every device, and answers when its first occurrence is due.
    auto add_weekly_review(const std::string& id, const std::string& checklist)
    {
        first.add(id);
        first.change(id, [&](core::Item& item) {
            item.repeat = core::Repeat::Weekly;
            item.days = {{Weekday::Friday}};
            item.checklist = checklist;
        });
        settle();
        return first.items()[id].due;
    }

    static void complete(Pc& pc, const std::string& id)
    {
        const auto number = pc.store().lock_items().find_by_id(id)->number;
        must(pc.rig.call("complete", json::Object{{"ids", json::Array{number.value}}}));
    }

    test::SyncServer server;
    /// The true time, which is also the server's: where the devices' clocks start, until a test sets one apart.
    ManualClock server_clock{Instant{}};
    std::array<Pc, 3> pcs;
    Pc& first = pcs[0];
    Pc& second = pcs[1];
};

} // namespace tavix::sync::test_devices
