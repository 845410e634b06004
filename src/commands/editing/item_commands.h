#pragma once

#include "core/item.h"

namespace tavix::commands {

/// Completes the item's current occurrence at `now`, on its own clock, and logs it.
void mark_done(core::Item& item, DateTime now);

} // namespace tavix::commands
