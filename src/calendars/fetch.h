#pragma once

#include "calendars/download.h"
#include "ics/reader.h"
#include "store/calendar.h"

// Getting a calendar's text: from its server, or from the copy that the last fetch left on the disk.

namespace tavix::calendars {

struct Fetched {
    Download download;
    ics::ParsedCalendar parsed;
};

/// Downloads and reads the calendar; none when the cached copy is still current.
Result<std::optional<Fetched>> fetch(store::Store& store, const store::Calendar& calendar, const core::Now& now);

/// The digest of a copy, as `store::Calendar::copy_digest` keeps it.
std::string copy_digest(std::string_view copy);

/// None when it is missing or damaged.
std::optional<std::string> cached_copy(const store::Store& store, core::CalendarId id);

/// Makes the fetched text the cached copy. When that fails it drops the validators, which would
/// otherwise vouch for a copy that is not there.
void keep_copy(const store::Store& store, core::CalendarId id, Fetched& fetched);

} // namespace tavix::calendars
