#include "ics/repeat.h"

#include "core/day_rules.h"
#include "ics/month_rules.h"
#include "ics/rule.h"
#include "ics/stamps.h"

#include <algorithm>

namespace tavix::ics {
namespace {

using core::Repeat;

/// Which days a rule picks, in the item's terms.
struct Pattern {
    Repeat repeat = Repeat::None;
    std::optional<std::vector<Weekday>> days;
    std::optional<std::uint32_t> month_day;
    std::optional<core::NthDay> nth;
    std::vector<core::NthDay> also;
    /// When it is not the rule's own.
    std::optional<std::int32_t> interval;
    bool without_leap_days = false;
};

using DayRules = std::vector<core::NthDay>;

constexpr std::int32_t longest_short_month = 28;

/// The fewest days that a month has in any year.
int fewest_days(std::uint32_t month)
{
    return core::days_in_month(Month(2001, month));
}

/// A day of the month that some months lack, which our repeats would move to the month's end.
bool is_missing_in_some_months(const core::NthDay& day)
{
    return day.day == core::Day::Day && day.n > longest_short_month;
}

/// Whether each rule, of a yearly repeat, falls in its month every year.
bool fall_every_year(const DayRules& days)
{
    return std::ranges::all_of(days, [](const core::NthDay& day) {
        return day.day != core::Day::Day || !day.month || day.n <= fewest_days(*day.month);
    });
}

bool is_leap_day(const core::NthDay& day)
{
    return day.day == core::Day::Day && day.n == longest_short_month + 1 && day.month == 2U;
}

/// The days of a monthly repeat as a yearly one of the months that it comes to, when every month
/// that it comes to either always has each day or never does: a series on the 31st every other
/// month is one on the 31st of the months that have one. The 29th of February, which comes only in
/// leap years, is kept for now.
std::optional<DayRules> as_yearly(const DayRules& days, std::int32_t interval, Date start)
{
    if (months_per_year % interval != 0)
        return std::nullopt;
    DayRules yearly;
    for (int step = 0; step < months_per_year; step += interval) {
        const auto month = static_cast<std::uint32_t>((Month(start) + step).month());
        for (auto day : days) {
            day.month = month;
            if (!is_missing_in_some_months(day) || day.n <= fewest_days(month) || is_leap_day(day))
                yearly.push_back(day);
        }
    }
    return yearly;
}

/// Leaves out the 29 Februaries of a monthly series, which our yearly repeats cannot have, when the
/// series has other days and does not start on one of them: eleven dates a year are better kept
/// than lost for the sake of one every four years.
bool leave_out_leap_days(DayRules& days, Date start)
{
    if (start.month() == 2 && start.day() == longest_short_month + 1)
        return false;
    const auto leap_days = std::ranges::count_if(days, is_leap_day);
    if (leap_days == 0 || std::cmp_equal(leap_days, days.size()))
        return false;
    std::erase_if(days, is_leap_day);
    return true;
}

/// By how many days the start moved on its way to the event's clock.
std::int64_t day_shift(const When& start)
{
    return Date(start.local) - Date(start.written);
}

/// Whether days of one week still share a week after the shift, which matters when weeks are skipped.
bool stay_in_one_week(const std::vector<WeekdayEntry>& entries, std::int64_t shift)
{
    const auto leaves_its_week = [&](WeekdayEntry entry) {
        const auto position = days_until(core::first_day_of_week(), entry.weekday) + shift;
        return position < 0 || position >= days_per_week;
    };
    return std::ranges::all_of(entries, leaves_its_week) || std::ranges::none_of(entries, leaves_its_week);
}

std::optional<Pattern> weekly_pattern(const Rule& rule, std::int64_t shift)
{
    if (rule.by_day.empty())
        return Pattern{.repeat = Repeat::Weekly};
    if (rule.interval > 1 && !stay_in_one_week(rule.by_day, shift))
        return std::nullopt;

    std::vector<Weekday> days;
    for (const auto entry : rule.by_day) {
        if (entry.ordinal != 0)
            return std::nullopt;
        if (const auto day = entry.weekday + shift; std::ranges::find(days, day) == days.end())
            days.push_back(day);
    }
    return Pattern{.repeat = Repeat::Weekly, .days = std::move(days)};
}

std::optional<Pattern> daily_pattern(const Rule& rule, std::int64_t shift)
{
    if (rule.by_day.empty())
        return Pattern{.repeat = Repeat::Daily};
    if (rule.interval > 1)
        return std::nullopt;
    if (rule.on_work_days() && shift == 0)
        return Pattern{.repeat = Repeat::Weekdays};
    return weekly_pattern(rule, shift);
}

std::optional<Pattern> month_pattern(const Rule& rule, Repeat kind, const When& start)
{
    auto days = month_rules(rule, kind, start);
    if (!days)
        return std::nullopt;
    // Our repeats move a day that a month lacks to its end, where the rule has no day at all.
    std::optional<std::int32_t> interval;
    if (kind == Repeat::Monthly && std::ranges::any_of(*days, is_missing_in_some_months)) {
        days = as_yearly(*days, rule.interval, Date(start.local));
        kind = Repeat::Yearly;
        interval = 1;
    }
    const bool without_leap_days = days && rule.frequency == "MONTHLY" && leave_out_leap_days(*days, Date(start.local));
    if (!days || !fall_every_year(*days))
        return std::nullopt;

    const auto& main = days->front();
    Pattern pattern{.repeat = kind,
                    .also = {days->begin() + 1, days->end()},
                    .interval = interval,
                    .without_leap_days = without_leap_days};
    // A bare day of the month has no month of its own: a yearly repeat takes the start's.
    const bool needs_its_month =
        main.month && (days->size() > 1 || std::cmp_not_equal(*main.month, start.local.month()));
    if (main.day == core::Day::Day && main.n >= 1 && !needs_its_month)
        pattern.month_day = static_cast<std::uint32_t>(main.n);
    else
        pattern.nth = main;
    return pattern;
}

std::optional<Pattern> pattern_of(const Rule& rule, const When& start)
{
    // Every month of some months is every year in those months.
    if (rule.frequency == "YEARLY" || (rule.frequency == "MONTHLY" && !rule.by_month.empty() && rule.interval == 1))
        return month_pattern(rule, Repeat::Yearly, start);
    if (!rule.by_month.empty())
        return std::nullopt;
    if (rule.frequency == "MONTHLY")
        return month_pattern(rule, Repeat::Monthly, start);
    if (!rule.by_month_day.empty())
        return std::nullopt;
    if (rule.frequency == "HOURLY" && rule.by_day.empty())
        return Pattern{.repeat = Repeat::Hourly};
    if (rule.by_set_position)
        return std::nullopt;
    if (rule.frequency == "WEEKLY")
        return weekly_pattern(rule, day_shift(start));
    if (rule.frequency == "DAILY")
        return daily_pattern(rule, day_shift(start));
    return std::nullopt;
}

/// The last date whose occurrence would start no later than `until`. That is decided in the start's
/// own zone, whose summer time may differ from that of the event's clock.
Date last_date(const When& until, const RuleContext& context)
{
    const auto& start = context.start;
    if (start.is_date)
        return Date(until.local);
    if (until.is_date)
        return Date(until.local) + day_shift(start);

    const auto start_on = [&](Date date) {
        const auto written = at_time(date - day_shift(start), time_of(start.written));
        return context.start_reader.to_event_clock(written, start.is_utc);
    };
    auto date = Date(until.local) + 1;
    while (start_on(date) > until.local)
        --date;
    return date;
}

/// An end date cannot stop an hourly series in the middle of a day; a count can.
void end_hourly_series(core::Item& item, DateTime until)
{
    item.end_date = Date(until);
    const auto step = item.interval * seconds_per_hour;
    const auto count = std::max<std::int64_t>((until - item.due) / step + 1, 1);
    if (Date(item.due + count * step) == Date(until) && (!item.times || count < *item.times))
        item.times = static_cast<std::int32_t>(count);
}

/// The repeat fields of a new item: a series whose end comes before its start is that start alone.
void make_single(core::Item& item)
{
    item.repeat = Repeat::None;
    item.interval = 1;
    item.days.reset();
    item.month_day.reset();
    item.nth.reset();
    item.also.clear();
    item.times.reset();
    item.end_date.reset();
}

void end_series(core::Item& item, const When& until, const RuleContext& context)
{
    if (item.repeat == Repeat::Hourly && !until.is_date)
        end_hourly_series(item, until.local);
    else if (const auto date = last_date(until, context); fits_a_stamp(date))
        item.end_date = date;
}

} // namespace

Followed repeat_from_rule(std::string_view value, const RuleContext& context, core::Item& item)
{
    const auto rule = parse_rule(value);
    auto pattern = rule ? pattern_of(*rule, context.start) : std::nullopt;
    if (!pattern || rule->interval > core::max_interval(pattern->repeat))
        return Followed::Not;

    item.repeat = pattern->repeat;
    item.interval = pattern->interval.value_or(rule->interval);
    item.days = std::move(pattern->days);
    item.month_day = pattern->month_day;
    item.nth = pattern->nth;
    item.also = std::move(pattern->also);
    item.times = rule->count;
    if (const auto until = context.until_reader.parse_when(rule->until.value_or("")))
        end_series(item, *until, context);
    if (item.end_date && *item.end_date < Date(item.due))
        make_single(item);
    return pattern->without_leap_days ? Followed::AllButLeapDays : Followed::Whole;
}

} // namespace tavix::ics
