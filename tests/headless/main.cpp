// tavix-headless: the whole engine, threads included, on the in-memory desktop. It speaks one JSON
// object a line on its standard streams (see line_protocol.h) and ends with its input, or as the program does when
// the desktop ends it (SIGTERM, SIGHUP, SIGINT).

#include "base/civil_text.h"
#include "base/files.h"
#include "base/log.h"
#include "desktop/memory/memory_desktop.h"
#include "desktop/sealed_secrets.h"
#include "headless/line_protocol.h"
#include "lib/engine.h"

#include <cctz/time_zone.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <span>
#include <thread>

namespace {

using namespace tavix;

std::optional<SystemClock> clock_from(std::span<char*> arguments)
{
    if (arguments.empty())
        return SystemClock();
    Instant start;
    if (arguments.size() == 2 && std::string_view(arguments[0]) == "--now" &&
        cctz::parse("%Y-%m-%dT%H:%M:%E*S%Ez", arguments[1], cctz::utc_time_zone(), &start))
        return SystemClock(start);
    return std::nullopt;
}

void read_input(desktop::MainLoop& loop, headless::LineProtocol& protocol)
{
    for (std::string line; std::getline(std::cin, line);)
        loop.post([&protocol, line] { protocol.on_line(line); });
    loop.post([&protocol] { protocol.on_end_of_input(); });
}

/// Written to by the handler of the signals that end the program, and read by the thread that ends the loop.
int ending_pipe[2] = {-1, -1};

void on_ending_signal(int)
{
    const char letter = 'x';
    std::ignore = write(ending_pipe[1], &letter, 1);
}

/// A desktop's log-out or shutdown ends the program as the desktop's own loop does, with what it holds saved.
void end_on_signals(desktop::MainLoop& loop)
{
    if (pipe(ending_pipe) != 0)
        return;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        std::signal(signal, on_ending_signal);
    std::thread([&loop] {
        char letter = 0;
        while (read(ending_pipe[0], &letter, 1) < 0 && errno == EINTR) {
        }
        loop.exit(0);
    }).detach();
}

} // namespace

int main(int count, char** arguments)
{
    const auto clock = clock_from(std::span(arguments, static_cast<std::size_t>(count)).subspan(1));
    if (!clock) {
        std::fputs("usage: tavix-headless [--now 2026-03-01T12:00:00Z]\n", stderr);
        return 2;
    }
    std::ios::sync_with_stdio(false);
    std::cin.tie(nullptr);
    std::ignore = log::start({.console = log::Console::StandardError});

    const auto folders = desktop::Folders::of_user();
    if (!folders) {
        std::fprintf(stderr, "%s\n", folders.error().text.c_str());
        return 2;
    }
    // Another copy on these folders, the program's or this one, would write over what this one saves.
    if (!files::hold_folder(folders->state) || !files::hold_folder(folders->data)) {
        std::fputs("another copy of Tavix is running on these folders\n", stderr);
        return 2;
    }
    desktop::MemoryDesktop desktop(*folders, *clock);
    desktop::SealedSecrets secrets(desktop.folders.state);
    headless::LineProtocol protocol(desktop);
    lib::Engine engine(desktop.services, *clock, secrets);
    engine.start(lib::Start::Shown);

    std::thread(read_input, std::ref(desktop.loop), std::ref(protocol)).detach();
    end_on_signals(desktop.loop);
    const int code = desktop.loop.run();
    desktop.loop.close();
    engine.exit_process(code);
}
