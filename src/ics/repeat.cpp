#include "ics/repeat.h"

#include "core/day_rules.h"
#include "core/stepping.h"
#include "ics/month_rules.h"
#include "ics/rule.h"
#include "ics/stamps.h"

#include <algorithm>
#include <limits>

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
    /// For a series whose weeks start on a day of their own.
    std::optional<Weekday> week_start;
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

/// Whether a series of every n-th week falls on other dates when its weeks start on another day. The
/// file counts its weeks from its own first day (WKST, Monday when absent), which the series keeps.
/// Only a series that keeps to the start's own weekday is the same whichever day a week starts on: any
/// other day comes before the start in some kinds of week and after it in others.
bool has_weeks_of_its_own(const Rule& rule, Weekday start)
{
    return rule.interval > 1 &&
           std::ranges::any_of(rule.by_day, [&](WeekdayEntry entry) { return entry.weekday != start; });
}

std::optional<Pattern> weekly_pattern(const Rule& rule, const When& start)
{
    const auto shift = day_shift(start);
    const bool own_weeks = has_weeks_of_its_own(rule, weekday_of(Date(start.written)));
    if (own_weeks && !rule.week_start)
        return std::nullopt;
    if (rule.by_day.empty())
        return Pattern{.repeat = Repeat::Weekly};

    std::vector<Weekday> days;
    for (const auto entry : rule.by_day) {
        if (entry.ordinal != 0)
            return std::nullopt;
        if (const auto day = entry.weekday + shift; std::ranges::find(days, day) == days.end())
            days.push_back(day);
    }
    // Its weeks move to the event's clock as its days do.
    return Pattern{.repeat = Repeat::Weekly,
                   .days = std::move(days),
                   .week_start = own_weeks ? std::optional(*rule.week_start + shift) : std::nullopt};
}

std::optional<Pattern> daily_pattern(const Rule& rule, const When& start)
{
    if (rule.by_day.empty())
        return Pattern{.repeat = Repeat::Daily};
    if (rule.interval > 1)
        return std::nullopt;
    if (rule.on_work_days() && day_shift(start) == 0)
        return Pattern{.repeat = Repeat::Weekdays};
    return weekly_pattern(rule, start);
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
        return weekly_pattern(rule, start);
    if (rule.frequency == "DAILY")
        return daily_pattern(rule, start);
    return std::nullopt;
}

/// The last date whose occurrence would start no later than `until`. That is decided in the start's
/// own zone, whose summer time may differ from that of the event's clock. An all-day series has the
/// same dates on every clock, and so ends on the date that its UNTIL writes, whatever the hour.
Date last_date(const When& until, const RuleContext& context)
{
    const auto& start = context.start;
    if (start.is_date)
        return Date(until.written);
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

/// The 29 February of `year` at the series' time, when the year has one and it comes after `after`.
std::optional<DateTime> leap_day_after(int year, DateTime after, TimeOfDay time)
{
    if (core::days_in_month(Month(year, 2)) <= longest_short_month)
        return std::nullopt;
    const auto leap_day = at_time(Date(year, 2, longest_short_month + 1), time);
    return leap_day > after ? std::optional(leap_day) : std::nullopt;
}

/// How many of our starts a COUNT of the file's allows, when ours leave out the 29 Februaries that the
/// file's series has: those use up the count too, and the series ends where the file's does.
class CountWithLeapDays {
public:
    CountWithLeapDays(const core::Item& item, std::int32_t count)
        : m_item(item)
        , m_left(count - 1)
        , m_after(item.due)
    {}

    std::int32_t ours()
    {
        auto year = static_cast<int>(m_item.due.year());
        walk_year(year);
        // Every year after the first has the same starts of ours, and one more of the file's in a leap year.
        const auto per_year = starts_in(year + 1);
        for (++year; year <= max_year; ++year) {
            const auto files = per_year + (leap_day_after(year, m_after, time_of(m_item.due)) ? 1 : 0);
            if (m_left <= files)
                break;
            m_left -= files;
            m_ours += per_year;
            m_after = DateTime(Date(year + 1, 1, 1)) - 1;
        }
        for (; year <= max_year && m_left > 0; ++year)
            walk_year(year);
        return static_cast<std::int32_t>(std::min<std::int64_t>(m_ours, std::numeric_limits<std::int32_t>::max()));
    }

private:
    /// Goes through the starts of a year, ours and the file's 29 February, until the count runs out.
    void walk_year(int year)
    {
        const DateTime next_year(Date(year + 1, 1, 1));
        auto leap_day = leap_day_after(year, m_after, time_of(m_item.due));
        while (m_left > 0) {
            const auto next = core::step_occurrence(m_item, m_after);
            if (leap_day && (!next || *next > *leap_day)) {
                --m_left;
                leap_day.reset();
                continue;
            }
            if (!next || *next >= next_year)
                return;
            --m_left;
            ++m_ours;
            m_after = *next;
        }
    }

    std::int64_t starts_in(int year) const
    {
        std::int64_t starts = 0;
        const DateTime next_year(Date(year + 1, 1, 1));
        for (auto start = core::step_occurrence(m_item, DateTime(Date(year, 1, 1)) - 1); start && *start < next_year;
             start = core::step_occurrence(m_item, *start))
            ++starts;
        return starts;
    }

    const core::Item& m_item;
    std::int64_t m_left;
    DateTime m_after;
    std::int64_t m_ours = 1;
};

} // namespace

Followed repeat_from_rule(std::string_view value, const RuleContext& context, core::Item& item)
{
    const auto rule = parse_rule(value, context.start.is_date ? TimesOfDay::Ignored : TimesOfDay::Picked);
    auto pattern = rule ? pattern_of(*rule, context.start) : std::nullopt;
    if (!pattern || rule->interval > core::max_interval(pattern->repeat))
        return Followed::Not;

    item.repeat = pattern->repeat;
    item.interval = pattern->interval.value_or(rule->interval);
    item.days = std::move(pattern->days);
    item.month_day = pattern->month_day;
    item.nth = pattern->nth;
    item.also = std::move(pattern->also);
    item.week_start = pattern->week_start;
    item.times = rule->count;
    if (item.times && pattern->without_leap_days)
        item.times = CountWithLeapDays(item, *item.times).ours();
    if (auto until = context.until_reader.parse_when(rule->until.value_or(""))) {
        // A series on the PC's clock ends no earlier than the time that its UNTIL writes in UTC's form: the format
        // wants a floating one there, and other readers take it for the time written, while some programs write
        // the moment of the last start.
        if (until->is_utc && !item.zone && !context.start.is_utc && !context.start.is_date)
            until->local = std::max(until->local, until->written);
        end_series(item, *until, context);
    }
    if (item.end_date && *item.end_date < Date(item.due))
        make_single(item);
    return pattern->without_leap_days ? Followed::AllButLeapDays : Followed::Whole;
}

} // namespace tavix::ics
