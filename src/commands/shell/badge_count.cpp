#include "commands/shell/badge_count.h"

#include "commands/context.h"
#include "core/badge.h"
#include "store/store.h"

#include <algorithm>

namespace tavix::commands {

std::size_t badge_count(Context& context)
{
    const auto settings = context.store.settings();
    const auto reminders = settings.reminder_badge.value_or(core::ReminderBadge{});
    const auto events = settings.event_badge.value_or(core::EventBadge{});
    const auto now = context.now();
    const auto items = context.store.lock_items();
    const auto state = context.store.sync_state();

    return static_cast<std::size_t>(std::ranges::count_if(items.entries(), [&](const store::ItemEntry& entry) {
        const auto& item = entry.item;
        if (item.is_event() && !core::passes_badge_filter(events, core::label_id(item), entry.calendar))
            return false;
        return !state->share_alerts_off(item) && core::is_due_for_badge(item, now, reminders, events);
    }));
}

} // namespace tavix::commands
