#include "core/completing.h"

#include "core/checklist.h"
#include "core/day_rules.h"
#include "core/due.h"
#include "core/occurrences.h"

#include <algorithm>
#include <span>

namespace tavix::core {

namespace {

constexpr std::size_t max_history = 50;

/// The next start is one interval after `done`, or else the window's first time from then on.
void restart_hourly(Item& item, DateTime done)
{
    item.due = whole_minute(done);
    if (!item.hours) {
        return;
    }
    const auto next = item.due + std::max(item.interval, 1) * seconds_per_hour;
    const bool in_window = item.hours->from <= time_of(next) && time_of(next) <= item.hours->to;
    if (in_window && Date(next) == Date(done) && is_rule_day(item, Date(done))) {
        item.hours.reset();
    } else {
        item.due = next - seconds_per_minute;
    }
}

/// Moves the rule's weekdays and its day of the month along with the series' date.
void move_to_day(Item& item, Date day, TimeOfDay time)
{
    const auto days_moved = day - Date(item.due);
    if (item.repeat == Repeat::Weekly && item.days) {
        for (auto& weekday : *item.days) {
            weekday = weekday + days_moved;
        }
    }
    if (days_moved != 0 && !item.nth && item.month_day) {
        item.month_day = day.day();
    }
    item.due = at_time(day, time);
}

/// Makes the series count from where `next_from` says.
void restart(Item& item, DateTime done)
{
    if (item.next_from == NextFrom::Due) {
        return;
    }
    const auto done_time = time_of(whole_minute(done));
    if (item.repeat == Repeat::Hourly) {
        restart_hourly(item, done);
    } else if (item.next_from == NextFrom::DoneTime) {
        item.due = at_time(Date(item.due), done_time);
    } else {
        move_to_day(item, Date(done), item.next_from == NextFrom::Done ? done_time : time_of(item.due));
    }
}

// The history keeps the last occurrences; the counts keep what the person is told of those before.
void record_done(Item& item, DateTime done)
{
    item.history.push_back({.start = item.due, .done = done});
    const auto dropped = item.history.size() > max_history ? item.history.size() - max_history : 0;
    for (const auto& entry : std::span(item.history).first(dropped)) {
        ++item.earlier_done;
        item.earlier_on_time = was_on_time(entry) ? item.earlier_on_time + 1 : 0;
    }
    item.history.erase(item.history.begin(), item.history.begin() + static_cast<std::ptrdiff_t>(dropped));
}

} // namespace

bool was_on_time(const HistoryEntry& entry)
{
    return Date(entry.done) <= Date(entry.start);
}

std::int64_t times_done(const Item& item)
{
    return std::ssize(item.history) + item.earlier_done;
}

std::int64_t on_time_in_a_row(const Item& item)
{
    const auto& history = item.history;
    const auto listed = std::find_if_not(history.rbegin(), history.rend(), was_on_time) - history.rbegin();
    return listed == std::ssize(history) ? listed + item.earlier_on_time : listed;
}

void complete_occurrence(Item& item, DateTime done, zones::Zone pc_zone, std::optional<Instant> done_moment)
{
    item.snooze_until.reset();
    item.status = Status::Pending;
    if (item.is_event()) {
        return;
    }
    item.fired.reset();
    auto next = next_after_done(item, done);
    if (!next) {
        item.status = Status::Done;
        return;
    }

    record_done(item, done);
    item.checklist = unticked(std::move(item.checklist));
    item.due = next->due;
    item.days = std::move(next->days);
    item.month_day = next->month_day;
    if (item.times) {
        --*item.times;
    }
    if (due_ring(item, item.due, pc_zone).has_come(done, done_moment)) {
        // A missed time that the user is already working through needs no alert of its own.
        item.status = Status::Overdue;
        item.alerted = std::max(item.alerted.value_or(done), done);
    }
}

std::optional<Item> next_after_done(const Item& item, DateTime done)
{
    auto next = item;
    restart(next, done);
    const auto after = next.keep_missed ? next.due : done;
    const auto start = next_unskipped(next, after);
    if (!start || is_last_occurrence(next, after)) {
        return std::nullopt;
    }
    next.due = *start;
    return next;
}

} // namespace tavix::core
