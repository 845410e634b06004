#pragma once

#include "core/item.h"
#include "core/occurrences.h"

#include <optional>

// What is going on with one item at one moment. `now` is always on the item's own clock.
namespace tavix::core {

/// When the item alerts for the occurrence at `start`, on its own clock: its zone's, or `pc_zone`'s
/// without one. An all-day event's alerts are days and times of day on any clock.
DateTime item_alert_time(const Item& item, AlertOffset alert, DateTime start, zones::Zone pc_zone);

/// When an alert rings: the reading of the item's clock, and the moment where one can be had.
struct AlertRing {
    DateTime time;
    std::optional<Instant> moment;

    /// Whether it has come at `now`, a reading of the item's clock whose moment is `now_moment` where known.
    /// An alert in the second pass through a stretch that the clock shows twice has not come in the first.
    bool has_come(DateTime now, std::optional<Instant> now_moment) const
    {
        return moment && now_moment ? *moment <= *now_moment : time <= now;
    }
};

/// `item_alert_time` with its moment.
AlertRing item_alert_ring(const Item& item, AlertOffset alert, DateTime start, zones::Zone pc_zone);

/// When a reminder's time `due` comes, as an alert at it rings. One that its clock skips is read as late as the clock
/// went on, as its alerts count back from it, so it comes at that moment and after them. Any other is its reading,
/// which a clock turned back shows twice.
AlertRing due_ring(const Item& item, DateTime due, zones::Zone pc_zone);

/// The moment of a mark, a reading of `clock`: the last by `now` at which the clock showed it, or the first
/// while that is still to come. In the second pass through a stretch that the clock shows twice, a mark
/// made in the first pass is a reading that it has not shown again yet.
std::optional<Instant> mark_moment(zones::Zone clock, DateTime mark, Instant now);

/// Whether the alert comes after the item's mark `after`: by their moments where `now_moment` is known, so
/// that an alert in the second pass through a repeated stretch comes after a mark of the first pass that is
/// later on the clock, and one of the first pass not after a mark of the second.
bool comes_after_mark(const Item& item, const AlertRing& ring, std::optional<DateTime> after, zones::Zone pc_zone,
                      std::optional<Instant> now_moment);

/// The start of the event's occurrence whose alert is due: the one with the latest alert time that
/// is after `after` and has come by `now`, among those that have not ended. None for a reminder. Without
/// the present's `moment`, an alert has come when the clock has shown its reading.
std::optional<DateTime> next_alert(const Item& item, std::optional<DateTime> after, DateTime now, zones::Zone pc_zone,
                                   std::optional<Instant> moment = std::nullopt);

/// The start of the event's occurrence whose alert came up at `fired`, the reading that `Fired` keeps. An event that
/// began in the hour that the clock skipped and rang as the clock went on keeps its start there instead.
std::optional<DateTime> fired_start(const Item& item, DateTime fired, zones::Zone pc_zone);

/// Whether the item's coming occurrence is still to begin and one of its alerts has come by `now`, whose
/// moment is `moment`: an alert that an item made at `now` would never give.
bool alert_passed_before_start(const Item& item, DateTime now, Instant moment, zones::Zone pc_zone);

/// Whether the item's alert is up, or a pending or snoozed reminder's time has come at `now`, whose moment is
/// `moment`: as `due_ring` tells, so that a time that the clock skips comes as its alert rings.
bool is_due_now(const Item& item, DateTime now, zones::Zone pc_zone, Instant moment);

/// A timed event's occurrence `span` as it runs, on its own clock: a start or end that the clock skips is read as late
/// as the clock went on (as `due_ring` reads it), and an end that then reads no later stays at the start.
Span running_span(const Item& item, Span span, zones::Zone pc_zone);

/// The moments at which an occurrence `span` starts and ends as it runs (`running_span`): a reading that its clock
/// shows twice is its first pass. Whether it is on or over is told by these, not by readings, which repeat.
struct Moments {
    Instant start;
    Instant end;
};
Moments running_moments(const Item& item, Span span, zones::Zone pc_zone);

/// An event's current or next occurrence at `now`, a reading of the item's clock whose moment is `moment`: the first
/// that has not ended as it runs (`running_span`), so that one whose times the clock skipped can still be on or to
/// come. Where the clock shows its times twice, one over by the moment gives way to the next, though its reading is
/// unended. Every choice of which occurrence is on or next goes by this, never by the reading alone.
std::optional<Span> unended_occurrence_at(const Item& item, DateTime now, zones::Zone pc_zone, Instant moment);

/// The start of the occurrence that the List shows: `occurrence_start`, but an event's current or next as it runs
/// (`unended_occurrence_at`).
DateTime listed_start(const Item& item, DateTime now, zones::Zone pc_zone, Instant moment);

/// The share of a timed event's occurrence that has passed, while it runs, as real time passes: `now` is a reading of
/// its clock, whose moment is `moment`.
std::optional<double> event_progress(const Item& item, DateTime now, zones::Zone pc_zone, Instant moment);

/// When a pending or snoozed reminder comes up, or a timed event's current or next occurrence (`unended_occurrence_at`)
/// starts as it runs.
std::optional<DateTime> next_start(const Item& item, DateTime now, zones::Zone pc_zone, Instant moment);

/// For a start 1 to 3600 seconds ahead, the share of that last hour that has passed.
std::optional<double> starts_within_hour(std::int64_t seconds);

} // namespace tavix::core
