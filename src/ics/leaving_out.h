#pragma once

#include "core/item.h"
#include "ics/time_reader.h"

// Leaving single occurrences out of a series, as EXDATE and RECURRENCE-ID do.

namespace tavix::ics {

/// Whether the series has a start at that time on its own clock, its count and end aside.
bool has_start_at(const core::Item& series, DateTime time);

/// Whether `named` names the start `start` of the series, as `leave_out_occurrence` reads it.
bool names_start(const When& named, const core::Item& series, DateTime start);

/// Leaves out of the series the occurrence that `named` names. A date names a whole day, and so does
/// any value of an all-day series, its date as written; a time names the start at that time, and
/// leaves out nothing where the series has none. An item leaves out whole dates, so the occurrence
/// stays when it shares its day with others: then the answer is false.
bool leave_out_occurrence(core::Item& series, const When& named);

} // namespace tavix::ics
