/*
 * Works out the dates that repeat rules fall on. `resolve_nth_day` turns one rule into a date,
 * `weekend_shift` moves a date off a weekend, and `month_days` gathers the results of an item's
 * main rule and its `also` rules. `anchor_month` and `is_rule_day` can go the other way, from a
 * date back to the month whose rule gave it, by trying neighbouring periods too, since an offset
 * or shift can cross the month's edge. The process shares one first weekday, which stands in where
 * an item has no week start of its own.
 */
#include "core/day_rules.h"

#include <algorithm>
#include <array>
#include <atomic>

namespace tavix::core {

namespace {

// Relaxed access is enough: the value stands alone, and no other data is published through it.
std::atomic<Weekday> first_weekday = Weekday::Sunday;

Date last_day(Month month)
{
    return Date(month.year(), month.month(), days_in_month(month));
}

/// That day of the month, or the last day of a month that is too short for it.
Date clamped_day(Month month, std::int64_t day)
{
    return Date(month.year(), month.month(), std::min<std::int64_t>(day, days_in_month(month)));
}

Date nth_weekday(Month month, std::int64_t n, Weekday weekday)
{
    // Any `n` below 1 means the last such weekday. If the month ends on Wednesday the 31st, its
    // last Friday is five days back, the 26th.
    if (n < 1) {
        const auto last = last_day(month);
        return last - days_until(weekday, weekday_of(last));
    }
    // In a month that begins on a Wednesday, the second Monday is 1 + 5 + 7, the 13th. With `n` at
    // 5 the result can fall in the next month, which `nth_day_in_month` detects.
    return Date(month) + days_until(weekday_of(month), weekday) + (n - 1) * days_per_week;
}

/// Counts the days Monday to Friday from the month's start or, for `n` below 1, back from its end.
Date nth_work_day(Month month, std::int64_t n)
{
    constexpr int work_days_per_week = 5;
    const bool backwards = n < 1;
    const int direction = backwards ? -1 : 1;
    const auto off_weekend = backwards ? Weekend::Before : Weekend::After;
    // The first work day is found by the shift below, so 1, 0 and -1 all leave no further steps.
    const auto further = std::max<std::int64_t>(std::abs(n) - 1, 0);

    // For the tenth work day of a month that begins on a Saturday, this gives Monday the 3rd, four
    // single steps reach Friday the 7th, and one whole week gives the 14th.
    auto date = weekend_shift(backwards ? last_day(month) : Date(month), off_weekend);
    for (int step = 0; step < further % work_days_per_week; ++step) {
        date = weekend_shift(date + direction, off_weekend);
    }
    // Whole weeks keep the weekday, so the result needs no further weekend shift.
    return date + direction * (further / work_days_per_week) * days_per_week;
}

/// The rule's date in a month. A rule that names a weekday means that weekday, so it is never shifted.
Date shifted_day(const NthDay& rule, Month month, Weekend weekend)
{
    const auto date = resolve_nth_day(rule, month);
    return as_weekday(rule.day) ? date : weekend_shift(date, weekend);
}

Date plain_month_day(const Item& item, Month month)
{
    return clamped_day(month, item.month_day.value_or(item.due.day()));
}

bool has_main_day(const Item& item, Month month)
{
    return !item.nth || nth_day_in_month(*item.nth, month);
}

bool picks(const Item& item, Month month, Date date)
{
    const auto days = month_days(item, month);
    // The binary search relies on `month_days` returning its dates sorted.
    return std::ranges::binary_search(days, date);
}

/// The months whose days can include `date`, the likeliest first.
std::array<Month, 3> months_around(const Item& item, Date date)
{
    // A yearly rule with its own month has its neighbours a year away: an offset can carry a
    // January rule into the December before, so that date belongs to the following year's period.
    if (item.repeat == Repeat::Yearly && item.nth && item.nth->month) {
        const Month month(date.year(), *item.nth->month);
        return {month, month + months_per_year, month - months_per_year};
    }
    const Month month(date);
    return {month, month - 1, month + 1};
}

bool is_picked_day(const Item& item, Date date)
{
    return std::ranges::any_of(months_around(item, date), [&](Month month) { return picks(item, month, date); });
}

bool is_listed(const std::vector<Weekday>& days, Date date)
{
    return std::ranges::find(days, weekday_of(date)) != days.end();
}

} // namespace

Weekday first_day_of_week()
{
    return first_weekday.load(std::memory_order_relaxed);
}

void set_first_day_of_week(Weekday weekday)
{
    first_weekday.store(weekday, std::memory_order_relaxed);
}

Date week_start(Date date, Weekday first)
{
    // With weeks beginning on Monday, a Wednesday goes back two days and a Monday stays.
    return date - days_until(first, weekday_of(date));
}

bool counts_weeks(const Item& item)
{
    if (item.repeat != Repeat::Weekly || item.interval < 2 || !item.days)
        return false;
    const auto start = weekday_of(Date(item.due));
    return std::ranges::any_of(*item.days, [&](Weekday day) { return day != start; });
}

Weekday weeks_begin(const Item& item)
{
    return item.week_start.value_or(first_day_of_week());
}

void keep_week_start(Item& item, const Item* former)
{
    // A week start already on the item wins over the former item's, so later changes of the
    // setting don't move the series.
    if (!counts_weeks(item))
        item.week_start.reset();
    else if (!item.week_start)
        item.week_start = former && former->week_start ? former->week_start : first_day_of_week();
}

int days_in_month(Month month)
{
    constexpr std::array lengths{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const auto year = month.year();
    const bool has_leap_day = month.month() == 2 && year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return lengths[month.month() - 1] + (has_leap_day ? 1 : 0);
}

Date add_months(Date date, std::int64_t months)
{
    // 31 January plus one month is 28 or 29 February. A further month from that result keeps the
    // shorter day, so count several months from the original date.
    return clamped_day(Month(date) + months, date.day());
}

std::vector<Weekday> rule_weekdays(const Item& item)
{
    using enum Weekday;
    if (item.days) {
        return *item.days;
    }
    if (item.repeat == Repeat::Hourly) {
        return {Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday};
    }
    return {weekday_of(Date(item.due))};
}

std::optional<std::vector<Weekday>> distinct_days(const std::vector<Weekday>& days)
{
    std::vector<Weekday> distinct;
    for (const auto weekday : days) {
        if (std::ranges::find(distinct, weekday) == distinct.end())
            distinct.push_back(weekday);
    }
    return distinct.empty() ? std::nullopt : std::optional(std::move(distinct));
}

NthDay day_rule_of(Date date, Repeat repeat)
{
    NthDay rule{.n = date.day(), .day = Day::Day};
    if (repeat == Repeat::Yearly)
        rule.month = date.month();
    return rule;
}

Date resolve_nth_day(const NthDay& rule, Month month)
{
    if (const auto weekday = as_weekday(rule.day)) {
        return nth_weekday(month, rule.n, *weekday) + rule.offset;
    }
    if (rule.day == Day::WorkDay) {
        return nth_work_day(month, rule.n) + rule.offset;
    }
    return (rule.n < 1 ? last_day(month) : clamped_day(month, rule.n)) + rule.offset;
}

bool nth_day_in_month(const NthDay& rule, Month month)
{
    // The offset is taken off first, so a rule that leaves the month only through its offset still
    // counts. The fifth Monday of a 30-day month beginning on a Tuesday would be day 35, so that
    // month lacks it.
    return is_in_every_month(rule) || Month(resolve_nth_day(rule, month) - rule.offset) == month;
}

Date weekend_shift(Date date, Weekend weekend)
{
    if (weekend == Weekend::Keep) {
        return date;
    }
    const auto weekday = weekday_of(date);
    if (!is_weekend(weekday)) {
        return date;
    }
    // Before takes Saturday back one day and Sunday two; After takes Saturday on two days and
    // Sunday one.
    return weekend == Weekend::Before ? date - days_until(Weekday::Friday, weekday)
                                      : date + days_until(weekday, Weekday::Monday);
}

Date main_month_day(const Item& item, Month month)
{
    return item.nth ? shifted_day(*item.nth, month, item.weekend)
                    : weekend_shift(plain_month_day(item, month), item.weekend);
}

std::vector<Date> month_days(const Item& item, Month month)
{
    std::vector<Date> days;
    if (has_main_day(item, month)) {
        days.push_back(main_month_day(item, month));
    }
    for (const auto& rule : item.also) {
        // In a yearly repeat, a rule that names a month is resolved there, in the year of the
        // month passed in; other repeats ignore that month.
        const auto own_month = item.repeat == Repeat::Yearly && rule.month ? Month(month.year(), *rule.month) : month;
        if (nth_day_in_month(rule, own_month)) {
            days.push_back(shifted_day(rule, own_month, item.weekend));
        }
    }
    // Rules can meet on one date, as when a Saturday and a Sunday both move to Monday. `unique`
    // drops only neighbouring duplicates, so the sort must come first.
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    return days;
}

Month anchor_month(const Item& item)
{
    const Date due(item.due);
    const auto candidates = months_around(item, due);
    // The main day is tried in each candidate before any `also` day. With `month_day` 1 and
    // Weekend::Before, a due date of Friday 31 October matches November, whose 1st is a Saturday.
    for (const auto month : candidates) {
        if (has_main_day(item, month) && main_month_day(item, month) == due) {
            return month;
        }
    }
    // A series that has moved on to one of its other days must stay in that day's period.
    for (const auto month : candidates) {
        if (picks(item, month, due)) {
            return month;
        }
    }
    // A due date that no rule gives counts from the likeliest month.
    return candidates.front();
}

Date anchor_date(const Item& item)
{
    // Where the due date was shifted from Saturday 1 November to 31 October, this gives back 1
    // November.
    return counts_months(item.repeat) && !item.nth ? plain_month_day(item, anchor_month(item)) : Date(item.due);
}

bool is_rule_day(const Item& item, Date date)
{
    switch (item.repeat) {
    case Repeat::None:
    case Repeat::Daily: return true;
    case Repeat::Hourly:
    case Repeat::Weekly: return is_listed(rule_weekdays(item), date);
    case Repeat::Weekdays: return !is_weekend(weekday_of(date));
    // Without `nth` a monthly series may start on any date.
    case Repeat::Monthly: return !item.nth || is_picked_day(item, date);
    case Repeat::Yearly: return !item.nth || !item.nth->month || is_picked_day(item, date);
    }
    return false;
}

Date first_rule_day(const Item& item, Date picked)
{
    // The rarest day of any rule, a fifth weekday of February, comes at least every 40 years.
    constexpr int longest_wait = 41 * 365;
    for (auto date = picked; date < picked + longest_wait; ++date) {
        if (is_rule_day(item, date)) {
            // Without `nth`, `is_rule_day` accepts the unshifted date, so the shift is still to be
            // made here: a picked Saturday becomes Monday under Weekend::After.
            return counts_months(item.repeat) && !item.nth ? weekend_shift(date, item.weekend) : date;
        }
    }
    return picked;
}

} // namespace tavix::core
