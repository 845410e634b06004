#pragma once

#include "core/item.h"
#include "store/item_entry.h"
#include "zones/zone.h"

#include <optional>
#include <span>
#include <vector>

/// When one item alerts, and what that does to it. Every time here is on the item's own clock.
namespace tavix::commands {

/// No two zones' clocks differ by more, in seconds. A mark further in the future was made by a clock that was wrong.
inline constexpr std::int64_t longest_clock_change = 26 * seconds_per_hour;

/// A clock put back by more than this against the steady clock soon after the start was wrong there: hours ahead, as
/// a clock that keeps local time as UTC's until it has the network's time. One put right by the minutes that clocks
/// drift leaves the alerts that rang those minutes early answered.
inline constexpr std::chrono::hours clock_put_right{1};

/// Where no sync server has told its time, how soon after the start a jump back of hours is a clock put right. Later,
/// a clock that has shown the right time for a while is set back by hand, as by someone who keeps it to the place they
/// travelled to: the alerts answered before rang at their moments and stay answered, as after a move west. Where the
/// server has told it, a jump back of hours is a clock put right when it brings the clock to the server's time, and
/// one set by hand when it takes the clock away from it, at any time (`store::ServerClock::agrees`); one that does
/// neither is judged as without a server. A jump back within this long of the clock being set forward by hours undoes
/// a mistake, whenever it comes. A jump back of more than a day (`longest_clock_change`) tells a clock that
/// was wrong whenever it comes.
inline constexpr std::chrono::hours clock_put_right_after_start{1};

/// The present on one zone's clock.
struct ClockReading {
    /// The zone whose clock it is.
    zones::Zone zone = zones::Zone::utc();
    DateTime now;
    /// The present's moment, which tells the two passes through a stretch that the clock shows twice apart.
    Instant instant{};
    /// Only in the hours after the clock has sprung forward: what it showed before.
    std::optional<DateTime> skipped_since;
    /// Only while the clock is soon to be turned back over the present: it shows `now` again later.
    bool shown_again = false;
};

/// A repeating reminder as it stood before a catch-up moved it on, and when that was by its clock.
struct CaughtUp {
    DateTime at;
    /// The occurrence that it was moved on to.
    DateTime moved_to;
    DateTime due;
    std::optional<std::int32_t> times;
    core::Status status = core::Status::Pending;
    std::optional<DateTime> alerted;
    std::optional<DateTime> fired;
    std::optional<DateTime> snooze_until;
};

/// Where a repeating reminder stood before each catch-up since the start or since the clock was last put back, the
/// earliest first.
using CaughtUpSteps = std::span<const CaughtUp>;

/// Adds a catch-up to those noted for its reminder. A clock can be wrong for days while an hourly one moves on, so only
/// the first and those of the last day of its readings are kept: a clock put back by more goes back past them all.
void note_caught_up(std::vector<CaughtUp>& steps, const CaughtUp& step);

/// Moves a repeating reminder that has fallen behind on to its latest occurrence that has something to
/// alert about. The ones in between are passed over, so it alerts once, not once for each. Gives where it
/// stood before, if it moved.
std::optional<CaughtUp> catch_up(core::Item& item, const ClockReading& clock);

/// Once a clock has been put back by more than `clock_put_right` to the server's time or soon after the start, or by
/// more than `longest_clock_change` (it was wrong at the start, or set so by hand),
/// the marks that it left ahead of the present moment would hold the item's alerts back until it showed them
/// again. Such a mark is one no alert has made: an alert that the clock brought up, and left up, dismissed or
/// snoozed then, is taken down until its time, and the catch-ups that it made are undone while the item stands where it
/// left it; the end of a snooze that is over, from which its repeats count, goes. Gives whether the item changed.
bool forget_a_clock_ahead(core::Item& item, CaughtUpSteps caught_up, const ClockReading& clock);

/// A reminder without a zone that repeats every few hours keeps coming every few hours when the PC's zone changes,
/// though a clock to the west shows again the readings of the hours that rang and one to the east has passed hours
/// that never came: its period, not its readings, is what the person set. Its `Alerted` is read again on the new
/// clock at the moment that it rang, and its `Due` goes to the occurrence that came last by then while its alert is
/// up or snoozed, or else to the first after it, its count given or taken those steps, so the occurrences after that
/// moment ring at their readings there. Only the ring of an occurrence is so read again, told by the `Fired` it left
/// or the occurrence marked done, so a series set to begin later begins at its time; a move east past the series' end
/// leaves its last hour to ring as missed. A daily or longer one keeps its readings: its day's time rang. Gives
/// whether the item changed.
bool keep_hourly_steps_after_a_move(core::Item& item, zones::Zone from, zones::Zone to, Instant now);

/// Notes when a persistent alert that is up came back last, where its marks alone can't tell: after a restart that
/// follows a move west, whose clock has yet to show its `Alerted`.
void count_returns_from_when_it_came_up(store::ItemEntry& entry, const ClockReading& clock);

/// Whether the entry's alert is to come up now, for the first time or again.
bool alert_is_due(const store::ItemEntry& entry, const ClockReading& clock);

/// Notes that the entry's alert has come up.
void raise_alert(store::ItemEntry& entry, const ClockReading& clock);

/// Notes that the item's alerts until now have been dealt with, and gives the time noted. While a clock
/// that was turned back repeats a stretch, the later time stands, or its alerts would come twice.
DateTime note_alerted(core::Item& item, DateTime now);

} // namespace tavix::commands
