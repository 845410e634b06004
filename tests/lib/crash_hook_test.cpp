#include "base/log.h"
#include "lib/crash_hook.h"

#include <gtest/gtest.h>

#include <thread>

namespace tavix::lib {
namespace {

void throw_on_another_thread()
{
    std::ignore = log::start({.console = log::Console::StandardError});
    const desktop::SystemProcess process;
    const ManualClock clock(Instant{});
    install_crash_hook(process, clock);
    std::thread([] { throw std::runtime_error("out of tea"); }).join();
}

TEST(CrashHookDeathTest, LogsAnUncaughtExceptionOfAnyThread)
{
    EXPECT_EXIT(throw_on_another_thread(), testing::ExitedWithCode(crash_exit_code), "crashed: out of tea, at ");
}

} // namespace
} // namespace tavix::lib
