#pragma once

#include "base/clock.h"
#include "store/item_entry.h"

#include <atomic>
#include <cstdint>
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

/// Why an alert window is to be shown again: the person here asked for it (an undo), or an alert brought it (up on
/// another device, or up when the program ended), which quiet hours hold back.
enum class ShownFor { Person, Alert };

/// The items whose alert windows are to be shown again.
class AlertQueue {
public:
    struct Entry {
        ItemNumber number;
        ShownFor shown_for;
        bool operator==(const Entry&) const = default;
    };

    void push(ItemNumber number, ShownFor shown_for)
    {
        const std::scoped_lock lock(m_mutex);
        m_entries.push_back({number, shown_for});
    }

    /// Empties the queue and gives what it held, oldest first.
    std::vector<Entry> take()
    {
        const std::scoped_lock lock(m_mutex);
        return std::exchange(m_entries, {});
    }

private:
    std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

/// How far the sync server's clock stood from this device's at its last answer. It tells a clock that is wrong here
/// from one that is wrong on another device.
class ServerClock {
public:
    void note(Instant server, Instant here, SteadyTime steady, std::chrono::milliseconds since_boot)
    {
        const std::scoped_lock lock(m_mutex);
        m_ahead = server - here;
        m_set = set_of(here, steady);
        m_set_since_boot = here.time_since_epoch() - since_boot;
    }

    /// The present by the server's clock at `here` on this device's; none until a server has told its time.
    std::optional<Instant> now(Instant here) const
    {
        const std::scoped_lock lock(m_mutex);
        if (!m_ahead)
            return std::nullopt;
        return here + *m_ahead;
    }

    /// The time that stamps a change made at `here`. Changes on several devices are ordered by their stamps, so
    /// this is the server's time wherever this clock is known to stand apart from it: otherwise an edit made on a
    /// clock that is ahead outranks one made after it elsewhere. This clock serves where the difference is within
    /// what a `Date` header can tell, before a server has answered, and once this clock has been set or the PC
    /// has slept since, until the next answer tells the difference anew.
    Instant stamp_time(Instant here, SteadyTime steady) const
    {
        const std::scoped_lock lock(m_mutex);
        if (!m_ahead || std::chrono::abs(*m_ahead) <= within_a_header ||
            std::chrono::abs(set_of(here, steady) - m_set) > set_since)
            return here;
        return here + *m_ahead;
    }

    /// Whether this clock, read as `here` at `since_boot`, shows the server's time as its last answer told it, carried
    /// on by the time since the PC started, which goes on in a sleep as the server's clock does; none until a server
    /// has told its time. It tells a clock put right from one set wrong.
    std::optional<bool> agrees(Instant here, std::chrono::milliseconds since_boot) const
    {
        const std::scoped_lock lock(m_mutex);
        if (!m_ahead)
            return std::nullopt;
        const auto set = here.time_since_epoch() - since_boot - m_set_since_boot;
        return std::chrono::abs(set - *m_ahead) <= agrees_within;
    }

private:
    static std::chrono::milliseconds set_of(Instant here, SteadyTime steady)
    {
        return here.time_since_epoch() - steady.time_since_epoch();
    }

    /// A `Date` header gives whole seconds, and its answer takes a while to come.
    static constexpr std::chrono::milliseconds within_a_header{2'000};
    /// More than the wall clock moves against the steady one when it is only kept on time.
    static constexpr std::chrono::milliseconds set_since{5'000};
    /// A clock put right by hand is off by a minute or two; one set to another place's time is off by hours.
    static constexpr std::chrono::milliseconds agrees_within{std::chrono::minutes(5)};

    mutable std::mutex m_mutex;
    std::optional<std::chrono::milliseconds> m_ahead;
    /// The wall clock's reading less the steady clock's at the note.
    std::chrono::milliseconds m_set{0};
    /// The wall clock's reading less the time since the PC started at the note.
    std::chrono::milliseconds m_set_since_boot{0};
};

} // namespace tavix::store
