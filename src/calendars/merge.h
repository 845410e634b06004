#pragma once

#include "core/clocks.h"
#include "core/item.h"
#include "store/calendar.h"
#include "store/item_list.h"

#include <vector>

// A subscribed calendar's events in the item list, which the caller has locked.

namespace tavix::calendars {

/// The name under which the calendar's record keeps the alert state of one of its events: its UID, or
/// for an event that the feed gives none, its start, zone and title.
std::string alert_key(const core::Item& event);

/// Whether the list holds exactly these events for the calendar, whatever their alerts have done since.
bool holds_events(const store::ItemList& items, core::CalendarId id, const std::vector<core::Item>& events);

/// Replaces the calendar's events. One that was there before keeps its alert state, so a snoozed alert
/// still returns; a new one counts as alerted up to now. The record's alert maps are brought up to date,
/// and the caller saves it.
void apply_events(store::ItemList& items, store::Calendar& calendar, std::vector<core::Item> events,
                  const core::Now& now);

void remove_events(store::ItemList& items, core::CalendarId id);

/// The calendar's events whose alert is up.
std::vector<ItemNumber> alerting_events(const store::ItemList& items, core::CalendarId id);

} // namespace tavix::calendars
