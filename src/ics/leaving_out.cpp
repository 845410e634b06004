#include "ics/leaving_out.h"

#include "core/stepping.h"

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

} // namespace

bool has_start_at(const core::Item& series, DateTime time)
{
    return time == series.due || (time > series.due && core::step_occurrence(series, time - 1) == time);
}

bool names_start(const When& named, const core::Item& series, DateTime start)
{
    if (series.is_all_day() || named.is_date)
        return Date(series.is_all_day() ? named.written : named.local) == Date(start);
    return named.local == start;
}

bool leave_out_occurrence(core::Item& series, const When& named)
{
    if (series.is_all_day() || named.is_date) {
        series.skip.emplace_back(series.is_all_day() ? named.written : named.local);
        return true;
    }
    if (!has_start_at(series, named.local))
        return true;
    if (shares_its_day(series, named.local))
        return false;
    series.skip.emplace_back(named.local);
    return true;
}

} // namespace tavix::ics
