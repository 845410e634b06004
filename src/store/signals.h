#pragma once

#include "base/clock.h"
#include "store/item_entry.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace tavix::store {

/// A request that any thread may raise and that one thread takes at its next pass.
class Flag {
public:
    void raise() { m_raised = true; }
    bool is_raised() const { return m_raised; }

    /// Lowers the flag and says whether it was raised.
    bool take() { return m_raised.exchange(false); }

private:
    std::atomic<bool> m_raised = false;
};

/// The items whose alert windows are to be shown again.
class AlertQueue {
public:
    void push(ItemNumber number)
    {
        const std::scoped_lock lock(m_mutex);
        m_numbers.push_back(number);
    }

    /// Empties the queue and gives what it held, oldest first.
    std::vector<ItemNumber> take()
    {
        const std::scoped_lock lock(m_mutex);
        return std::exchange(m_numbers, {});
    }

private:
    std::mutex m_mutex;
    std::vector<ItemNumber> m_numbers;
};

/// How far the sync server's clock stood from this device's at its last answer. It tells a clock that is wrong here
/// from one that is wrong on another device.
class ServerClock {
public:
    void note(Instant server, Instant here) { m_ahead_ms = (server - here).count(); }

    /// The present by the server's clock at `here` on this device's; none until a server has told its time.
    std::optional<Instant> now(Instant here) const
    {
        const auto ahead = m_ahead_ms.load();
        if (ahead == unknown)
            return std::nullopt;
        return here + std::chrono::milliseconds(ahead);
    }

private:
    static constexpr auto unknown = std::numeric_limits<std::int64_t>::min();
    std::atomic<std::int64_t> m_ahead_ms = unknown;
};

} // namespace tavix::store
