/*
 * Keeps the tasks in a map sorted by when they fall due; those due at the same moment run in the
 * order they were posted. Tasks run with the lock released, so a task may itself post more.
 */
#include "desktop/memory/memory_loop.h"

namespace tavix::desktop {

void MemoryLoop::post_after(std::chrono::milliseconds delay, Task task)
{
    const std::scoped_lock lock(m_mutex);
    if (m_closed)
        return;
    m_tasks.emplace(m_clock.steady() + delay, std::move(task));
    m_posted.notify_one();
}

void MemoryLoop::exit(int code)
{
    // Set by a task, so that the code is written on the thread that runs the loop.
    post([this, code] { m_exit_code = code; });
}

MainLoop::Task MemoryLoop::take_due()
{
    const std::scoped_lock lock(m_mutex);
    if (m_tasks.empty() || m_tasks.begin()->first > m_clock.steady())
        return {};
    return std::move(m_tasks.extract(m_tasks.begin()).mapped());
}

void MemoryLoop::run_pending()
{
    while (const auto task = take_due())
        task();
}

int MemoryLoop::run()
{
    for (run_pending(); !m_exit_code; run_pending()) {
        std::unique_lock lock(m_mutex);
        // Waking early does no harm: run_pending looks at the clock again.
        if (m_tasks.empty())
            m_posted.wait(lock);
        else
            m_posted.wait_for(lock, m_tasks.begin()->first - m_clock.steady());
    }
    return *m_exit_code;
}

void MemoryLoop::close()
{
    const std::scoped_lock lock(m_mutex);
    m_closed = true;
    m_tasks.clear();
}

} // namespace tavix::desktop
