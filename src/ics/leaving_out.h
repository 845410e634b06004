#pragma once

#include "core/item.h"
#include "ics/time_reader.h"

// Leaving single occurrences out of a series, as EXDATE and RECURRENCE-ID do.

namespace tavix::ics {

/// Whether the series has a start at that time on its own clock, its count and end aside.
bool has_start_at(const core::Item& series, DateTime time);

/// The start of the series that a time on its clock names, its count and end aside: that time, or a
/// start that the clocks skip and that falls at the same instant (02:30 on the night that Berlin's
/// clocks go from 02:00 to 03:00 is named as 03:30, or in UTC as 01:30). A series without a zone of
/// its own is on the clock of the PC, `pc_zone`, whose skipped times are named so too.
std::optional<DateTime> start_named_by(const core::Item& series, DateTime time, zones::Zone pc_zone);

/// Whether `named` names the start `start` of the series, as `leave_out_occurrence` reads it.
bool names_start(const When& named, const core::Item& series, DateTime start, zones::Zone pc_zone);

/// Leaves out of the series the occurrence that `named` names. A date names a whole day, and so does
/// any value of an all-day series, its date as written; a time names the start at that time, and
/// leaves out nothing where the series has none. An item leaves out whole dates, so the occurrence
/// stays when it shares its day with others: then the answer is false.
bool leave_out_occurrence(core::Item& series, const When& named, zones::Zone pc_zone);

/// Ends the series before its start `start`.
void cut_before(core::Item& series, DateTime start);

/// The series as an occurrence changed it from its start `start` on, this and every later occurrence
/// alike: at the changed time of day and as many days later, with the changed texts, length and
/// alerts. None where the series' days cannot move with it.
std::optional<core::Item> changed_from(const core::Item& series, const core::Item& changed, DateTime start);

} // namespace tavix::ics
