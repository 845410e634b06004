#pragma once

#include "base/civil_time.h"
#include "store/settings.h"

#include <optional>
#include <string_view>
#include <vector>

/// The alert settings, with their built-in values where the user has set none.
namespace tavix::commands {

/// The alerts of a new reminder.
std::vector<core::AlertOffset> reminder_alerts(const store::Settings& settings);

/// The alerts of a new timed event.
std::vector<core::AlertOffset> event_alerts(const store::Settings& settings);

/// The alerts of a new all-day event, in minutes before `all_day_alert_at` on its day.
std::vector<std::int32_t> all_day_alerts(const store::Settings& settings);

inline constexpr std::int32_t default_all_day_alert_at = 9 * minutes_per_hour;

/// Whether the number is a minute of a day, 0 to 1439.
bool is_minute_of_day(std::int32_t minute);

/// The minute of the day at which all-day events alert.
std::int32_t all_day_alert_at(const store::Settings& settings);

/// The part of the day in which only loud items alert. It may run past midnight.
struct QuietHours {
    TimeOfDay from{22, 0};
    TimeOfDay to{7, 0};

    bool contains(TimeOfDay time) const { return from <= to ? time >= from && time < to : time >= from || time < to; }

    bool operator==(const QuietHours&) const = default;
};

/// Reads "22:00-07:00"; the two times must differ.
std::optional<QuietHours> parse_quiet(std::string_view text);

/// The quiet hours, whether or not they are switched on.
QuietHours quiet_hours(const store::Settings& settings);

} // namespace tavix::commands
