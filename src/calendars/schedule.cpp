#include "calendars/schedule.h"

#include "base/civil_text.h"

namespace tavix::calendars {

std::int64_t refresh_minutes(const store::Calendar& calendar)
{
    return calendar.every.value_or(minutes_per_hour);
}

bool calendar_is_due(const store::Calendar& calendar, DateTime now)
{
    constexpr std::int64_t retry_minutes = 15;
    const auto tried = parse_at(calendar.tried.value_or(""));
    // A last try that the clock has not come to yet was read on a clock since turned back, or in a zone that the PC
    // has left for one behind it: waiting for it could leave the calendar unfetched for half a day.
    return !tried || now < *tried ||
           (now - *tried) / seconds_per_minute >= (calendar.error ? retry_minutes : refresh_minutes(calendar));
}

} // namespace tavix::calendars
