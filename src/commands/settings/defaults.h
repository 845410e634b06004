#pragma once

#include "store/settings.h"

#include <string>
#include <vector>

// The values of unset settings, where they are not simply those of a default-made record.

namespace tavix::commands {

inline constexpr std::uint32_t default_button_snooze = 10;
inline constexpr store::Buttons default_reminder_buttons{store::ButtonAction::Done, store::ButtonAction::Dismiss,
                                                         default_button_snooze};
inline constexpr store::Buttons default_event_buttons{store::ButtonAction::Dismiss, store::ButtonAction::Snooze,
                                                      default_button_snooze};
inline constexpr store::Summary default_summary{.on = true, .at = 5 * minutes_per_hour};

/// As minutes of the day.
std::vector<std::int32_t> default_quick_times();

/// A minute of the day as the pages get it: "09:30".
std::string minute_of_day_text(std::int32_t minute);

/// The stored quick times, or else the default ones, as such texts.
std::vector<std::string> quick_time_texts(const std::optional<std::vector<std::int32_t>>& stored);

} // namespace tavix::commands
