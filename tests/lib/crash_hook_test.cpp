/*
 * Checks that a crash on a background thread ends the process with the hook's exit code and a
 * logged reason. Each death test runs the helper in a child process, where a Ticker runs the
 * failing function while the child's main thread sleeps.
 */
#include "base/log.h"
#include "base/ticker.h"
#include "lib/crash_hook.h"

#include <gtest/gtest.h>

#include <thread>

namespace tavix::lib {
namespace {

using namespace std::chrono_literals;

void run_in_the_background(void (*work)())
{
    // EXPECT_EXIT matches its pattern against the child's standard error, so the log has to go
    // there.
    std::ignore = log::start({.console = log::Console::StandardError});
    const desktop::SystemProcess process;
    const ManualClock clock(Instant{});
    install_crash_hook(process, clock);
    const Ticker thread(0s, 1h, work);
    // Returning early would end the statement without the expected exit, and the test would fail.
    std::this_thread::sleep_for(1min);
}

void throw_exception()
{
    throw std::runtime_error("out of tea");
}

void overflow_stack()
{
    // Called through a pointer and followed by a read, so that the compiler keeps every call.
    static void (*volatile deeper)() = overflow_stack;
    deeper();
    std::ignore = +deeper;
}

TEST(CrashHookDeathTest, LogsAnUncaughtExceptionOfAnyThread)
{
    EXPECT_EXIT(run_in_the_background(throw_exception), testing::ExitedWithCode(crash_exit_code),
                "crashed: out of tea, at ");
}

TEST(CrashHookDeathTest, LogsAStackOverflowOfABackgroundThread)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the thread sanitizer takes the overflow's signal before the hook can";
#endif
    EXPECT_EXIT(run_in_the_background(overflow_stack), testing::ExitedWithCode(crash_exit_code),
                "crashed: Segmentation fault, at ");
}

} // namespace
} // namespace tavix::lib
