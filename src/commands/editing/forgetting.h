#pragma once

#include "base/result.h"
#include "commands/context.h"
#include "store/item_list.h"
#include "store/sync_state.h"

#include <vector>

namespace tavix::commands {

/// Takes these items out of Recently deleted for good, here and, through sync, on the account's other devices.
/// Each comes with the stamp of its deletion.
Result<void> forget_for_good(Context& context, const store::ItemList& items,
                             const std::vector<store::StampedId>& deletions);

} // namespace tavix::commands
