// The owner's request to the real server while strangers flood it, and what large inputs of a signed-in device cost
// it.

#include "base/http.h"
#include "base/url.h"
#include "support/loopback.h"
#include "support/sync_server.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace tavix::bench {
namespace {

using namespace std::chrono_literals;

std::uint16_t port_of(const test::SyncServer& server)
{
    return static_cast<std::uint16_t>(std::stoi(Url::parse(server.url())->port));
}

/// One request every 25 ms, while the flood runs. Each answer within a second.
void time_the_owner(benchmark::State& state, const test::SyncServer& server)
{
    const auto port = port_of(server);
    const auto sent =
        fmt::format("POST /api/config HTTP/1.1\r\nHost: localhost:{}\r\nContent-Type: application/json\r\n"
                    "Content-Length: 2\r\n\r\n{{}}",
                    port);
    double slowest = 0;
    std::size_t most_open = 0;
    int unanswered = 0;
    for ([[maybe_unused]] auto pass : state) {
        std::this_thread::sleep_for(25ms);
        const auto start = std::chrono::steady_clock::now();
        const int socket = test::connect_to(port);
        unanswered += test::status_of(socket, sent) != 200;
        ::close(socket);
        const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        slowest = std::max(slowest, seconds);
        most_open = std::max(most_open, test::open_files(server.process()));
        if (unanswered >= 3)
            state.SkipWithError(fmt::format("the owner went unanswered; {} open files", most_open).c_str());
    }
    state.counters["slowest_seconds"] = slowest;
    state.counters["most_open_files"] = static_cast<double>(most_open);
}

/// As many flooders as the argument reset connection after connection.
void owner_request_during_reset_flood(benchmark::State& state)
{
    test::SyncServer server;
    std::atomic<bool> is_flooding = true;
    std::vector<std::jthread> flooders;
    for (int flooder = 0; flooder < state.range(); ++flooder) {
        flooders.emplace_back([&, port = port_of(server)] {
            while (is_flooding)
                test::reset_connection(port);
        });
    }
    time_the_owner(state, server);
    is_flooding = false;
}

/// Opens a live connection with the token; -1 when it is refused.
int open_live(std::uint16_t port, std::string_view token)
{
    const int socket = test::connect_to(port);
    const auto handshake =
        fmt::format("GET /api/live HTTP/1.1\r\nHost: localhost:{}\r\nUpgrade: websocket\r\nConnection: "
                    "Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
                    "Sec-WebSocket-Protocol: tavix, {}\r\n\r\n",
                    port, token);
    if (test::status_of(socket, handshake) == 101)
        return socket;
    ::close(socket);
    return -1;
}

/// As many signed-in devices as the argument send pings over their live connections as fast as they go, and
/// connect again whenever they are let go.
void owner_request_during_ping_flood(benchmark::State& state)
{
    test::SyncServer server;
    std::atomic<bool> is_flooding = true;
    std::atomic<int> connections = 0;
    std::vector<std::jthread> flooders;
    for (int flooder = 0; flooder < state.range(); ++flooder) {
        flooders.emplace_back([&, port = port_of(server), token = server.sign_in()] {
            // A mask of zeros leaves the text as it is.
            constexpr std::string_view frame("\x81\x84\0\0\0\0ping", 10);
            std::string pings;
            for (int count = 0; count < 10'000; ++count)
                pings += frame;
            while (is_flooding) {
                const int socket = open_live(port, token);
                ++connections;
                for (std::size_t at = 0; socket >= 0 && is_flooding;) {
                    const auto sent = ::send(socket, pings.data() + at, pings.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
                    if (sent < 0 && errno != EAGAIN)
                        break;
                    at = sent > 0 ? (at + static_cast<std::size_t>(sent)) % pings.size() : at;
                    if (sent < 0)
                        std::this_thread::sleep_for(1ms);
                }
                if (socket >= 0)
                    ::close(socket);
            }
        });
    }
    time_the_owner(state, server);
    is_flooding = false;
    state.counters["flood_connections"] = connections.load();
}

/// A signed-in device's sync, once the account holds as many of something as the second argument: the first says
/// what. 0: an item with that many keys, changed whole to one; 1: that many calendars, and as many others offered;
/// 2: that many shared labels, and 20,000 new items under another. The server answers one request at a time, so each
/// takes everyone's time.
void sync_of_wide_inputs(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(1));
    std::string stored, sent;
    for (int entry = 0; entry < count; ++entry) {
        const auto* comma = entry == 0 ? "" : ",";
        if (state.range(0) == 0) {
            stored += fmt::format(R"({}"k{}":{})", comma, entry, entry);
        } else if (state.range(0) == 2) {
            stored += fmt::format(R"({}{{"Id":{},"Name":"l"}})", comma, entry + 1);
        } else {
            const auto* calendar = R"({}{{"Id":{},"Name":"c","Url":"https://{}.example/{}.ics","Hidden":false}})";
            stored += fmt::format(fmt::runtime(calendar), comma, entry + 1, "stored", entry);
            sent += fmt::format(fmt::runtime(calendar), comma, entry + 1, "sent", entry);
        }
    }
    const auto body = [&](std::string_view members) {
        return fmt::format(R"({{"Version":0,"Key":"kid",{}}})", members);
    };
    if (state.range(0) == 2) {
        for (int item = 0; item < 20'000; ++item)
            sent += fmt::format(R"({}{{"Id":"i{}","Updated":1,"Data":{{"Title":"t","Label":0}}}})",
                                item == 0 ? "" : ",", item);
    }
    const auto [first, second] =
        state.range(0) == 0
            ? std::pair(body(fmt::format(R"("Items":[{{"Id":"i","Updated":1,"Data":{{{}}}}}])", stored)),
                        body(R"("Items":[{"Id":"i","Updated":2,"Data":{"Title":"t"}}])"))
        : state.range(0) == 1 ? std::pair(body(fmt::format(R"("Calendars":{{"Updated":5,"Data":[{}]}})", stored)),
                                          body(fmt::format(R"("Calendars":{{"Updated":0,"Data":[{}]}})", sent)))
                              : std::pair(body(fmt::format(R"("Labels":{{"Updated":5,"Data":[{}]}})", stored)),
                                          body(fmt::format(R"("Items":[{}])", sent)));
    for ([[maybe_unused]] auto pass : state) {
        test::SyncServer server;
        const auto token = server.sign_in();
        const auto send = [&](std::string_view route, const std::string& request) {
            const auto answer = http::Client{std::chrono::minutes(10)}.send({
                .url = fmt::format("{}/api/{}", server.url(), route),
                .headers = {{"Content-Type", "application/json"}, {"Authorization", "Bearer " + token}},
                .body = request,
            });
            if (!answer || answer->status != 200)
                state.SkipWithError(fmt::format("the {} failed", route).c_str());
        };
        const auto sync = [&](const std::string& request) { send("sync", request); };
        sync(first);
        for (int label = 1; state.range(0) == 2 && label <= count; ++label) {
            send("share", fmt::format(R"({{"do":"share","id":"share{:017}","label":{},"mode":"view","key":"k",)"
                                      R"("kid":"k","link":"l","meta":{{"Name":"n"}}}})",
                                      label, label));
        }
        const auto start = std::chrono::steady_clock::now();
        sync(second);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

BENCHMARK(owner_request_during_reset_flood)
    ->ArgName("flooders")
    ->Arg(0)
    ->Arg(3)
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(owner_request_during_ping_flood)
    ->ArgName("flooders")
    ->Arg(1)
    ->Arg(3)
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(sync_of_wide_inputs)
    ->ArgNames({"shape", "count"})
    ->Args({0, 20'000})
    ->Args({1, 20'000})
    ->Args({2, 1})
    ->Args({2, 1'000})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tavix::bench
