#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace tavix {

/// A background thread that calls `tick` after `first_pause`, and again `pause` after each call ends.
/// Destroying it waits for a running tick, whose HTTP request, if any, is given up.
class Ticker {
public:
    Ticker(std::chrono::milliseconds first_pause, std::chrono::milliseconds pause, std::function<void()> tick);

    /// Asks the thread to end without waiting for it, so that several can wind down side by side.
    void request_stop() { m_thread.request_stop(); }

private:
    std::jthread m_thread;
};

} // namespace tavix
