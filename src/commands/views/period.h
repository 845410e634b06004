#pragma once

#include "base/civil_time.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::commands {

enum class CalendarView : std::uint8_t { Day, Week, Month };

/// "month" and "week" name their views; any other text the day view.
CalendarView calendar_view_named(std::string_view name);

/// The days that one page of the calendar shows, on the PC's clock: a day, a week, or a month's six weeks.
class Period {
public:
    /// The calendar shows the years that have at most four digits.
    static bool can_show(Date date);

    /// The period that holds `date`.
    Period(CalendarView view, Date date);

    CalendarView view() const { return m_view; }
    std::size_t size() const { return m_size; }
    Date first() const { return m_first; }
    Date last() const { return day(m_size - 1); }
    Date day(std::size_t index) const { return m_first + static_cast<std::int64_t>(index); }
    std::size_t index_of(Date date) const { return static_cast<std::size_t>(date - m_first); }

    /// Whether the day only fills up the month view's first or last weeks.
    bool is_of_other_month(Date date) const;

    std::string title() const;

    /// The date to ask for to see the period that many periods later.
    Date date_after(int periods) const;

    /// The ISO week of each row, or of the day view's week, told by the row's middle day.
    std::vector<int> week_numbers() const;

private:
    CalendarView m_view;
    Date m_date;
    Date m_first;
    std::size_t m_size = 1;
};

} // namespace tavix::commands
