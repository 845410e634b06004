// Two devices of one account, against the real server.

#include "base/ticker.h"
#include "core/checklist.h"
#include "scratch_store.h"
#include "support/sync_server.h"
#include "sync/merge.h"
#include "sync/syncer.h"
#include "workload.h"

#include <benchmark/benchmark.h>
#include <libsoup/soup.h>

namespace tavix::bench {
namespace {

using namespace std::chrono_literals;

class SignedInDevice {
public:
    explicit SignedInDevice(test::SyncServer& server, const std::vector<core::Item>& items = {})
        : m_scratch(items)
    {
        const auto list = store().lock_items();
        const auto sign_in = [&](store::State& state) {
            state = {.token = server.sign_in(), .key = server.key, .key_id = server.key_id};
            sync::mark_all_dirty(state, list);
        };
        store().change_sync_state(sign_in).value();
    }

    store::Store& store() { return m_scratch.store(); }
    sync::Controls& controls() { return m_controls; }
    std::size_t item_count() { return store().lock_items().entries().size(); }
    void tick() { m_syncer.tick(); }

private:
    ScratchStore m_scratch;
    SystemClock m_clock;
    desktop::Events m_events;
    sync::Controls m_controls{m_clock};
    sync::Syncer m_syncer{
        {store(), m_events, {[](ItemNumber) {}, [] {}, [](std::size_t) {}}, workload_now}, m_controls, m_clock};
};

/// Does the page's part: it wakes sync whenever the server says something over the live connection.
class LiveConnection {
public:
    explicit LiveConnection(SignedInDevice& device)
    {
        const auto token = *device.store().sync_state()->token;
        std::array<const char*, 3> protocols{"tavix", token.c_str(), nullptr};
        auto* request = soup_message_new("GET", sync::live_address().c_str());
        const auto on_open = [](GObject* session, GAsyncResult* result, gpointer socket) {
            *static_cast<SoupWebsocketConnection**>(socket) =
                soup_session_websocket_connect_finish(SOUP_SESSION(session), result, nullptr);
            g_assert(*static_cast<SoupWebsocketConnection**>(socket));
        };
        soup_session_websocket_connect_async(m_session, request, nullptr, const_cast<char**>(protocols.data()),
                                             G_PRIORITY_DEFAULT, nullptr, on_open, &m_socket);
        while (!m_socket)
            g_main_context_iteration(nullptr, true);
        g_object_unref(request);

        g_signal_connect_swapped(m_socket, "message", G_CALLBACK(+[](sync::Controls* controls) { controls->wake(); }),
                                 &device.controls());
        device.controls().report_live(true);
    }

    LiveConnection(const LiveConnection&) = delete;
    LiveConnection& operator=(const LiveConnection&) = delete;

    ~LiveConnection()
    {
        g_object_unref(m_socket);
        g_object_unref(m_session);
    }

private:
    SoupSession* m_session = soup_session_new();
    SoupWebsocketConnection* m_socket = nullptr;
};

/// One device sends its items and another fetches them. Ten times the items may take twelve times as long.
void sync_first(benchmark::State& state)
{
    const auto items = workload(static_cast<std::size_t>(state.range()));
    for ([[maybe_unused]] auto pass : state) {
        test::SyncServer server;
        SignedInDevice sender(server, items);
        SignedInDevice receiver(server);

        const auto start = std::chrono::steady_clock::now();
        sender.tick();
        receiver.tick();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (receiver.item_count() != items.size())
            state.SkipWithError("not every item arrived");
    }
}

/// From a commit on one device until the item is on the other, each with its own sync thread. Three seconds at most.
void sync_change_reaches_second_device(benchmark::State& state)
{
    test::SyncServer server;
    SignedInDevice sender(server, workload(1'000));
    SignedInDevice receiver(server);
    sender.tick();
    receiver.tick();
    const LiveConnection live(receiver);
    const Ticker sending(0ms, sync::Syncer::pause, [&] { sender.tick(); });
    const Ticker receiving(0ms, sync::Syncer::pause, [&] { receiver.tick(); });

    double slowest = 0;
    for ([[maybe_unused]] auto pass : state) {
        const auto start = std::chrono::steady_clock::now();
        {
            auto items = sender.store().lock_items();
            items.add({.title = "News"});
            items.commit().value();
        }
        while (receiver.item_count() != sender.item_count()) {
            g_main_context_iteration(nullptr, false);
            std::this_thread::sleep_for(1ms);
        }
        slowest = std::max(slowest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["slowest_seconds"] = slowest;
}

/// Folding a long checklist that another device changed, as for a shared item whose sender may make it as long as it
/// likes: both sides added steps and ticked some. Ten times the steps may take little more than ten times as long.
void merge_long_checklists(benchmark::State& state)
{
    std::string base, mine, theirs;
    for (std::int64_t step = 0; step < state.range(); ++step) {
        const auto line = fmt::format("- [ ] Step {}\n", step);
        base += line;
        mine += step % 7 == 0 ? fmt::format("- [x] Step {}\n", step) : line;
        theirs += line + (step % 5 == 0 ? fmt::format("- [ ] Added after {}\n", step) : "");
    }
    const std::vector bases{base};
    for ([[maybe_unused]] auto pass : state)
        benchmark::DoNotOptimize(core::merge_checklists(bases, mine, theirs, core::Later::Theirs));
}

/// Knowing the calendars of a list by their addresses, as each calendar list that a sync brings is folded: a list
/// that a server makes as long as it likes, each address written two ways, some moved for good on this device. Ten
/// times the calendars may take little more than ten times as long.
void know_calendars_by_address(benchmark::State& state)
{
    std::vector<store::Calendar> here;
    std::vector<std::string> addresses;
    for (std::int64_t number = 0; number < state.range(); ++number) {
        addresses.push_back(fmt::format("webcal://Calendars.example.com/~team/{}.ics", number));
        addresses.push_back(fmt::format("https://calendars.example.com/%7Eteam/{}.ics#today", number));
        if (number % 10 == 0)
            here.push_back({.url = addresses.back(), .moved_to = fmt::format("https://example.org/{}.ics", number)});
    }
    for ([[maybe_unused]] auto pass : state) {
        sync::CalendarPlaces places(here);
        for (const auto& address : addresses)
            benchmark::DoNotOptimize(&places.of(address));
    }
}

BENCHMARK(sync_first)->Arg(1'000)->Arg(10'000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(sync_change_reaches_second_device)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(merge_long_checklists)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(know_calendars_by_address)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tavix::bench
