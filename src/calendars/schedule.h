#pragma once

#include "base/civil_time.h"
#include "store/calendar.h"

namespace tavix::calendars {

/// The minutes between two fetches of a calendar that is working.
std::int64_t refresh_minutes(const store::Calendar& calendar);

/// Whether it is time, on the PC's clock, to fetch the calendar again.
bool calendar_is_due(const store::Calendar& calendar, DateTime now);

} // namespace tavix::calendars
