#pragma once

#include "base/result.h"
#include "core/clocks.h"
#include "core/item.h"

#include <optional>
#include <string>

/// What the alert window, the snooze choices and the custom alerts all say and read about times.
namespace tavix::commands {

/// The moment at which an occurrence of the item starts at `start` on its clock. A start that the clock skips is read
/// on, as its alerts are; none where no moment can be had.
std::optional<Instant> start_moment(const core::Item& item, DateTime start, const core::Now& now);

/// The start of the occurrence that a timed event alerts for, while it is still ahead.
std::optional<DateTime> upcoming_start(const core::Item& item, const core::Now& now);

/// "Tomorrow at 09:00", or another wording of the day {0} and the time {1}.
std::string day_and_time_text(DateTime time, Date today, std::string_view wording = "{0} at {1}");

/// The number of minutes, hours or days typed for a snooze or a custom alert: 1 to 999.
Result<std::int32_t> parse_span_amount(std::string_view typed);

} // namespace tavix::commands
