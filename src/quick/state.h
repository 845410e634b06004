#pragma once

#include "base/civil_time.h"
#include "core/repeat.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tavix::quick {

/// What the rules have read from one sentence so far.
struct QuickState {
    std::optional<Date> date;
    std::optional<TimeOfDay> time;
    /// From words such as "tonight" or "morning"; counts only while no time is written out.
    std::optional<TimeOfDay> part_of_day;
    std::optional<TimeOfDay> end;
    /// "Tonight", "evening" or "night" was said: a time of it is in the evening or the small hours after.
    bool night = false;
    /// The time is an hour of a twelve-hour clock that says neither morning nor evening: "at 7", "9:30".
    bool plain_hour = false;
    std::optional<std::int64_t> minutes;
    bool all_day = false;
    std::optional<core::Repeat> repeat;
    std::optional<std::uint32_t> interval;
    std::optional<std::vector<Weekday>> days;

    /// The day of each month of a monthly repeat: "on the first Monday".
    std::optional<core::NthDay> nth;

    /// A part of the day that was named, replacing one before; from 18:00 on it is of the night.
    void set_part_of_day(TimeOfDay time)
    {
        part_of_day = time;
        night = time >= TimeOfDay(18, 0);
    }
};

/// Puts a value into a slot that is still empty. False when there is no value or the slot is taken:
/// the first mention in a sentence wins.
template <typename T>
bool fill(std::optional<T>& slot, const std::type_identity_t<std::optional<T>>& value)
{
    if (slot || !value)
        return false;
    slot = value;
    return true;
}

} // namespace tavix::quick
