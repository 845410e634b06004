#pragma once

#include "base/civil_time.h"
#include "base/clock.h"
#include "commands/alerts/alert_rules.h"
#include "commands/context.h"
#include "store/item_entry.h"
#include "zones/zone.h"

#include <chrono>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tavix::commands {

/// Where repeating reminders stood before each time the alerts thread moved them on, the earliest first, by item
/// number.
using CaughtUpItems = std::unordered_map<store::ItemNumber, std::vector<CaughtUp>>;

/// What makes alerts happen. One thread calls `tick`, with `pause` between the calls.
class AlertsThread {
public:
    static constexpr std::chrono::seconds pause{2};
    /// At the start and after a sleep, alerts wait this long at most for what the account's other devices did
    /// meanwhile, unless a pull is on its way by then.
    static constexpr std::chrono::seconds longest_wait_for_sync{10};
    /// A pull on its way is waited for however slowly the PC or the server works, for as long as its request
    /// (30 seconds at most) and the work on either side of it may take.
    static constexpr std::chrono::seconds longest_wait_for_pull{60};

    explicit AlertsThread(Context& context)
        : m_context(context)
    {}

    /// Pops up the alerts that are due, unless they wait for the session to be unlocked; keeps the badge
    /// in step; sends "changed" once a minute, so that the pages' time texts move on; and as each hour begins lets
    /// go of what has been in Recently deleted for 30 days.
    void tick();

private:
    bool alerts_wait();
    /// When a cycle ran, by each clock, in milliseconds.
    struct Cycle {
        std::int64_t steady = 0;
        std::int64_t since_boot = 0;
        std::int64_t wall = 0;
    };

    bool waits_for_sync();
    /// Whether the clock, found put back by hours since the last cycle, was wrong before rather than set back by hand.
    bool is_put_right(const Cycle& cycle) const;
    void pop_alerts();

    Context& m_context;
    bool m_waiting = false;
    bool m_has_popped = false;
    /// When the last cycle ran.
    std::optional<Cycle> m_last_cycle;
    /// When the first cycle ran, by the steady clock, in milliseconds.
    std::int64_t m_started = 0;
    /// When the clock was last set forward by hours, since the PC started, in milliseconds; none once set back so.
    std::optional<std::int64_t> m_set_forward_at;
    /// Since when alerts wait for a sync, and how many pulls had ended by then.
    std::optional<std::pair<SteadyTime, std::uint64_t>> m_sync_wait;
    std::optional<DateTime> m_announced_minute;
    std::optional<DateTime> m_swept_hour;
    /// The PC's zone at the last cycle that looked at the items.
    std::optional<zones::Zone> m_pc_zone;
    /// Where the repeating reminders that this thread moved on since the start or since the clock was last put
    /// back stood before.
    CaughtUpItems m_caught_up;
    /// The clock was put right from ahead (`clock_put_right`, `longest_clock_change`) since the last look at the items.
    bool m_clock_put_back = false;
    /// How far the clock was set, forward or back, since the last look at the items.
    std::chrono::milliseconds m_clock_set{};
};

} // namespace tavix::commands
