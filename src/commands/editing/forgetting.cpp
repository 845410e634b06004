#include "commands/editing/forgetting.h"

#include "store/store.h"

#include <unordered_set>

namespace tavix::commands {
namespace {

/// Each purge comes just after the item's deletion, whichever clock stamped that, and before a restore of it: a
/// restore made anywhere holds, and so does a change that another device made to the item after the deletion.
void record_purged(store::State& state, const std::vector<store::StampedId>& deletions)
{
    if (!state.notes_changes())
        return;
    std::unordered_set<std::string_view> forgotten;
    for (const auto& [id, deleted_at] : deletions)
        forgotten.insert(id);
    std::erase_if(state.purged, [&](const store::StampedId& purged) { return forgotten.contains(purged.first); });
    for (const auto& [id, deleted_at] : deletions)
        state.purged.emplace_back(id, deleted_at + 1);
}

} // namespace

Result<void> forget_for_good(Context& context, const store::ItemList& items,
                             const std::vector<store::StampedId>& deletions)
{
    if (deletions.empty())
        return {};
    std::vector<std::string> ids;
    ids.reserve(deletions.size());
    for (const auto& [id, deleted_at] : deletions)
        ids.push_back(id);
    TRY(items.deleted().forget(ids));
    // The store logs a failed save, and keeps the record in memory.
    std::ignore = context.store.change_sync_state([&](store::State& state) { record_purged(state, deletions); });
    context.store.local_changes().raise();
    return {};
}

} // namespace tavix::commands
