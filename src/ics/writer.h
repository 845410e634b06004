#pragma once

#include "base/clock.h"
#include "core/item.h"

#include <span>
#include <string>
#include <string_view>

namespace tavix::ics {

/// A calendar with the one occurrence of `item` that starts at `start`, a time on the item's clock.
std::string write_occurrence(const core::Item& item, DateTime start, Instant now);

/// A calendar to subscribe to, with all of `items` but the reminders that are done. A series is
/// written with its rule where iCalendar has one for it and one lead for each alert rings at its
/// moment for every occurrence, else as its occurrences from a year before `now` until two years
/// after. One of every few weeks on several weekdays is written as a series for each weekday, the
/// one of its start keeping its UID, so that it reads back whichever day a week starts on.
std::string write_calendar(std::string_view name, std::span<const core::Item> items, Instant now);

} // namespace tavix::ics
