#include "core/stepping.h"

#include "core/day_rules.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <optional>

namespace tavix::core {

namespace {

// Each kind of rule below answers two questions about a time at or after `due`:
// `next`, its first start after that time, and `count`, its starts after `due` up to that time.

std::int64_t interval_of(const Item& item)
{
    return std::max(item.interval, 1);
}

/// Some weekdays of every n-th week, counted from the week that holds `due`, which begins on the series' own day.
class WeekPattern {
public:
    WeekPattern(const Item& item, std::int64_t every)
        : m_first_week(week_start(Date(item.due), weeks_begin(item)))
        , m_days_per_cycle(every * days_per_week)
    {
        for (int position = 0; position < days_per_week; ++position) {
            m_days[position] = has_weekday(item, weekday_of(m_first_week) + position);
        }
    }

    bool contains(Date date) const
    {
        const auto position = (date - m_first_week) % m_days_per_cycle;
        return position < days_per_week && m_days[position];
    }

    /// The first day of the pattern at or after `date`.
    std::optional<Date> first_from(Date date) const
    {
        const auto now = (date - m_first_week) % m_days_per_cycle;
        for (const auto cycle : {std::int64_t{0}, m_days_per_cycle}) {
            for (int position = 0; position < days_per_week; ++position) {
                if (m_days[position] && cycle + position >= now) {
                    return date + (cycle + position - now);
                }
            }
        }
        return std::nullopt;
    }

    /// How many days of the pattern lie before `date`.
    std::int64_t count_before(Date date) const
    {
        const auto days = date - m_first_week;
        const auto passed = std::min<std::int64_t>(days % m_days_per_cycle, days_per_week);
        const auto in_this_cycle = (m_days << (days_per_week - passed)).count();
        return days / m_days_per_cycle * static_cast<std::int64_t>(m_days.count()) + static_cast<int>(in_this_cycle);
    }

private:
    static bool has_weekday(const Item& item, Weekday weekday)
    {
        if (item.repeat == Repeat::Weekdays) {
            return !is_weekend(weekday);
        }
        if (item.days) {
            return std::ranges::find(*item.days, weekday) != item.days->end();
        }
        return item.repeat == Repeat::Hourly || weekday == weekday_of(Date(item.due));
    }

    Date m_first_week;
    std::int64_t m_days_per_cycle;
    /// By position in the week, from the first day of the week.
    std::bitset<days_per_week> m_days;
};

/// A start every so many seconds from `due`: Daily, and the candidates of Hourly.
class EvenSteps {
public:
    EvenSteps(const Item& item, std::int64_t unit)
        : m_due(item.due)
        , m_step(interval_of(item) * unit)
    {}

    std::optional<DateTime> next(DateTime time) const { return time + (m_step - (time - m_due) % m_step); }
    std::int64_t count(DateTime time) const { return (time - m_due) / m_step; }

private:
    DateTime m_due;
    std::int64_t m_step;
};

/// Hourly without a window: the even steps that fall on the rule's weekdays.
class HourSteps {
public:
    explicit HourSteps(const Item& item)
        : m_item(item)
        , m_steps(item, seconds_per_hour)
    {
        // Without weekdays every step is a start; stepping is asked often enough for the pattern to cost.
        if (item.days)
            m_days.emplace(item, 1);
    }

    std::optional<DateTime> next(DateTime time) const
    {
        for (int tries = 0; tries < hours_per_week; ++tries) {
            const auto start = *m_steps.next(time);
            if (!m_days || m_days->contains(Date(start))) {
                return start;
            }
            time = DateTime(Date(start) + 1) - 1;
        }
        return std::nullopt;
    }

    std::int64_t count(DateTime time) const
    {
        const auto steps = m_steps.count(time);
        if (!m_item.days) {
            return steps;
        }
        std::bitset<days_per_week> allowed;
        for (int day = 0; day < days_per_week; ++day) {
            allowed[day] = m_days->contains(Date(m_item.due) + day);
        }
        std::int64_t total = 0;
        for (int step = 1; step <= hours_per_week; ++step) {
            const auto hour = (m_item.due.hour() + step * interval_of(m_item)) % hours_per_week;
            if (allowed[hour / hours_per_day]) {
                total += (steps + hours_per_week - step) / hours_per_week;
            }
        }
        return total;
    }

private:
    /// Whatever the interval, this many steps later the weekday and the hour are the same again.
    static constexpr int hours_per_week = hours_per_day * days_per_week;

    const Item& m_item;
    EvenSteps m_steps;
    std::optional<WeekPattern> m_days;
};

/// The same times of day on each day of a week pattern: Weekly, Weekdays, and Hourly with a window.
class DayGrid {
public:
    /// Once a day, at the time of `due`.
    DayGrid(const Item& item, std::int64_t every_weeks)
        : m_due(item.due)
        , m_days(item, every_weeks)
        , m_first(time_of(item.due).second_of_day())
    {}

    /// Every `interval` hours through the window.
    DayGrid(const Item& item, Hours window)
        : m_due(item.due)
        , m_days(item, 1)
        , m_first(window.from.second_of_day())
        , m_step(interval_of(item) * seconds_per_hour)
        , m_per_day(std::max<std::int64_t>(window.to.second_of_day() - m_first, 0) / m_step + 1)
    {}

