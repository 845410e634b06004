/*
 * Counts the badge number from the stored items, the settings and the sync state as of now.
 */
#include "commands/shell/badge_count.h"

#include "commands/context.h"
#include "commands/views/badge.h"
#include "store/store.h"

namespace tavix::commands {

std::size_t badge_count(Context& context)
{
    // Kept in a variable so that the items stay locked until the count has read them.
    const auto items = context.store.share_items();
    return count_for_badge(items.entries(), context.store.settings(), *context.store.sync_state(), context.now());
}

} // namespace tavix::commands
