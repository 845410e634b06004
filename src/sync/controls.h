#pragma once

#include "base/clock.h"
#include "store/signals.h"
#include "store/sync_state.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tavix::sync {

/// What a sync that was asked for does with the two sides.
enum class How : std::uint8_t {
    Both,    ///< Merges them.
    Device,  ///< Replaces this device's data by the account's.
    Account, ///< Replaces the account's data by this device's.
};

constexpr auto json_names(How)
{
    return std::array{"both", "device", "account"};
}

/// "Both", "Device" or "Account".
std::string_view log_name(How how);

/// The side that a way replaces, as `sync.json` keeps it until an answer tells that it was done.
std::optional<store::Replaced> replaced_side(How how);
How way_of(store::Replaced side);

/// Steers the sync thread. Any thread may set these, and none waits: the thread reads them at its next tick.
/// The flags that say that something has changed are the store's.
class Controls {
public:
    explicit Controls(const Clock& clock);

    /// Asks for a sync, also while automatic sync is off. The last ask counts, but an ordinary one leaves a
    /// replacement that is still to be made in place.
    void ask(How how);
    /// Asks for an ordinary sync, unless automatic sync is off.
    void wake() { m_asked.raise(); }
    /// Whether `ask` or `wake` was called since the last time.
    bool take_asked() { return m_asked.take(); }

    /// Takes the ask that waits, leaving none.
    std::optional<How> take_ask();
    /// Puts an ask that failed back, unless a newer one waits that it would have left in place.
    void give_back(How how);

    /// With automatic sync off, only an ask leads to a request.
    void set_manual(bool manual) { m_manual = manual; }
    bool is_manual() const { return m_manual; }

    /// Holds sync off for that long, five minutes at most. Zero or less ends a hold.
    void hold(std::int64_t milliseconds);
    bool is_held() const { return m_clock.now_ms() < m_hold_until; }

    /// The sync thread begins a pull.
    void note_pull_begun() { ++m_pulls_begun; }
    /// The sync thread has ended a pull, however that went.
    void note_pull() { ++m_pulls; }
    /// How many pulls have ended since the start.
    std::uint64_t pulls() const { return m_pulls; }
    /// Whether a pull has begun and not yet ended.
    bool is_pulling() const { return m_pulls_begun > m_pulls; }

    /// A request was refused as if the server were put back from an older copy, which a sign-out just after signing
    /// in again looks like too: the next request made with this token only asks whether its sign-in still holds.
    /// None ends the check.
    void check_sign_in(std::optional<std::string> token);
    std::optional<std::string> sign_in_to_check() const;

    /// The page says whether its live connection is up, and repeats that while it is.
    void report_live(bool up);
    /// Whether the live connection was reported up within the last three minutes.
    bool is_live() const;

private:
    const Clock& m_clock;
    store::Flag m_asked;
    std::atomic<bool> m_manual = false;
    std::atomic<std::int64_t> m_hold_until = 0;
    std::atomic<std::uint64_t> m_pulls_begun = 0;
    std::atomic<std::uint64_t> m_pulls = 0;

    mutable std::mutex m_mutex;
    std::optional<How> m_ask;
    std::optional<SteadyTime> m_live_report;
    std::optional<std::string> m_sign_in_to_check;
};

} // namespace tavix::sync
