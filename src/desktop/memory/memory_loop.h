#pragma once

#include "base/clock.h"
#include "desktop/main_loop.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace tavix::desktop {

/// An event loop that turns only when it is told to. The thread that makes it is the UI thread.
class MemoryLoop final : public MainLoop {
public:
    explicit MemoryLoop(const Clock& clock)
        : m_clock(clock)
    {}

    void post(Task task) override { post_after({}, std::move(task)); }
    void post_after(std::chrono::milliseconds delay, Task task) override;
    bool is_ui_thread() const override { return std::this_thread::get_id() == m_thread; }
    void exit(int code) override;

    /// Runs tasks until none is due by the clock.
    void run_pending();

    /// Runs tasks as they come due, in real time, until `exit`. Gives the exit code.
    int run();

    /// Drops what is queued and all that is posted from now on, which frees the threads that wait for it.
    void close();

    /// The code with which the program asked to end, if it did. UI thread only.
    std::optional<int> exit_code() const { return m_exit_code; }

private:
    Task take_due();

    const Clock& m_clock;
    const std::thread::id m_thread = std::this_thread::get_id();
    std::optional<int> m_exit_code;

    std::mutex m_mutex;
    std::condition_variable m_posted;
    std::multimap<SteadyTime, Task> m_tasks;
    bool m_closed = false;
};

} // namespace tavix::desktop
