#pragma once

#include "desktop/main_loop.h"

namespace tavix::windows {

/// A countdown on the UI thread of which only the latest start counts.
class RestartableTimer {
public:
    explicit RestartableTimer(desktop::MainLoop& loop)
        : m_loop(loop)
    {}

    void start(std::chrono::milliseconds delay, desktop::MainLoop::Task task)
    {
        m_running = true;
        m_loop.post_after(delay, [this, generation = ++m_generation, task = std::move(task)] {
            if (!m_running || generation != m_generation)
                return;
            m_running = false;
            task();
        });
    }

    void stop() { m_running = false; }
    bool is_running() const { return m_running; }

private:
    desktop::MainLoop& m_loop;
    unsigned m_generation = 0;
    bool m_running = false;
};

} // namespace tavix::windows
