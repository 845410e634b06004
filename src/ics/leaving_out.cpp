#include "ics/leaving_out.h"

#include "core/day_rules.h"
#include "core/occurrences.h"
#include "core/stepping.h"
#include "ics/month_rules.h"
#include "zones/zone.h"

#include <algorithm>
#include <vector>

namespace tavix::ics {
namespace {

/// Whether the series has a start on the same date as `start`, which is one of its own.
bool shares_its_day(const core::Item& series, DateTime start)
{
    const Date date(start);
    const auto first =
        Date(series.due) == date ? std::optional(series.due) : core::step_occurrence(series, DateTime(date) - 1);
    const auto next = core::step_occurrence(series, start);
    return first != start || (next && Date(*next) == date);
}

/// The time that the clocks skip at the instant when they show `time`, read as the clock from before
/// they went on would show it; none unless they went on just before.
std::optional<DateTime> skipped_time_at(zones::Zone zone, DateTime time)
{
    const auto instant = zone.first_instant(time);
    const auto changes = instant ? zone.changes(*instant - std::chrono::days(1), *instant + std::chrono::seconds(1))
                                 : std::vector<Instant>{};
    if (changes.empty())
        return std::nullopt;
    const auto skipped = zones::utc_clock(*instant) + zone.offset_at(changes.back() - std::chrono::seconds(1));
    return zone.first_instant(skipped) ? std::nullopt : std::optional(skipped);
}

/// Moves the days of a series that many days on, where it has such days in every period.
bool move_days(core::Item& series, int days)
{
    using core::Repeat;
    if (days == 0)
        return true;
    if (series.days) {
        for (auto& weekday : *series.days)
            weekday = weekday + days;
    }
    // Its weeks move with its days, so that each day stays in the week that it was in.
    if (series.week_start)
        series.week_start = *series.week_start + days;
    if (series.repeat != Repeat::Monthly && series.repeat != Repeat::Yearly)
        return series.repeat != Repeat::Weekdays;

    const bool yearly = series.repeat == Repeat::Yearly;
    const auto own_month = static_cast<std::uint32_t>(series.due.month());
    std::vector<core::NthDay> rules{series.nth.value_or(core::NthDay{
        .n = static_cast<std::int32_t>(series.month_day.value_or(series.due.day())),
        .day = core::Day::Day,
        .month = yearly ? std::optional(own_month) : std::nullopt,
    })};
    rules.insert(rules.end(), series.also.begin(), series.also.end());
    if (!move_day_rules(rules, days) || !std::ranges::all_of(rules, core::is_valid_day_rule))
        return false;
    series.also.assign(rules.begin() + 1, rules.end());
    series.nth = rules.front();
    series.month_day.reset();
    return true;
}

} // namespace

void cut_before(core::Item& series, DateTime start)
{
    const auto before = core::count_before(series, start);
    if (!series.times || before < *series.times)
        series.times = static_cast<std::int32_t>(before);
}

std::optional<core::Item> changed_from(const core::Item& series, const core::Item& changed, DateTime start)
{
    const auto days = Date(changed.due) - Date(start);
    if (changed.zone != series.zone || changed.is_all_day() != series.is_all_day())
        return std::nullopt;

    auto from = series;
    from.due = changed.due;
    if (!move_days(from, static_cast<int>(days)))
        return std::nullopt;
    from.title = changed.title;
    from.description = changed.description;
    from.event->location = changed.event->location;
    from.event->end = changed.event->end;
    from.alerts = changed.alerts;
    if (series.times)
        from.times = static_cast<std::int32_t>(*series.times - core::count_before(series, start));
    if (series.end_date)
        from.end_date = *series.end_date + days;
    from.skip.clear();
    for (const auto date : series.skip) {
        if (date >= Date(start))
            from.skip.push_back(date + days);
    }
    if ((from.times && *from.times <= 0) || !core::is_rule_day(from, Date(from.due)))
        return std::nullopt;
    return from;
}

std::optional<DateTime> start_named_by(const core::Item& series, DateTime time, zones::Zone pc_zone)
{
    if (has_start_at(series, time))
        return time;
    const auto skipped = skipped_time_at(series.zone.value_or(pc_zone), time);
    return skipped && has_start_at(series, *skipped) ? skipped : std::nullopt;
}

bool has_start_at(const core::Item& series, DateTime time)
{
    return time == series.due || (time > series.due && core::step_occurrence(series, time - 1) == time);
}

bool names_start(const When& named, const core::Item& series, DateTime start, zones::Zone pc_zone)
{
    if (series.is_all_day() || named.is_date)
        return Date(series.is_all_day() ? named.written : named.local) == Date(start);
    return named.local == start ||
           (Date(named.local) == Date(start) && skipped_time_at(series.zone.value_or(pc_zone), named.local) == start);
}

bool leave_out_occurrence(core::Item& series, const When& named, zones::Zone pc_zone)
{
    if (series.is_all_day() || named.is_date) {
        series.skip.emplace_back(series.is_all_day() ? named.written : named.local);
        return true;
    }
    auto start = start_named_by(series, named.local, pc_zone);
    // A series on the PC's clock that is named on another clock by no time that the PC's then shows is named by the
    // time written: some programs write their floating times in UTC's form or in a zone, and other readers then
    // take the whole series for that clock's.
    if (!start && !series.zone && named.written != named.local)
        start = start_named_by(series, named.written, pc_zone);
    if (!start)
        return true;
    if (shares_its_day(series, *start))
        return false;
    series.skip.emplace_back(*start);
    return true;
}

} // namespace tavix::ics
