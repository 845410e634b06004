#include "ics/month_rules.h"

#include "core/day_rules.h"

#include <algorithm>
#include <cstdlib>

namespace tavix::ics {
namespace {

using core::Day;
using core::NthDay;
using DayRules = std::vector<NthDay>;

constexpr int shortest_month = 28;
constexpr std::size_t max_day_rules = 400;

/// The day rules within any one month, not yet checked; empty for a shape that we cannot follow.
DayRules days_of_month(const Rule& rule, Date start)
{
    if (!rule.picks_days())
        return {{.n = start.day(), .day = Day::Day}};
    if (!rule.by_month_day.empty() && (!rule.by_day.empty() || rule.by_set_position))
        return {};

    if (rule.by_set_position) {
        if (rule.on_work_days())
            return {{.n = *rule.by_set_position, .day = Day::WorkDay}};
        if (rule.by_day.size() == 1 && rule.by_day.front().ordinal == 0)
            return {{.n = *rule.by_set_position, .day = core::as_day(rule.by_day.front().weekday)}};
        return {};
    }

    DayRules days;
    for (const auto number : rule.by_month_day)
        days.push_back({.n = number, .day = Day::Day});
    for (const auto entry : rule.by_day)
        days.push_back({.n = entry.ordinal, .day = core::as_day(entry.weekday)});
    return days;
}

/// Without BYMONTH, a yearly rule's numbered weekdays count through the whole year: the first few
/// always fall in January and the last in December. Others are none that we can follow. Its days of
/// the month are those of the start's month, as its month is when it names no day.
DayRules days_of_whole_year(const Rule& rule, Date start)
{
    auto days = days_of_month(rule, start);
    for (auto& day : days) {
        const int always_in_january = day.day == Day::WorkDay ? 5 : 4;
        if (day.day == Day::Day)
            day.month = static_cast<std::uint32_t>(start.month());
        else if (day.n == 0 || day.n > always_in_january)
            return {};
        else
            day.month = day.n == NthDay::last ? months_per_year : 1U;
    }
    return days;
}

/// The months in which a yearly rule's days fall. Its BYSETPOS counts through the days of all its
/// months together, so the first few always fall in the earliest and the last few in the latest
/// month; others fall in one month some years and in another the next, which we cannot follow.
std::vector<std::int32_t> months_of_year(const Rule& rule, Date start)
{
    if (rule.by_month.empty())
        return {start.month()};
    auto months = rule.by_month;
    if (rule.frequency != "YEARLY" || !rule.by_set_position)
        return months;
    std::ranges::sort(months);
    const auto repeated = std::ranges::unique(months);
    months.erase(repeated.begin(), repeated.end());
    const auto n = *rule.by_set_position;
    const int always_in_a_month = rule.on_work_days() ? 5 : 4;
    if (months.size() == 1)
        return months;
    if (n == 0 || std::abs(n) > always_in_a_month)
        return {};
    return {n > 0 ? months.front() : months.back()};
}

DayRules days_of_year(const Rule& rule, Date start)
{
    if (rule.by_month.empty() && rule.picks_days())
        return days_of_whole_year(rule, start);
    const auto months = months_of_year(rule, start);
    const auto each_month = days_of_month(rule, start);
    if (months.size() * each_month.size() > max_day_rules)
        return {};

    DayRules days;
    for (const auto month : months) {
        for (auto day : each_month) {
            day.month = static_cast<std::uint32_t>(month);
            days.push_back(day);
        }
    }
    return days;
}

void put_main_rule_first(DayRules& days, Date start)
{
    const auto main = std::ranges::find_if(days, [&](const NthDay& day) {
        return (!day.month || std::cmp_equal(*day.month, start.month())) &&
               core::resolve_nth_day(day, Month(start)) == start;
    });
    if (main != days.end())
        std::rotate(days.begin(), main, main + 1);
}

/// A date of every year moved by `shift` days, when leap years make no difference to that.
std::optional<NthDay> shifted_date(NthDay day, int shift, bool may_change_year)
{
    const auto shifted_in = [&](int year) { return core::resolve_nth_day(day, Month(year, *day.month)) + shift; };
    const auto common = shifted_in(2002);
    const auto leap = shifted_in(2004);
    if (common.month() != leap.month() || common.day() != leap.day() || (common.year() != 2002 && !may_change_year))
        return std::nullopt;
    day.n = common.day();
    day.month = static_cast<std::uint32_t>(common.month());
    return day;
}

/// The rule for the day `shift` days later, if there is one. A rule may leave its month or year
/// only when it is alone, since the periods are counted from the main rule's.
std::optional<NthDay> shifted(NthDay day, int shift, bool alone)
{
    if (day.day == Day::WorkDay)
        return std::nullopt;
    if (day.day != Day::Day) {
        day.offset += shift;
        return day;
    }
    if (day.month)
        return shifted_date(day, shift, alone);

    if (day.n >= 1 && day.n + shift >= 1 && std::max(day.n, day.n + shift) <= shortest_month)
        day.n += shift;
    else if (alone && day.n == NthDay::last && shift == 1)
        day.n = 1;
    else if (alone && day.n == 1 && shift == -1)
        day.n = NthDay::last;
    else
        return std::nullopt;
    return day;
}

} // namespace

bool move_day_rules(DayRules& days, int shift)
{
    if (shift == 0)
        return true;
    for (auto& day : days) {
        const auto moved = shifted(day, shift, days.size() == 1);
        if (!moved)
            return false;
        day = *moved;
    }
    return true;
}

std::optional<DayRules> month_rules(const Rule& rule, core::Repeat kind, const When& start)
{
    // A rule that names no day takes the start's, on the clock that the start is written on: the 1st
    // there may be the last day of the month before on the event's.
    const Date written(start.written);
    const auto shift = static_cast<int>(Date(start.local) - written);

    auto days = kind == core::Repeat::Yearly ? days_of_year(rule, written) : days_of_month(rule, written);
    if (days.empty() || days.size() > max_day_rules || !std::ranges::all_of(days, core::is_valid_day_rule))
        return std::nullopt;

    put_main_rule_first(days, written);
    if (!move_day_rules(days, shift))
        return std::nullopt;
    return days;
}

} // namespace tavix::ics
