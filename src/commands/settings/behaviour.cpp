// The settings of what the program starts with: its first view, a new item, a snooze.

#include "base/text.h"
#include "commands/registry.h"
#include "commands/settings/bindings.h"
#include "commands/settings/defaults.h"
#include "commands/settings/setter.h"
#include "store/store.h"

namespace tavix::commands {
namespace {

Result<void> set_start(Context& context, const std::string& view)
{
    // A view that isn't listed is stored as unset, and the settings view then answers "List".
    return save(context, &Settings::start, if_among(view, {"Day", "Week", "Month", "Last"}));
}

Result<void> set_add(Context& context, const std::string& kind)
{
    // Only "Event" is ever stored; the settings view gives an unset value as "Reminder".
    return redraw_after(context, save(context, &Settings::add, if_among(kind, {"Event"})));
}

Result<void> set_offline_place(Context& context, const std::string& place)
{
    return save(context, &Settings::offline, if_among(place, {"Picked"}));
}

Result<void> set_next_only(Context& context, bool events, bool next)
{
    // Both members have the same type, so one pointer to member can choose between them and a
    // single save serves both.
    const auto setting = events ? &Settings::events_next_only : &Settings::reminders_next_only;
    return redraw_after(context, save(context, setting, next));
}

Result<void> set_next_from(Context& context, core::NextFrom from)
{
    return save(context, &Settings::next_from, from);
}

Result<void> set_keep_missed(Context& context, bool keep)
{
    return save(context, &Settings::keep_missed, keep);
}

Result<void> set_snooze_from(Context& context, const std::string& from)
{
    return save(context, &Settings::snooze_from, if_among(from, {"Minute"}));
}

// Reading and writing both choose their member here, so the two commands can't come to disagree on
// which list belongs to events.
auto quick_times_setting(bool events)
{
    return events ? &Settings::event_times : &Settings::reminder_times;
}

std::vector<std::string> quick_times(Context& context, bool event)
{
    return quick_time_texts(context.store.settings().*quick_times_setting(event));
}

Result<std::vector<std::string>> set_quick_times(Context& context, bool events, const std::vector<std::string>& times)
{
    std::vector<std::int32_t> minutes;
    // The view is a copy, so cutting it leaves the given texts alone. From "09:30" the hour "09"
    // is taken off and "30" remains as the minute, which makes 570.
    for (std::string_view rest : times) {
        const auto hour = text::take_until(rest, ':');
        // One time that can't be read ends the command before the save, so the stored list is
        // replaced as a whole or not at all.
        minutes.push_back(TRY(typed_minute_of_day(hour, rest)));
    }
    // Sorting comes before the comparison, so the default times count as the default in whatever
    // order or number they were typed: 22:00, 09:30, 12:00, 18:30 and 09:30 again become 570, 720,
    // 1110, 1320 and are stored as unset. An empty list differs from the default and is stored as
    // empty, which offers no times.
    const auto stored = unless_default(sorted_set(minutes), default_quick_times());
    // An alert window that is up offers them at once.
    TRY(redraw_after(context, save(context, quick_times_setting(events), stored)));
    // The answer is made from what was stored, so the caller gets the list sorted and without
    // repeats.
    return quick_time_texts(stored);
}

} // namespace

void bind_behaviour(Registry& registry)
{
    registry.task("set_start", set_start, {"view"});
    registry.task("set_add", set_add, {"kind"});
    registry.task("set_offline_place", set_offline_place, {"place"});
    registry.task("set_next_only", set_next_only, {"events", "next"});
    registry.task("set_next_from", set_next_from, {"from"});
    registry.task("set_keep_missed", set_keep_missed, {"keep"});
    registry.task("set_snooze_from", set_snooze_from, {"from"});
    registry.task("quick_times", quick_times, {"event"});
    registry.task("set_quick_times", set_quick_times, {"events", "times"});
}

} // namespace tavix::commands
