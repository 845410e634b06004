#include "core/due.h"

#include "core/occurrences.h"

#include <algorithm>
#include <ranges>

namespace tavix::core {

namespace {

/// An event without a length ends as it starts; its alert stays due this long, so that it is not missed.
constexpr std::int64_t grace_seconds = 60;

/// No zone's clocks have gone on by more at once. A lead of real time can reach this much further on the clock.
constexpr std::int64_t largest_clock_change = 2 * seconds_per_hour;

bool can_still_alert(const Span& span, DateTime now)
{
    return span.start == span.end ? now <= span.start + grace_seconds : now < span.end;
}

/// The clock that the item's alerts are read on: none for an all-day event's days and times of day.
std::optional<zones::Zone> item_clock(const Item& item, zones::Zone pc_zone)
{
    return item.is_all_day() ? std::nullopt : std::optional(item.zone.value_or(pc_zone));
}

} // namespace

DateTime item_alert_time(const Item& item, AlertOffset alert, DateTime start, zones::Zone pc_zone)
{
    return alert_time(alert, start, item_clock(item, pc_zone));
}

AlertRing item_alert_ring(const Item& item, AlertOffset alert, DateTime start, zones::Zone pc_zone)
{
    const auto clock = item_clock(item, pc_zone);
    const auto moment = alert_moment(alert, start, clock);
    return {.time = moment ? clock->clock_at(*moment) : alert_time(alert, start, clock), .moment = moment};
}

AlertRing due_ring(const Item& item, DateTime due, zones::Zone pc_zone)
{
    const auto clock = item_clock(item, pc_zone);
    if (!clock || clock->first_instant(due))
        return {.time = due};
    const auto moment = zones::zone_to_utc(*clock, due);
    return {.time = moment ? clock->clock_at(*moment) : due, .moment = moment};
}

std::optional<Instant> mark_moment(zones::Zone clock, DateTime mark, Instant now)
{
    const auto first = clock.first_instant(mark);
    // In the second pass, the clock shows it at the offset of now.
    const auto again = zones::utc_instant(mark) - std::chrono::seconds(clock.offset_at(now));
    if (again <= now && clock.clock_at(again) == mark && (!first || again > *first))
        return again;
    return first;
}

bool comes_after_mark(const Item& item, const AlertRing& ring, std::optional<DateTime> after, zones::Zone pc_zone,
                      std::optional<Instant> now_moment)
{
    const auto clock = item_clock(item, pc_zone);
    if (!after)
        return true;
    const auto mark = ring.moment && now_moment && clock ? mark_moment(*clock, *after, *now_moment) : std::nullopt;
    return mark ? *ring.moment > *mark : ring.time > *after;
}

std::optional<DateTime> next_alert(const Item& item, std::optional<DateTime> after, DateTime now, zones::Zone pc_zone,
                                   std::optional<Instant> moment)
{
    if (!item.is_event() || item.alerts.empty()) {
        return std::nullopt;
    }
    const auto horizon = now + std::ranges::max(item.alerts | std::views::transform(alert_lead)) + largest_clock_change;
    // No occurrence starts before the first.
    if (item.due > horizon) {
        return std::nullopt;
    }

    std::optional<DateTime> due_start;
    auto latest_alert = after.value_or(DateTime::min());
    Occurrences walk(item, now - (first_span(item).seconds() + grace_seconds));
    while (const auto start = walk.next()) {
        const auto span = occurrence_span(item, *start);
        if (span.start > horizon) {
            break;
        }
        if (!can_still_alert(span, now)) {
            continue;
        }
        for (const auto alert : item.alerts) {
            if (const auto ring = item_alert_ring(item, alert, span.start, pc_zone);
                (!due_start || latest_alert < ring.time) && comes_after_mark(item, ring, after, pc_zone, moment) &&
                ring.has_come(now, moment)) {
                latest_alert = ring.time;
                due_start = span.start;
            }
        }
    }
    return due_start;
}

std::optional<DateTime> fired_start(const Item& item, DateTime fired, zones::Zone pc_zone)
{
    // No clock ever shows a time that it skips, so such a mark can only be that start.
    if (item.is_event() && !item.is_all_day() && !item.zone.value_or(pc_zone).first_instant(fired) &&
        Occurrences(item, fired).next() == fired)
        return fired;
    return next_alert(item, std::nullopt, fired, pc_zone);
}

bool alert_passed_before_start(const Item& item, DateTime now, Instant moment, zones::Zone pc_zone)
{
    const auto start =
        item.is_event()
            ? unended_occurrence_at(item, now, pc_zone, moment).transform([](const Span& span) { return span.start; })
            : item.due;
    // A start that the clock skips is still to come until it rings.
    return start && !due_ring(item, *start, pc_zone).has_come(now, moment) &&
           std::ranges::any_of(item.alerts, [&](AlertOffset alert) {
               return item_alert_ring(item, alert, *start, pc_zone).has_come(now, moment);
           });
}

bool is_due_now(const Item& item, DateTime now, zones::Zone pc_zone, Instant moment)
{
    if (item.status == Status::Due) {
        return true;
    }
    const auto start = item.is_event() ? std::nullopt : next_start(item, now, pc_zone, moment);
    return start && due_ring(item, *start, pc_zone).has_come(now, moment);
}

Span running_span(const Item& item, Span span, zones::Zone pc_zone)
{
    const auto start = due_ring(item, span.start, pc_zone).time;
    return {.start = start, .end = std::max(start, due_ring(item, span.end, pc_zone).time)};
}

Moments running_moments(const Item& item, Span span, zones::Zone pc_zone)
{
    const auto running = running_span(item, span, pc_zone);
    const auto clock = item.zone.value_or(pc_zone);
    const auto start = clock.instant_of(running.start);
    return {.start = start, .end = std::max(start, clock.instant_of(running.end))};
}

namespace {

/// The first occurrence that has not ended at the reading `now` as it runs. Where the clock shows its times twice, this
/// can be one that is over by the moment: `unended_occurrence_at` tells.
std::optional<Span> unended_by_reading(const Item& item, DateTime now, zones::Zone pc_zone)
{
    if (item.kind() != ItemKind::TimedEvent)
        return next_occurrence(item, now);
    // One that is over by the clock can still be to come where the clock skipped its times.
    const auto from = now - largest_clock_change;
    const auto own = first_span(item);
    if (!item.repeats() && own.end <= from)
        return std::nullopt;
    Occurrences walk(item, own.start > from ? item.due : from - own.seconds());
    while (const auto start = walk.next()) {
        if (const auto span = occurrence_span(item, *start); running_span(item, span, pc_zone).end > now)
            return span;
    }
    return std::nullopt;
}

} // namespace

std::optional<Span> unended_occurrence_at(const Item& item, DateTime now, zones::Zone pc_zone, Instant moment)
{
    auto span = unended_by_reading(item, now, pc_zone);
    while (span && item.kind() == ItemKind::TimedEvent && running_moments(item, *span, pc_zone).end <= moment)
        span = unended_by_reading(item, running_span(item, *span, pc_zone).end, pc_zone);
    return span;
}

DateTime listed_start(const Item& item, DateTime now, zones::Zone pc_zone, Instant moment)
{
    const auto span = item.is_event() ? unended_occurrence_at(item, now, pc_zone, moment) : std::nullopt;
    return span ? span->start : occurrence_start(item, now);
}

std::optional<double> event_progress(const Item& item, DateTime now, zones::Zone pc_zone, Instant moment)
{
    const auto span =
        item.kind() == ItemKind::TimedEvent ? unended_occurrence_at(item, now, pc_zone, moment) : std::nullopt;
    if (!span)
        return std::nullopt;
    // By moments: where the clock goes back, a reading before its start can be after it, one before its end after it.
    const auto [start, end] = running_moments(item, *span, pc_zone);
    if (moment < start || moment >= end)
        return std::nullopt;
    return std::chrono::duration<double>(moment - start) / std::chrono::duration<double>(end - start);
}

std::optional<DateTime> next_start(const Item& item, DateTime now, zones::Zone pc_zone, Instant moment)
{
    if (item.is_event()) {
        const auto span =
            item.kind() == ItemKind::TimedEvent ? unended_occurrence_at(item, now, pc_zone, moment) : std::nullopt;
        return span ? std::optional(running_span(item, *span, pc_zone).start) : std::nullopt;
    }
    if (item.status == Status::Pending) {
        return item.due;
    }
    return item.status == Status::Snoozed ? item.snooze_until : std::nullopt;
}

std::optional<double> starts_within_hour(std::int64_t seconds)
{
    if (seconds < 1 || seconds > seconds_per_hour) {
        return std::nullopt;
    }
    return 1 - static_cast<double>(seconds) / seconds_per_hour;
}

} // namespace tavix::core
