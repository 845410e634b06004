#pragma once

#include "store/item_entry.h"

#include <atomic>
#include <mutex>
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

} // namespace tavix::store