    std::optional<DateTime> next(DateTime time) const
    {
        const Date date(time);
        const auto passed = passed_on_the_day(time);
        const auto day = m_days.first_from(passed < m_per_day ? date : date + 1);
        if (!day) {
            return std::nullopt;
        }
        return DateTime(*day) + (m_first + (*day == date ? passed * m_step : 0));
    }

    std::int64_t count(DateTime time) const { return passed_in_all(time) - passed_in_all(m_due); }

private:
    /// How many of a day's times are at or before this time of day.
    std::int64_t passed_on_the_day(DateTime time) const
    {
        const auto since_first = time_of(time).second_of_day() - m_first;
        return since_first < 0 ? 0 : std::min(since_first / m_step + 1, m_per_day);
    }

    std::int64_t passed_in_all(DateTime time) const
    {
        const Date date(time);
        return m_days.count_before(date) * m_per_day + (m_days.contains(date) ? passed_on_the_day(time) : 0);
    }

    DateTime m_due;
    WeekPattern m_days;
    std::int64_t m_first;
    std::int64_t m_step = seconds_per_day;
    std::int64_t m_per_day = 1;
};

/// Monthly and Yearly: the days that the rule picks for every n-th month from its anchor.
class MonthPeriods {
public:
    MonthPeriods(const Item& item, std::int64_t count_limit)
        : m_item(item)
        , m_anchor(anchor_month(item))
        , m_months(interval_of(item) * (item.repeat == Repeat::Yearly ? months_per_year : 1))
        , m_count_limit(count_limit)
    {}

    std::optional<DateTime> next(DateTime time) const
    {
        const auto hit = first_hit(time);
        if (!hit || m_item.also.empty())
            return hit ? std::optional(hit->start) : std::nullopt;
        // An offset or a weekend can move one of a period's days in among those of the next period.
        return std::min(hit->start, first_after(hit->period + 1, time).value_or(hit->start));
    }

    std::int64_t count(DateTime time) const
    {
        if (has_one_day_each()) {
            const auto first = first_hit(m_item.due);
            const auto beyond = first_hit(time);
            return first && beyond ? beyond->period - first->period : 0;
        }

        // Other rules are too uneven for arithmetic, but a year has few of their days.
        std::int64_t total = 0;
        for (auto start = next(m_item.due); start && *start <= time && total < m_count_limit; start = next(*start))
            ++total;
        return total;
    }

private:
    struct Hit {
        std::int64_t period;
        DateTime start;
    };

    bool has_one_day_each() const { return m_item.also.empty() && (!m_item.nth || is_in_every_month(*m_item.nth)); }

    /// The first period that has a start after `time`.
    std::optional<Hit> first_hit(DateTime time) const
    {
        // The calendar repeats after 400 years, so a rule without a day in that many periods has none.
        const int cycle = m_item.repeat == Repeat::Yearly ? 400 : 400 * months_per_year;
        const auto current = (Month(time) - m_anchor) / m_months;
        // The period before may have a day that lies beyond its own month.
        for (auto period = current - 1; period <= current + cycle; ++period) {
            if (const auto start = first_after(period, time))
                return Hit{period, *start};
        }
        return std::nullopt;
    }

    std::optional<DateTime> first_after(std::int64_t period, DateTime time) const
    {
        for (const auto day : days_of(period)) {
            if (const auto start = at_time(day, time_of(m_item.due)); start > time)
                return start;
        }
        return std::nullopt;
    }

    /// The days of a period, which each step through it asks for again. Each costs a look at every day rule of the
    /// item, and those may be many.
    const std::vector<Date>& days_of(std::int64_t period) const
    {
        for (const auto& kept : m_days) {
            if (kept && kept->first == period)
                return kept->second;
        }
        auto& slot = m_days[m_next_slot++ % m_days.size()];
        slot.emplace(period, month_days(m_item, m_anchor + period * m_months));
        return slot->second;
    }

    const Item& m_item;
    Month m_anchor;
    std::int64_t m_months;
    std::int64_t m_count_limit;
    mutable std::array<std::optional<std::pair<std::int64_t, std::vector<Date>>>, 4> m_days;
    mutable std::size_t m_next_slot = 0;
};

/// Puts a question to the arithmetic of a repeating item's rule.
auto ask_rule(const Item& item, std::int64_t count_limit, const auto& question)
{
    switch (item.repeat) {
    case Repeat::Hourly: return item.hours ? question(DayGrid(item, *item.hours)) : question(HourSteps(item));
    case Repeat::Weekdays: return question(DayGrid(item, 1));
    case Repeat::Weekly: return question(DayGrid(item, interval_of(item)));
    case Repeat::Monthly:
    case Repeat::Yearly: return question(MonthPeriods(item, count_limit));
    case Repeat::None:
    case Repeat::Daily: break;
    }
    return question(EvenSteps(item, seconds_per_day));
}

} // namespace

std::optional<DateTime> step_occurrence(const Item& item, DateTime after)
{
    if (!item.repeats()) {
        return std::nullopt;
    }
    const auto start = ask_rule(item, 0, [&](const auto& rule) { return rule.next(std::max(after, item.due)); });
    return start && start->year() <= max_year ? start : std::nullopt;
}

std::int64_t count_steps(const Item& item, DateTime until, std::int64_t limit)
{
    if (!item.repeats() || until <= item.due) {
        return 0;
    }
    return std::min(limit, ask_rule(item, limit, [&](const auto& rule) { return rule.count(until); }));
}

} // namespace tavix::core
