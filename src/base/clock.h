#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>

namespace tavix {

/// A moment in the world, the same in every zone. A wall-clock reading is a different type.
using Instant = std::chrono::sys_time<std::chrono::milliseconds>;

/// A reading of a clock that is never set; only the difference between two of them means anything.
using SteadyTime = std::chrono::time_point<std::chrono::steady_clock, std::chrono::milliseconds>;

constexpr std::int64_t to_unix_ms(Instant instant)
{
    return instant.time_since_epoch().count();
}

constexpr Instant from_unix_ms(std::int64_t milliseconds)
{
    return Instant{std::chrono::milliseconds{milliseconds}};
}

/// Where the time comes from. Any thread may ask.
class Clock {
public:
    virtual ~Clock() = default;

    virtual Instant now() const = 0;
    virtual SteadyTime steady() const = 0;
    /// Time since the PC started, sleeps included: beside the steady time, it tells a sleep from the clock being set.
    virtual std::chrono::milliseconds since_boot() const = 0;

    /// The time as it stamps items and deleted entries.
    std::int64_t now_ms() const { return to_unix_ms(now()); }
};

/// The machine's clock.
class SystemClock final : public Clock {
public:
    SystemClock() = default;

    /// A clock that runs on from `start`.
    explicit SystemClock(Instant start) { m_shift = start - now(); }

    Instant now() const override
    {
        return std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now()) + m_shift;
    }

    SteadyTime steady() const override
    {
        return std::chrono::floor<std::chrono::milliseconds>(std::chrono::steady_clock::now());
    }

    std::chrono::milliseconds since_boot() const override
    {
        timespec time{};
        clock_gettime(CLOCK_BOOTTIME, &time);
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::seconds(time.tv_sec) +
                                                                     std::chrono::nanoseconds(time.tv_nsec));
    }

private:
    std::chrono::milliseconds m_shift{0};
};

/// A clock that moves only when it is told to.
class ManualClock final : public Clock {
public:
    explicit ManualClock(Instant start)
        : m_now(to_unix_ms(start))
    {}

    Instant now() const override { return from_unix_ms(m_now); }
    SteadyTime steady() const override { return SteadyTime{std::chrono::milliseconds{m_steady.load()}}; }
    std::chrono::milliseconds since_boot() const override { return std::chrono::milliseconds{m_boot.load()}; }

    /// Lets time pass.
    void advance(std::chrono::milliseconds by)
    {
        m_now += by.count();
        m_steady += by.count();
        m_boot += by.count();
    }

    /// Sets the clock, as a person does: the steady time stays, and so does the time since the PC started.
    void set(Instant instant) { m_now = to_unix_ms(instant); }

    /// Sleeps until then, as a suspended PC does: the steady time stays, and the time since the PC started goes on.
    void sleep_until(Instant instant)
    {
        m_boot += to_unix_ms(instant) - m_now;
        m_now = to_unix_ms(instant);
    }

private:
    std::atomic<std::int64_t> m_now;
    std::atomic<std::int64_t> m_steady{0};
    std::atomic<std::int64_t> m_boot{0};
};

} // namespace tavix
