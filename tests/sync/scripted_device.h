/*
 * Runs one Syncer over a test rig and plays the server itself: the callback given to the Syncer
 * parses each request body into `requests` and hands back `next_outcome`. A test changes items or
 * settings with the helpers, lets `sync`, `answer` or `refuse` make one request, then looks at the
 * store, `requests` or `closed_alerts`. After a restart of the rig the Syncer has to be built
 * again, which `restart` does.
 */
#pragma once

#include "base/base64.h"
#include "lib/engine.h"
#include "support/file_faults.h"
#include "support/items.h"
#include "support/rig.h"
#include "sync/sealing.h"
#include "sync/syncer.h"

#include <gmock/gmock.h>

namespace tavix::sync {

using test::must;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;

/// A signed-in device that is in step, whose requests the test answers.
class ScriptedDevice : public testing::Test {
protected:
    ScriptedDevice()
    {
        // The Syncer has to exist before the first sync. What signing in causes is then dropped
        // from `requests` and from the rig's events, so a test sees just what it brings about
        // itself.
        start();
        sign_in("token");
        sync();
        sync();
        tick(); // takes the flags that signing in raised
        requests.clear();
        rig.take_events();
    }

    store::Store& store() { return rig.store(); }
    Controls& controls() { return rig.context().sync; }
    store::State state() { return *store().sync_state(); }

    void sign_in(std::string_view token, std::string_view email = "ann@example.com", std::string_view how = "both",
                 std::string_view key_id = "kid")
    {
        must(rig.call("set_account", json::Object{{"email", email},
                                                  {"name", "Ann"},
                                                  {"token", token},
                                                  {"key", base64::encode(key.bytes())},
                                                  {"keyId", key_id},
                                                  {"reseal", false},
                                                  {"how", how}}));
    }

    void restart()
    {
        // The rig comes first, because start() takes the sync device from the engine that the rig
        // holds at that moment.
        rig.restart();
        start();
    }

    void tick() { syncer->tick(); }

    /// Makes one request and gives it this outcome.
    void sync(Exchange outcome = R"({"Version":1})")
    {
        // Set before the tick, since the callback takes the outcome while the request runs. If a
        // tick makes no request, the outcome stays for the next one.
        next_outcome = std::move(outcome);
        controls().wake();
        tick();
    }

    /// Answers with version 2 and these further members.
    void answer(std::string_view members) { sync(fmt::format(R"({{"Version":2,{}}})", members)); }
    /// The server refuses in its own words, which a proxy or a portal answering in its place would not give.
    void refuse(int status) { sync(std::unexpected(Failure{"refused", status, "Refused."})); }

    /// One element of an answer's "Items".
    std::string change(std::string_view id, std::int64_t stamp, std::string_view title, std::string_view members = "")
    {
        // The title is sealed, but `members` go in as given: "Kind":"Event" ends the data with
        // "Due":"2026-03-03","Kind":"Event". Without members the comma is left out too.
        return fmt::format(R"({{"Id":"{}","Updated":{},"Data":{{"Title":"{}","Due":"2026-03-03"{}{}}}}})", id, stamp,
                           seal_text(key, title), members.empty() ? "" : ",", members);
    }

    /// One element of an answer's "Shares".
    std::string share(const crypto::Key& share_key, std::string_view members)
    {
        // The base64 text of the share's key is sealed with the account's key, then encoded again.
        // `members` must not be empty, or the comma before it would end the object.
        return fmt::format(R"({{"Key":"{}","Mode":"edit",{}}})",
                           base64::encode(key.seal(base64::encode(share_key.bytes()))), members);
    }

    ItemNumber add(std::string_view id, std::string_view members = "")
    {
        auto item = test::item("2026-03-03", members);
        item.id = item.title = id;
        return rig.add(std::move(item));
    }

    void retitle(std::string_view id, std::string_view title)
    {
        auto items = store().lock_items();
        items.find_by_id(id)->item.title = title;
        must(items.commit());
    }

    void remove(std::string_view id)
    {
        auto items = store().lock_items();
        items.remove(items.find_by_id(id)->number);
        must(items.commit());
    }

    core::Item item(std::string_view id) { return store().lock_items().find_by_id(id)->item; }

    std::vector<std::string> titles()
    {
        std::vector<std::string> all;
        for (const auto& entry : store().lock_items())
            all.push_back(entry.item.title);
        return all;
    }

    void change_settings(const std::function<void(store::Settings&)>& change) { must(store().change_settings(change)); }

    test::Rig rig;
    // Read once from the rig declared above it, so it stays put when a test moves the clock.
    const std::int64_t now = rig.clock().now_ms();
    const crypto::Key key = crypto::Key::random();

    std::vector<json::Value> requests;
    /// Runs once, while the next request is under way.
    std::function<void()> meanwhile;
    std::vector<ItemNumber> closed_alerts;

private:
    void start()
    {
        auto device = rig.engine().sync_device();
        device.windows.close_alert = [this](ItemNumber number) { closed_alerts.push_back(number); };
        syncer.emplace(std::move(device), controls(), rig.clock(), [this](const std::string&, const std::string& body) {
            requests.push_back(must(json::parse(body)));
            // Emptied before it runs, so a request made from inside it doesn't start it again.
            if (meanwhile)
                std::exchange(meanwhile, {})();
            return std::exchange(next_outcome, R"({"Version":1})");
        });
    }

    Exchange next_outcome = R"({"Version":1})";
    // Declared last and so destroyed first, while the rig and the members that its callbacks use
    // still exist.
    std::optional<Syncer> syncer;
};

} // namespace tavix::sync
