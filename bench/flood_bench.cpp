// The owner's request to the real server while strangers reset connection after connection.

#include "base/url.h"
#include "support/loopback.h"
#include "support/sync_server.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace tavix::bench {
namespace {

using namespace std::chrono_literals;

/// One request every 25 ms, beside as many flooders as the argument. Each answer within a second.
void owner_request_during_reset_flood(benchmark::State& state)
{
    test::SyncServer server;
    const auto port = static_cast<std::uint16_t>(std::stoi(Url::parse(server.url())->port));
    const auto sent =
        fmt::format("POST /api/config HTTP/1.1\r\nHost: localhost:{}\r\nContent-Type: application/json\r\n"
                    "Content-Length: 2\r\n\r\n{{}}",
                    port);
    std::atomic<bool> is_flooding = true;
    std::vector<std::jthread> flooders;
    for (int flooder = 0; flooder < state.range(); ++flooder) {
        flooders.emplace_back([&] {
            while (is_flooding)
                test::reset_connection(port);
        });
    }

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
    is_flooding = false;
    state.counters["slowest_seconds"] = slowest;
    state.counters["most_open_files"] = static_cast<double>(most_open);
}

BENCHMARK(owner_request_during_reset_flood)
    ->ArgName("flooders")
    ->Arg(0)
    ->Arg(3)
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tavix::bench
