/*
 * Runs a callback over and over on a thread of its own, sleeping between calls in waits that a
 * stop request cuts short.
 */
#include "base/ticker.h"

#include "base/http.h"
#include "base/spare_stack.h"

#include <condition_variable>
#include <mutex>

namespace tavix {

namespace {

void sleep_unless_stopped(const std::stop_token& stop, std::chrono::milliseconds duration)
{
    std::mutex mutex;
    std::unique_lock lock(mutex);
    // The predicate never holds, so only the elapsed time or a stop request ends the wait; a
    // spurious wake-up goes back to sleep.
    std::condition_variable_any().wait_for(lock, stop, duration, [] { return false; });
}

} // namespace

Ticker::Ticker(std::chrono::milliseconds first_pause, std::chrono::milliseconds pause, std::function<void()> tick)
    : m_thread([=, tick = std::move(tick)](const std::stop_token& stop) {
        const SpareStack spare_stack;
        http::give_up_on(stop);
        sleep_unless_stopped(stop, first_pause);
        while (!stop.stop_requested()) {
            tick();
            sleep_unless_stopped(stop, pause);
        }
    })
{}

} // namespace tavix
