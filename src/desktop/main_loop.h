#pragma once

#include <chrono>
#include <functional>

namespace tavix::desktop {

/// The event loop of the UI thread, the only thread that may touch windows. Every member may be
/// called from any thread.
class MainLoop {
public:
    using Task = std::function<void()>;

    virtual ~MainLoop() = default;

    /// Queues `task` behind everything posted before it.
    virtual void post(Task task) = 0;

    /// Queues `task` once `delay` has passed.
    virtual void post_after(std::chrono::milliseconds delay, Task task) = 0;

    virtual bool is_ui_thread() const = 0;

    /// Ends the loop, and with it the program.
    virtual void exit(int code) = 0;

    /// Runs `task` on the UI thread and waits for it. Never call it while holding a lock.
    void run_and_wait(const Task& task);
};

} // namespace tavix::desktop
