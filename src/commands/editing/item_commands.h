#pragma once

#include "core/clocks.h"
#include "core/item.h"

namespace tavix::commands {

/// Completes the item's current occurrence now, and logs it.
void mark_done(core::Item& item, const core::Now& now);

} // namespace tavix::commands
