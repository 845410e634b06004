/*
 * Supplies the default quick times and turns minutes of the day into the texts that commands
 * answer with.
 */
#include "commands/settings/defaults.h"

#include "base/civil_text.h"
#include "commands/editing/alert_defaults.h"

namespace tavix::commands {

std::vector<std::int32_t> default_quick_times()
{
    return {TimeOfDay(9, 30).minute_of_day(), TimeOfDay(12, 0).minute_of_day(), TimeOfDay(18, 30).minute_of_day(),
            TimeOfDay(22, 0).minute_of_day()};
}

std::string minute_of_day_text(std::int32_t minute)
{
    return hour_minute_text(TimeOfDay::from_minutes(minute));
}

std::vector<std::string> quick_time_texts(const std::optional<std::vector<std::int32_t>>& stored)
{
    std::vector<std::string> texts;
    for (const auto minute : stored.value_or(default_quick_times())) {
        // A stored minute outside the day is skipped. Only an unset list takes the defaults; an
        // empty one gives no texts.
        if (is_minute_of_day(minute))
            texts.push_back(minute_of_day_text(minute));
    }
    return texts;
}

} // namespace tavix::commands
