#include "base/civil_text.h"
#include "core/day_rules.h"
#include "core/row.h"

#include <algorithm>
#include <set>
#include <tuple>

namespace tavix::core {

namespace {

constexpr std::uint32_t longest_month = 31;

void take_text(const std::optional<RowText>& text, auto& target)
{
    if (text)
        target = std::string(*text);
}

template <typename Enum>
Enum named_or(const std::optional<RowText>& name, Enum fallback)
{
    return name ? json::from_name<Enum>(*name).value_or(fallback) : fallback;
}

Result<DateTime> required_time(const RowTime& stored)
{
    // Reading it again gives the reason, which a row has no room for.
    return stored.time ? *stored.time : parse_stored_time(stored.text);
}

/// Takes a date-time, or only its date.
template <typename Time>
Result<void> take_time(const std::optional<RowTime>& stored, std::optional<Time>& target)
{
    if (stored)
        target = Time(TRY(required_time(*stored)));
    return {};
}

Result<void> take_event(const Row& row, Item& item)
{
    auto& event = item.event.emplace();
    TRY(take_time(row.end, event.end));
    if (event.end && Date(*event.end) < Date(item.due))
        event.end.reset();
    take_text(row.location, event.location);
    take_text(row.uid, event.uid);
    event.all_day = row.all_day.value_or(false);
    // An all-day event ends on a day, as it is written: a time of day that came with its end (an edit of the timed
    // event on one device, merged key by key with its turning all-day on another) would hold it apart from what a
    // file or another device reads back.
    if (event.all_day && event.end)
        event.end = Date(*event.end);
    return {};
}

std::optional<Hours> window_of(const RowHours& stored)
{
    const auto from = parse_time_of_day(stored.from);
    const auto to = parse_time_of_day(stored.to);
    return from && to && *from < *to ? std::optional(Hours{*from, *to}) : std::nullopt;
}

void take_pattern(Row& row, Item& item)
{
    item.repeat = named_or(row.repeat, Repeat::None);
    if (row.interval > 0 && row.interval <= max_interval(item.repeat))
        item.interval = *row.interval;
    if (row.days)
        item.days = distinct_days(*row.days);
    item.week_start = row.week_start;
    if (row.nth && is_valid_day_rule(*row.nth))
        item.nth = row.nth;
    if (row.also) {
        item.also = *std::move(row.also);
        // A rule said again picks no other day, but each one is looked at in every month that is stepped through.
        std::set<std::tuple<std::int32_t, Day, std::int32_t, std::uint32_t>> seen;
        std::erase_if(item.also, [&](const NthDay& rule) {
            return !is_valid_day_rule(rule) ||
                   !seen.emplace(rule.n, rule.day, rule.offset, rule.month.value_or(0)).second;
        });
    }
    if (row.month_day > 0U && row.month_day <= longest_month)
        item.month_day = row.month_day;
    item.weekend = row.weekend.value_or(Weekend::Keep);
    if (row.hours)
        item.hours = window_of(*row.hours);
}

Result<void> take_series(const Row& row, Item& item)
{
    TRY(take_time(row.end_date, item.end_date));
    if (row.times > 0)
        item.times = row.times;
    if (row.skip) {
        for (const auto& date : *row.skip)
            item.skip.emplace_back(TRY(required_time(date)));
    }
    item.next_only = row.next_only;
    if (!item.is_event()) {
        item.next_from = row.next_from;
        item.keep_missed = row.keep_missed;
    }
    for (const auto& [start, done] : row.history) {
        if (start.time && done.time)
            item.history.push_back({.start = *start.time, .done = *done.time});
    }
    if (!item.history.empty()) {
        item.earlier_done = std::max<std::int64_t>(row.earlier_done.value_or(0), 0);
        item.earlier_on_time = std::clamp<std::int64_t>(row.earlier_on_time.value_or(0), 0, item.earlier_done);
    }
    return {};
}

Result<void> take_alerts(Row& row, Item& item)
{
    if (row.alert)
        item.alerts = normalize_alerts(std::move(row.alert->list), item.kind(), item.due);
    item.persistent = row.persistent.value_or(false);
    item.again = row.again;
    item.loud = row.loud;
    TRY(take_time(row.alerted, item.alerted));
    return take_time(row.fired, item.fired);
}

} // namespace

Result<void> row_to_item(Row&& row, Item& item)
{
    if (!row.due)
        return fail("a reminder has no Due");
    item.due = TRY(required_time(*row.due));
    item.status = named_or(row.status, Status::Pending);
    if (row.kind == "Event")
        TRY(take_event(row, item));
    TRY(take_time(row.snooze_until, item.snooze_until));
    take_pattern(row, item);
    TRY(take_series(row, item));
    TRY(take_alerts(row, item));

    take_text(row.title, item.title);
    take_text(row.description, item.description);
    item.checklist = row.checklist;
    item.invite = row.invite;
    if (row.zone)
        item.zone = zones::Zone::find(*row.zone);
    take_text(row.country, item.country);
    item.label = row.label.value_or(default_label);
    take_text(row.share, item.share);
    take_text(row.id, item.id);
    item.updated = row.updated;
    return {};
}

} // namespace tavix::core
