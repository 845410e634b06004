#pragma once

#include "commands/views/view_prefs.h"
#include "core/item.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the List, the calendar and the detail all say about an item. Times are on the item's own clock.
namespace tavix::commands {

/// The next start of a repeating reminder whose current occurrence has come up and is not done yet.
std::optional<DateTime> upcoming_occurrence(const core::Item& item, DateTime now);

/// When the item's start `start` comes: a reminder's time that the clock skips as late as the clock went on, as its
/// alert rings then.
DateTime comes_at(const core::Item& item, DateTime start, zones::Zone pc_zone);

/// The whole seconds from now until `start`, a reading of the item's clock, as real time passes, also across a change
/// of clocks: a reading that the clock skips is as late as it went on, one that it shows twice its first pass.
std::int64_t seconds_until(const core::Item& item, DateTime start, const core::Now& now);

/// The minutes until `start`, rounded up (`seconds_until`); none unless it lies ahead.
std::optional<std::int64_t> minutes_ahead(const core::Item& item, std::optional<DateTime> start, const core::Now& now);

/// More of a description than a row, a chip or its tip shows: a page that lays out all of a long one
/// stalls.
inline constexpr std::size_t most_note_characters = 1000;

/// The start of the description, on one line.
std::string note_text(const core::Item& item);

/// For an item in another zone than the PC's: "Bangkok · 04:00 here".
std::string zone_text(const ViewPrefs& prefs, const core::Item& item, DateTime start);

/// "Every 2 weeks on Monday, until 5 Mar 2027".
std::string row_repeat_sentence(const core::Item& item);

/// "until 09:30"; empty for an item that is not snoozed.
std::string snooze_text(const core::Item& item, DateTime now);

/// The item's alerts in words, the earliest first.
std::vector<std::string> alert_texts(const core::Item& item);

} // namespace tavix::commands
