/*
 * Works out which days one page of the calendar covers, and words its title and week numbers. The
 * constructor settles the first day and the number of days. The date asked for is kept beside
 * them, because the first cell of a month may lie in the month before, and titles and steps need
 * the month itself.
 */
#include "commands/views/period.h"

#include "core/day_rules.h"
#include "labels/date_texts.h"

#include <fmt/core.h>

namespace tavix::commands {

namespace {

constexpr std::size_t weeks_per_month_view = 6;
constexpr int middle_of_week = 3;

/// An ISO week begins on Monday and belongs to the year of its Thursday.
int iso_week(Date date)
{
    // Friday 1 January goes back four days to Monday 28 December, then on to Thursday 31 December,
    // day 365 or 366 of its year: week 53.
    const auto thursday = date - days_until(Weekday::Monday, weekday_of(date)) + middle_of_week;
    return (cctz::get_yearday(thursday) - 1) / days_per_week + 1;
}

std::string week_title(Date first, Date last)
{
    const auto range = [&](std::string_view first_pattern, std::string_view last_pattern) {
        return fmt::format("{} – {}", labels::format_date(first, first_pattern),
                           labels::format_date(last, last_pattern));
    };
    if (Month(first) == Month(last))
        return range("%-d|week start, the same month", "%-d %B %Y|week end, the same month");
    if (first.year() == last.year())
        return range("%-d %b|week start, another month", "%-d %b %Y|week end, another month");
    return range("%-d %b %Y", "%-d %b %Y");
}

} // namespace

CalendarView calendar_view_named(std::string_view name)
{
    if (name == "month")
        return CalendarView::Month;
    return name == "week" ? CalendarView::Week : CalendarView::Day;
}

bool Period::can_show(Date date)
{
    return date.year() >= 0 && date.year() <= 9999;
}

Period::Period(CalendarView view, Date date)
    : m_view(view)
    , m_date(date)
    , m_first(date)
{
    if (view == CalendarView::Week) {
        m_first = core::week_start(date);
        m_size = days_per_week;
    } else if (view == CalendarView::Month) {
        // At most six days come before the 1st, and 6 + 31 = 37, so 42 days hold any month whole.
        m_first = core::week_start(Month(date));
        m_size = weeks_per_month_view * days_per_week;
    }
}

bool Period::is_of_other_month(Date date) const
{
    return m_view == CalendarView::Month && Month(date) != Month(m_date);
}

std::string Period::title() const
{
    if (m_view == CalendarView::Week)
        return week_title(first(), last());
    return labels::format_date(m_date, m_view == CalendarView::Month ? "%B %Y" : "%A %-d %B %Y");
}

Date Period::date_after(int periods) const
{
    // The cast keeps the product signed, so that a negative count goes back in time instead of
    // wrapping round.
    return m_view == CalendarView::Month ? core::add_months(m_date, periods)
                                         : m_date + periods * static_cast<std::int64_t>(m_size);
}

std::vector<int> Period::week_numbers() const
{
    // A day has the number of the week that the Week and Month views show it in, whichever day begins it.
    if (m_view == CalendarView::Day)
        return {iso_week(core::week_start(m_date) + middle_of_week)};
    std::vector<int> numbers;
    // Takes the fourth day of each row: index 3 for a week, and 3, 10 and so on up to 38 for a
    // month.
    for (std::size_t index = middle_of_week; index < m_size; index += days_per_week)
        numbers.push_back(iso_week(day(index)));
    return numbers;
}

} // namespace tavix::commands
