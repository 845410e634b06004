#include "lib/crash_hook.h"

#include "base/files.h"
#include "base/log.h"
#include "base/spare_stack.h"

#include <execinfo.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <span>

namespace tavix::lib {

namespace {

constexpr std::chrono::seconds shortest_run(60);

/// How long the report may take. A crash inside the allocator or the log leaves their locks held.
constexpr unsigned report_seconds = 3;

/// What the handlers need, since nothing can be passed to them.
struct Hook {
    const desktop::SystemProcess* process = nullptr;
    const Clock* clock = nullptr;
    SteadyTime installed;
    std::atomic<pid_t> crashed_thread = 0;
    std::atomic<bool> restarted = false;
};

Hook hook;

bool should_restart()
{
    return hook.clock->steady() - hook.installed > shortest_run && !hook.restarted.exchange(true);
}

/// Does only what is safe whatever has broken.
[[noreturn]] void end_without_report(int = 0)
{
    if (should_restart())
        hook.process->spawn_successor();
    std::_Exit(crash_exit_code);
}

/// Lets only the first crash go on to its report.
void begin_report()
{
    pid_t first = 0;
    if (!hook.crashed_thread.compare_exchange_strong(first, gettid())) {
        if (first != gettid())
            sleep(report_seconds);
        end_without_report();
    }
    std::signal(SIGALRM, end_without_report);
    alarm(report_seconds);
}

/// The innermost calls as "file(+offset)", which addr2line turns into places in the source.
std::string call_stack()
{
    std::array<void*, 24> frames{};
    const int count = backtrace(frames.data(), frames.size());
    char** names = backtrace_symbols(frames.data(), count);
    std::string stack;
    for (const std::string_view name : std::span(names, names ? static_cast<std::size_t>(count) : 0)) {
        const auto call = name.substr(0, name.rfind(" ["));
        stack += fmt::format(" {}", call.substr(call.rfind('/') + 1));
    }
    return stack;
}

[[noreturn]] void report_and_end(std::string_view reason)
{
    log::lib.error("crashed: {}, at{}", reason, call_stack());
    if (should_restart()) {
        if (const int error = hook.process->spawn_successor())
            log::lib.error("restarting: {}", files::system_words(error));
        else
            log::lib.info("restarting");
    }
    log::flush();
    std::_Exit(crash_exit_code);
}

[[noreturn]] void on_terminate()
{
    begin_report();
    try {
        if (const auto exception = std::current_exception())
            std::rethrow_exception(exception);
    } catch (const std::exception& exception) {
        report_and_end(exception.what());
    } catch (...) {
        report_and_end("an unknown exception");
    }
    report_and_end("terminated");
}

void on_fatal_signal(int signal)
{
    begin_report();
    report_and_end(sigdescr_np(signal));
}

} // namespace

void install_crash_hook(const desktop::SystemProcess& process, const Clock& clock)
{
    hook.process = &process;
    hook.clock = &clock;
    hook.installed = clock.steady();
    std::set_terminate(on_terminate);
    static const SpareStack spare_stack;

    struct sigaction action{};
    action.sa_handler = on_fatal_signal;
    action.sa_flags = SA_ONSTACK | SA_NODEFER;
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP})
        sigaction(signal, &action, nullptr);
}

} // namespace tavix::lib
