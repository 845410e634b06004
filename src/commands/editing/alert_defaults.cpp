/*
 * Turns settings that may be unset into values ready for use. A list that is set but empty stays
 * empty, so a user can have no alerts; only an unset one gets the built-in value. Quiet hours go
 * through a strict parser, and a text that it refuses gives the built-in window.
 */
#include "commands/editing/alert_defaults.h"

#include "base/civil_text.h"
#include "base/text.h"

namespace tavix::commands {
namespace {

std::optional<TimeOfDay> parse_time(std::string_view text)
{
    // Each side is trimmed on its own, so "22:00 - 07:00" reads like "22:00-07:00".
    const auto parts = text::split_once(text::trim(text), ':');
    return parts ? parse_hour_minute(parts->first, parts->second) : std::nullopt;
}

} // namespace

std::vector<core::AlertOffset> reminder_alerts(const store::Settings& settings)
{
    return settings.reminder_alerts.value_or(core::AlertList{});
}

std::vector<core::AlertOffset> event_alerts(const store::Settings& settings)
{
    return settings.event_alerts.value_or(std::vector{core::AlertOffset::minutes_before(15)});
}

std::vector<std::int32_t> all_day_alerts(const store::Settings& settings)
{
    // With the default alert time this is 09:00 on the day before the event.
    return settings.all_day_alerts.value_or(std::vector{minutes_per_day});
}

bool is_minute_of_day(std::int32_t minute)
{
    return minute >= 0 && minute < minutes_per_day;
}

std::int32_t all_day_alert_at(const store::Settings& settings)
{
    // A file written by hand may hold any number: one that is no time of day would put the alerts on other days.
    const auto at = settings.all_day_alert_at.value_or(default_all_day_alert_at);
    return is_minute_of_day(at) ? at : default_all_day_alert_at;
}

std::optional<QuietHours> parse_quiet(std::string_view text)
{
    const auto sides = text::split_once(text, '-');
    if (!sides)
        return std::nullopt;
    const auto from = parse_time(sides->first);
    const auto to = parse_time(sides->second);
    // Equal times would make a window that contains no time at all, since no time is both at or
    // after `from` and before `to`.
    if (!from || !to || from == to)
        return std::nullopt;
    return QuietHours{*from, *to};
}

QuietHours quiet_hours(const store::Settings& settings)
{
    return parse_quiet(settings.quiet.value_or("")).value_or(QuietHours{});
}

} // namespace tavix::commands
