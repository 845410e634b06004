/*
 * Chooses between printing the usage, dumping the List and running the program. A normal run
 * claims the single instance first, then starts the log, the crash hook, the desktop and the
 * engine, in that order. From there it leaves only by ending the process, so a return from
 * run_program means that nothing was started.
 */
#include "desktop/linux/keyring.h"
#include "desktop/linux/linux_desktop.h"
#include "desktop/linux/local_server.h"
#include "desktop/linux/single_instance.h"
#include "desktop/system_process.h"
#include "desktop/system_session.h"
#include "embedded/pages.h"
#include "lib/command_line.h"
#include "lib/crash_hook.h"
#include "lib/dump.h"
#include "lib/engine.h"
#include "lib/log_file.h"

#include <csignal>
#include <cstdio>
#include <vector>

namespace {

using namespace tavix;

constexpr std::chrono::seconds longest_wait_for_older_copy(10);

core::Now now_by(const Clock& clock)
{
    return {clock.now(), zones::Zone::of_pc(desktop::SystemSession().zone_name())};
}

Result<std::string> dump(const desktop::Folders& folders, const Clock& clock)
{
    // Uses a store of its own and claims no instance, so a running copy does not stand in the way.
    desktop::SealedSecrets secrets(folders.state, std::make_unique<desktop::Keyring>());
    store::Store store(folders.data, clock, secrets);
    store.set_system_first_day(Weekday::Sunday + desktop::SystemSession().first_weekday());
    return lib::dump_list(store, now_by(clock));
}

/// Returns only when the program does not start: because another copy runs, or with the reason.
Result<void> run_program(const lib::CommandLine& line, const desktop::Folders& folders, const Clock& clock)
{
    // Whoever started us may have closed the pipe that the log is copied to.
    std::signal(SIGPIPE, SIG_IGN);
    TRY(desktop::start_toolkit());
    // Claimed before the log is opened, so that a second copy leaves the running one's log file
    // alone. An empty instance counts as success and makes main return EXIT_SUCCESS.
    const auto instance = TRY(desktop::SingleInstance::claim(folders.state, folders.data));
    if (!instance)
        return {};

    lib::start_log(folders.logs(), now_by(clock));
    desktop::SystemProcess process;
    // The hook keeps the address of this local object. That holds because the function does not
    // return after this point.
    lib::install_crash_hook(process, clock);
    desktop::start_local_server(process.executable(), folders.data);

    desktop::LinuxDesktop desktop(folders, process, embedded::pages());
    lib::Engine engine(desktop.services(), clock, desktop.secrets());
    instance->on_second_start([&engine] { engine.summon_main(); });
    engine.start(line.hidden ? lib::Start::Hidden : lib::Start::Shown);
    // The exit code arrives either through the callback or as the result of run(); both ways end
    // in exit_process.
    engine.exit_process(desktop.run([&engine](int code) { engine.exit_process(code); }));
}

int print(const Result<std::string>& text)
{
    if (!text) {
        fmt::print(stderr, "{}\n", text.error().text);
        return EXIT_FAILURE;
    }
    // fwrite may only fill the buffer, so an error such as a full disk can first show up in
    // fflush.
    if (std::fwrite(text->data(), 1, text->size(), stdout) != text->size() || std::fflush(stdout) != 0) {
        std::perror("standard output");
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}

} // namespace

int main(int count, char** arguments)
{
    const auto line = lib::CommandLine::parse(std::vector<std::string_view>(arguments, arguments + count));
    // Waiting comes before the instance is claimed, since an older copy that is still running
    // would make this one give up.
    if (line.after)
        desktop::wait_for_process(*line.after, longest_wait_for_older_copy);

    const SystemClock clock;
    // Answered before the folders are looked up, so the usage prints even when they can't be
    // found.
    if (line.mode == lib::CommandLine::Mode::Help)
        return print(std::string(lib::usage));
    const auto folders = desktop::Folders::of_user();
    if (!folders) {
        fmt::print(stderr, "Tavix couldn't start: {}\n", folders.error().text);
        return EXIT_FAILURE;
    }
    if (line.mode == lib::CommandLine::Mode::Dump)
        return print(dump(*folders, clock));

    if (const auto started = run_program(line, *folders, clock); !started) {
        fmt::print(stderr, "Tavix couldn't start: {}\n", started.error().text);
        return lib::crash_exit_code;
    }
    return EXIT_SUCCESS;
}
