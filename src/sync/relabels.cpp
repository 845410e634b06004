/*
 * Applies the label moves noted in the sync state to the items, and clears the note only once the
 * items are committed, so a failed commit leaves it for a later run.
 */
#include "sync/relabels.h"

#include "base/log.h"

namespace tavix::sync {

void finish_relabelling(store::Store& store, store::ItemList& items)
{
    const auto relabels = store.sync_state()->relabels;
    if (relabels.empty())
        return;
    // One whose label changed since, by the person or as it moved, is left as it is.
    for (auto& entry : items) {
        const auto found = entry.item.id ? relabels.find(*entry.item.id) : relabels.end();
        // With a note from 3 to 5, an item at 3 goes to 5; a repeated run finds it at 5 and passes
        // it over.
        if (entry.is_own() && found != relabels.end() && entry.item.label == found->second.from) {
            entry.item.label = found->second.to;
            items.mark_relabelled(entry);
        }
    }
    if (const auto committed = items.commit(); !committed) {
        log::sync.error("sync: the items of renumbered labels weren't moved: {}", committed.error().text);
        return;
    }
    if (const auto forgotten = forget_relabels(store); !forgotten)
        log::sync.error("sync: {}", forgotten.error().text);
}

Result<void> forget_relabels(store::Store& store)
{
    // With nothing noted, the sync state isn't changed at all.
    if (store.sync_state()->relabels.empty())
        return {};
    return store.change_sync_state([](store::State& state) { state.relabels.clear(); });
}

} // namespace tavix::sync
