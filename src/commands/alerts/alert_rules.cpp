#include "commands/alerts/alert_rules.h"

#include "commands/editing/draft_checks.h"
#include "core/due.h"
#include "core/occurrences.h"
#include "store/settings_file.h"

#include <algorithm>

namespace tavix::commands {
namespace {

using core::Item;
using core::Status;

/// Whether one of the alerts of the occurrence at `start` falls after `after` and not after `now`.
bool alerts_between(const Item& item, DateTime start, std::optional<DateTime> after, const ClockReading& clock)
{
    return std::ranges::any_of(item.alerts, [&](core::AlertOffset alert) {
        const auto ring = core::item_alert_ring(item, alert, start, clock.zone);
        return core::comes_after_mark(item, ring, after, clock.zone, clock.instant) &&
               ring.has_come(clock.now, clock.instant);
    });
}

/// Whether the reminder's time `due` has come. One that the clock skips comes at the moment it is read as, after the
/// clock has passed its reading, but never as long after as a whole change of clocks (a catch-up passes thousands).
bool due_has_come(const Item& item, DateTime due, const ClockReading& clock)
{
    return due <= clock.now && (due + longest_clock_change < clock.now ||
                                core::due_ring(item, due, clock.zone).has_come(clock.now, clock.instant));
}

/// The reminder's next occurrence, once its time or the first of its alerts has come.
std::optional<DateTime> occurrence_that_has_begun(const Item& item, const ClockReading& clock)
{
    const auto now = clock.now;
    if (item.due >= now || (item.times && *item.times < 2))
        return std::nullopt;
    const auto next = core::next_unskipped(item, item.due);
    if (!next || (item.end_date && Date(*next) > *item.end_date))
        return std::nullopt;
    return due_has_come(item, *next, clock) || alerts_between(item, *next, item.due, clock) ? next : std::nullopt;
}

/// An event whose times fall within the hour that the clock has skipped can be over by the clock while its alerts
/// come: they count back from the start read as late as the clock went on. Gives its start once such an alert has
/// come by its moment and has not rung, while the event is still on with its times read so: until its end, or a
/// minute past its start where the end is read as no later. One that came while the program was not looking rings
/// as soon as it is, once.
std::optional<DateTime> skipped_start(const Item& event, const ClockReading& clock)
{
    if (!event.is_event() || !clock.skipped_since)
        return std::nullopt;
    const auto now = clock.now;
    const auto read = [&](DateTime time) { return core::minutes_earlier(time, 0, clock.zone); };
    core::Occurrences walk(event, *clock.skipped_since);
    for (auto start = walk.next(); start && *start < now; start = walk.next()) {
        const auto end = core::occurrence_span(event, *start).end;
        // While it is on by the clock, its alerts ring as any event's do.
        const bool on_by_the_clock = end == *start ? now <= *start + seconds_per_minute : now < end;
        const bool over = read(end) <= read(*start) ? now > read(*start) + seconds_per_minute : now >= read(end);
        if (on_by_the_clock || over)
            continue;
        const bool missed = std::ranges::any_of(event.alerts, [&](core::AlertOffset alert) {
            const auto ring = core::item_alert_ring(event, alert, *start, clock.zone);
            return ring.has_come(now, clock.instant) &&
                   core::comes_after_mark(event, ring, event.alerted, clock.zone, clock.instant);
        });
        if (missed)
            return start;
    }
    return std::nullopt;
}

/// Whether an alert that is up is to come back now, and whether that return is a whole interval late or more, held
/// back by a sleep, a locked session, quiet hours or the program being closed; and since when its returns count.
struct Return {
    bool due = false;
    bool late = false;
    Instant counted_from{};
};

/// A persistent alert comes back every few minutes, a number of times after it first came up, came up again once its
/// snooze ended, or came up late. The minutes are real time, so the clock going on does not bring it back early, nor
/// does the clock set back hold it back. After a restart only its marks tell, and while a clock that was turned back
/// repeats a stretch, the later time stands, as for all marks.
Return next_return(const store::ItemEntry& entry, const ClockReading& clock)
{
    const auto& item = entry.item;
    if (!item.persistent || !item.alerted)
        return {};
    const auto again = within_limits(item.again.value_or(store::default_again(item)));
    const std::chrono::milliseconds every = std::chrono::minutes(again.every);
    // Each return is a moment late; the half interval keeps that from costing the last one.
    const auto limit = every * again.times + every / 2;
    // A mark that this clock has yet to show was made by a clock to the east, on a device that moved there while the
    // alert was up, before a move west here: it tells neither when the alert came up here nor that it came up anew.
    const auto shown = [&](std::optional<DateTime> mark) {
        const auto moment = mark ? core::mark_moment(clock.zone, *mark, clock.instant) : std::nullopt;
        return moment && *moment > clock.instant ? std::nullopt : mark;
    };
    // Nor does an `Alerted` earlier than the one the returns here noted: a device that moved west keeps the old
    // reading while its own returns come, and this clock passed that reading already.
    const auto earlier = [&](DateTime mark, DateTime than) {
        const auto moment = core::mark_moment(clock.zone, mark, clock.instant);
        const auto known = core::mark_moment(clock.zone, than, clock.instant);
        return moment && known && *moment < *known;
    };
    if (const auto& returns = entry.moments.returns;
        returns &&
        (returns->alerted == *item.alerted || !shown(item.alerted) || earlier(*item.alerted, returns->alerted))) {
        const auto next = returns->up + every;
        return {.due = next <= clock.instant && next <= returns->counted_from + limit,
                .late = next + every <= clock.instant,
                .counted_from = returns->counted_from};
    }
    const auto later = [&](DateTime from, std::int64_t minutes) {
        return std::max(from + minutes * seconds_per_minute, core::minutes_earlier(from, -minutes, clock.zone));
    };
    // A `Fired` read again on a clock to the west, on a device that moved there while the alert was up, lies further
    // before the `Alerted` of its returns than they all last: it tells nothing of when the alert came up here either.
    const auto alerted_moment = core::mark_moment(clock.zone, *item.alerted, clock.instant);
    const auto fired = shown(item.fired).and_then([&](DateTime mark) -> std::optional<DateTime> {
        const auto moment = core::mark_moment(clock.zone, mark, clock.instant);
        return moment && alerted_moment && *moment + limit < *alerted_moment ? std::nullopt : std::optional(mark);
    });
    auto first = std::max(item.snooze_until, fired).value_or(*item.alerted);
    auto first_moment = core::mark_moment(clock.zone, first, clock.instant).value_or(clock.instant);
    if (const auto& back = entry.moments.back_from_snooze;
        back && item.snooze_until == back->snooze_until && clock.zone.clock_at(back->at) > first) {
        first = clock.zone.clock_at(back->at);
        first_moment = back->at;
    }
    // It came up last no earlier than it first did. `Fired` is the later only where the PC moved east while the alert
    // was up: it was read again on the new clock, and `Alerted` kept the old clock's reading, which the new one passed
    // hours ago, so counting from it would bring the alert back at once and every few minutes for those hours.
    const auto last_up = std::max(*item.alerted, fired.value_or(*item.alerted));
    const auto next = later(last_up, again.every);
    const auto last = later(first, std::int64_t{again.times} * again.every) + again.every * seconds_per_minute / 2;
    return {.due = next <= clock.now && next <= last,
            .late = later(next, again.every) <= clock.now,
            .counted_from = first_moment};
}

/// An event's window stays up until it is answered, but its next occurrence is another appointment: its alert rings
/// too, though the window of an earlier one is still up, and the window then shows it, as it does when a snooze
/// ends as that alert comes. Gives what `Fired` is to keep for it: now, or the start of one in the hour that the
/// clock skipped (see `skipped_start`).
std::optional<DateTime> later_occurrence_alert(const Item& item, const ClockReading& clock)
{
    if (!item.is_event() || !item.fired)
        return std::nullopt;
    const auto shown = core::fired_start(item, *item.fired, clock.zone);
    if (const auto start = core::next_alert(item, item.alerted, clock.now, clock.zone, clock.instant); start > shown)
        return clock.now;
    const auto skipped = skipped_start(item, clock);
    return skipped > shown ? skipped : std::nullopt;
}

/// A snooze of real minutes taken shortly before the clock is turned back can end in the stretch that the clock
/// shows twice, at a reading it showed already: "10 minutes" at 01:55 ends at 01:05 of the second pass. Such a
/// snooze ends no later than it was taken, which is marked as the item's alert, and waits out the first pass. One
/// whose moment is known ends then, though taken before the stretch: "2 hours" at 00:30 ends at the second 01:30.
bool snooze_has_ended(const Item& item, const ClockReading& clock, std::optional<Instant> moment)
{
    if (!item.snooze_until || *item.snooze_until > clock.now)
        return false;
    if (moment && clock.zone.clock_at(*moment) == *item.snooze_until)
        return clock.instant >= *moment;
    return !clock.shown_again || !item.alerted || *item.snooze_until > *item.alerted;
}

} // namespace

// Where only the marks tell and the PC moved west while the alert was up, `Alerted` is a reading that the clock has
// yet to show: it stays so, as it tells which alerts rang, but counting the returns from it would hold them back
// until the clock showed it, past their count, and then bring them hours after the alert came up. A reminder's
// returns came every few real minutes from when it came up, as `Fired` says, read again on the new clock: the last
// one by now is the latest of those within their count, and so of an event's from the end of its snooze. Where no
// mark tells that moment (an event's `Fired` names its occurrence, and a PC that moved while the program was closed
// read nothing again), they count from now, as after a return that an absence held back.
void count_returns_from_when_it_came_up(store::ItemEntry& entry, const ClockReading& clock)
{
    const auto& item = entry.item;
    if (!item.persistent || item.status != Status::Due || !item.alerted || !item.fired || entry.moments.returns)
        return;
    const auto alerted = core::mark_moment(clock.zone, *item.alerted, clock.instant);
    if (alerted && *alerted <= clock.instant)
        return;
    std::optional<Instant> came_up;
    for (const auto mark : {item.snooze_until, item.fired}) {
        const auto moment = mark ? core::mark_moment(clock.zone, *mark, clock.instant) : std::nullopt;
        if (moment && *moment <= clock.instant)
            came_up = std::max(came_up, moment);
    }
    if (!came_up) {
        entry.moments.returns = {.alerted = *item.alerted, .up = clock.instant, .counted_from = clock.instant};
        return;
    }
    const auto again = within_limits(item.again.value_or(store::default_again(item)));
    const std::chrono::milliseconds every = std::chrono::minutes(again.every);
    auto up = *came_up;
    for (std::uint32_t times = 0; times < again.times && up + every <= clock.instant; ++times)
        up += every;
    entry.moments.returns = {.alerted = *item.alerted, .up = up, .counted_from = *came_up};
}

bool keep_hourly_steps_after_a_move(Item& item, zones::Zone from, zones::Zone to, Instant now)
{
    if (item.repeat != core::Repeat::Hourly || item.is_event() || item.zone || !item.alerted ||
        item.status == Status::Done)
        return false;
    const auto rang = core::mark_moment(from, *item.alerted, now);
    if (!rang || *rang > now)
        return false;
    // The hours between the two readings of that moment are those the clocks disagree on: to the west they show
    // again readings that have rung, to the east ones that never came.
    const auto rang_here = to.clock_at(*rang);
    const bool west = rang_here < *item.alerted;
    if (rang_here == *item.alerted || (west ? item.due <= rang_here : item.due > rang_here))
        return false;
    // The occurrences around both, found by the rule from a start of the same steps well before them (which is no
    // occurrence itself where the rule keeps a window of hours or some weekdays, so it is passed over).
    const auto step = std::int64_t{std::max(item.interval, 1)} * seconds_per_hour;
    const auto first = std::min(item.due, rang_here);
    const auto last = std::max(item.due, rang_here);
    auto walked = item;
    walked.times.reset();
    walked.end_date.reset();
    walked.due = item.due - ((item.due - first) / step + 2 * hours_per_day) * step;
    std::vector<DateTime> starts;
    core::Occurrences walk(walked, walked.due);
    walk.next();
    for (auto start = walk.next(); start; start = walk.next()) {
        starts.push_back(*start);
        if (*start > last)
            break;
    }
    // Its `Alerted` is to be that of the ring of an occurrence, heard within a step of it, that `Due` stands at or
    // follows: a series made or moved to begin later keeps its readings, as its hours have yet to ring. The making or
    // an edit writes an `Alerted` too, which within a step of the start looks alike, but leaves no `Fired` and marks
    // no occurrence done, as a ring and its answer do.
    const auto due = std::ranges::find(starts, item.due);
    const auto heard = std::ranges::upper_bound(starts, *item.alerted);
    if (due == starts.end() || heard == starts.begin() || *std::prev(heard) + step <= *item.alerted || due - heard > 0)
        return false;
    const auto rung = *std::prev(heard);
    if (!item.fired && (item.history.empty() || item.history.back().start != rung))
        return false;
    // Answered, it waits for the first after that moment; still up or snoozed, it stands at the last by then, which
    // its window shows, and moves on from there as the hours come.
    const auto after = std::ranges::upper_bound(starts, rang_here);
    const bool answered = item.status != Status::Due && item.status != Status::Snoozed;
    if ((answered && after == starts.end()) || (!answered && after == starts.begin()))
        return false;
    const auto moved_to = answered ? after : std::prev(after);
    const auto steps = static_cast<std::int32_t>(moved_to - due);
    // Moved east past its end, its last hour is left to ring as one missed.
    if (!west &&
        (steps == 0 || (item.times && *item.times - steps < 1) || (item.end_date && Date(*moved_to) > *item.end_date)))
        return false;
    if (item.times)
        *item.times -= steps;
    item.due = *moved_to;
    item.alerted = rang_here;
    if (answered) {
        item.status = Status::Pending;
        // It keeps a mark of the ring, read again as `Alerted` is, so that a further move knows the hour rang: its
        // `Fired`, or the moment it was marked done, where that took the `Fired` and noted a start of the old clock.
        const auto fired = item.fired ? core::mark_moment(from, *item.fired, now) : std::nullopt;
        item.fired = fired ? to.clock_at(*fired) : rang_here;
    }
    return true;
}

std::optional<CaughtUp> catch_up(Item& item, const ClockReading& clock)
{
    const auto now = clock.now;
    if (!item.repeats() || item.is_event() || item.status == Status::Snoozed || item.status == Status::Done)
        return std::nullopt;
    auto next = occurrence_that_has_begun(item, clock);
    if (!next)
        return std::nullopt;

    auto moved = item;
    DateTime previous_due;
    for (; next; next = occurrence_that_has_begun(moved, clock)) {
        previous_due = std::exchange(moved.due, *next);
        if (moved.times)
            --*moved.times;
    }

    const auto dealt_with = std::max(previous_due, item.alerted.value_or(previous_due));
    const auto due = core::due_ring(moved, moved.due, clock.zone);
    if ((core::comes_after_mark(moved, due, dealt_with, clock.zone, clock.instant) &&
         due.has_come(now, clock.instant)) ||
        alerts_between(moved, moved.due, dealt_with, clock)) {
        CaughtUp before{.at = now,
                        .moved_to = moved.due,
                        .due = item.due,
                        .times = item.times,
                        .status = item.status,
                        .alerted = item.alerted,
                        .fired = item.fired,
                        .snooze_until = item.snooze_until};
        moved.status = Status::Pending;
        moved.snooze_until.reset();
        moved.fired.reset();
        item = std::move(moved);
        return before;
    }
    return std::nullopt;
}

void note_caught_up(std::vector<CaughtUp>& steps, const CaughtUp& step)
{
    if (!steps.empty()) {
        const auto old = std::ranges::remove_if(steps.begin() + 1, steps.end(), [&](const CaughtUp& kept) {
            return kept.at + longest_clock_change < step.at;
        });
        steps.erase(old.begin(), old.end());
    }
    steps.push_back(step);
}

bool forget_a_clock_ahead(Item& item, CaughtUpSteps caught_up, const ClockReading& clock)
{
    // After the clock went back, only a clock ahead has shown a time still to come. (A reading of a stretch that the
    // clock shows again is of its first pass, which has come.)
    const auto ahead = [&](std::optional<DateTime> mark) {
        const auto moment = mark ? core::mark_moment(clock.zone, *mark, clock.instant) : std::nullopt;
        return moment ? *moment > clock.instant : mark > clock.now;
    };
    bool changed = false;
    // It goes back to where it stood before the first catch-up that the wrong clock made.
    const auto first_ahead = std::ranges::find_if(caught_up, [&](const CaughtUp& step) { return ahead(step.at); });
    if (first_ahead != caught_up.end() && item.due == caught_up.back().moved_to && !item.is_event()) {
        const auto& caught_up_at = *first_ahead;
        item.due = caught_up_at.due;
        item.times = caught_up_at.times;
        item.status = caught_up_at.status;
        item.alerted = caught_up_at.alerted;
        item.fired = caught_up_at.fired;
        item.snooze_until = caught_up_at.snooze_until;
        changed = true;
    }
    // Dismissed or snoozed then, it was answered by a clock that was wrong: its time comes again, or has come, by the
    // clock put right, and a snooze of minutes would otherwise last as long as the clock was ahead.
    if ((item.status == Status::Due || item.status == Status::Overdue || item.status == Status::Snoozed) &&
        ahead(item.fired)) {
        item.status = Status::Pending;
        item.fired.reset();
        item.alerted.reset();
        changed = true;
    }
    // The end of a snooze that is over is where the alert's repeats count from: one that the clock put days on would
    // bring it back every few minutes until then. A snooze that the wrong clock's alert took goes with it.
    if ((item.status == Status::Due || item.status == Status::Pending) && ahead(item.snooze_until)) {
        item.snooze_until.reset();
        changed = true;
    }
    if (item.status != Status::Due && ahead(item.alerted)) {
        item.alerted.reset();
        changed = true;
    }
    return changed;
}

bool alert_is_due(const store::ItemEntry& entry, const ClockReading& clock)
{
    const auto& item = entry.item;
    const auto now = clock.now;
    switch (item.status) {
    case Status::Pending:
        if (item.is_event())
            return core::next_alert(item, item.alerted, now, clock.zone, clock.instant) || skipped_start(item, clock);
        return due_has_come(item, item.due, clock) || alerts_between(item, item.due, item.alerted, clock);
    case Status::Due: return next_return(entry, clock).due || later_occurrence_alert(item, clock);
    case Status::Snoozed: return snooze_has_ended(item, clock, entry.moments.snooze_end);
    case Status::Done:
    case Status::Overdue: return false;
    }
    std::unreachable();
}

void raise_alert(store::ItemEntry& entry, const ClockReading& clock)
{
    auto& item = entry.item;
    const bool snoozed = item.status == Status::Snoozed;
    if (snoozed && item.snooze_until)
        entry.moments.back_from_snooze = {.snooze_until = *item.snooze_until, .at = clock.instant};
    const auto later = item.status == Status::Due || snoozed ? later_occurrence_alert(item, clock) : std::nullopt;
    const auto back = item.status == Status::Due && !later ? std::optional(next_return(entry, clock)) : std::nullopt;
    if (later) {
        item.fired = later;
        item.snooze_until.reset();
    } else if (item.status == Status::Pending) {
        item.fired = skipped_start(item, clock).value_or(clock.now);
    } else if ((snoozed || (back && back->late)) &&
               (!item.is_event() || (item.fired && core::fired_start(item, clock.now, clock.zone) ==
                                                       core::fired_start(item, *item.fired, clock.zone)))) {
        // Its returns count from now, as `Fired` keeps over a restart. An event's names the occurrence shown too, so it
        // moves only where it names the same one.
        item.fired = clock.now;
    }
    // A mark of the first pass through a repeated stretch, later on the clock, is earlier than now.
    if (item.alerted && core::mark_moment(clock.zone, *item.alerted, clock.instant) < clock.instant)
        item.alerted = clock.now;
    note_alerted(item, clock.now);
    item.status = Status::Due;
    entry.moments.returns = {.alerted = *item.alerted,
                             .up = clock.instant,
                             .counted_from = back && !back->late ? back->counted_from : clock.instant};
}

DateTime note_alerted(Item& item, DateTime now)
{
    if (item.alerted < now || item.alerted > now + longest_clock_change)
        item.alerted = now;
    return *item.alerted;
}

} // namespace tavix::commands
