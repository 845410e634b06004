/*
 * Counts the items that belong on the badge, in one pass over the entries and against a single
 * moment.
 */
#include "commands/views/badge.h"

#include "core/badge.h"

#include <algorithm>

namespace tavix::commands {

std::size_t count_for_badge(std::span<const store::ItemEntry> entries, const store::Settings& settings,
                            const store::State& sync_state, const core::Now& now)
{
    // Settings that were never chosen fall back to the default-built ones.
    const auto reminders = settings.reminder_badge.value_or(core::ReminderBadge{});
    const auto events = settings.event_badge.value_or(core::EventBadge{});
    core::BadgeClock clock(now, reminders, events);
    return std::ranges::count_if(entries, [&](const store::ItemEntry& entry) {
        const auto& item = entry.item;
        // The label and calendar filter applies to events only; reminders go straight on to the
        // next test. An item whose share has its alerts off is left out whatever its time.
        if (item.is_event() && !core::passes_badge_filter(events, core::label_id(item), entry.calendar))
            return false;
        return !sync_state.share_alerts_off(item) && clock.counts(item);
    });
}

} // namespace tavix::commands
