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
    return !tried ||
           (now - *tried) / seconds_per_minute >= (calendar.error ? retry_minutes : refresh_minutes(calendar));
}

} // namespace tavix::calendars
