#pragma once

#include "store/store.h"

namespace tavix::sync {

/// Moves this device's items with their labels where an answer renumbered the labels and the program ended before
/// the items were saved so, as noted in the sync state; then forgets the note.
void finish_relabelling(store::Store& store, store::ItemList& items);

/// Forgets the items to move with their labels, once they are saved where they belong.
Result<void> forget_relabels(store::Store& store);

} // namespace tavix::sync
