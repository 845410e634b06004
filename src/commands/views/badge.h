#pragma once

#include "core/clocks.h"
#include "store/item_entry.h"
#include "store/settings.h"
#include "store/sync_state.h"

#include <span>

namespace tavix::commands {

/// The number on the program's icon: how many of the items the badge settings count now.
std::size_t count_for_badge(std::span<const store::ItemEntry> entries, const store::Settings& settings,
                            const store::State& sync_state, const core::Now& now);

} // namespace tavix::commands
