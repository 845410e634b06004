#pragma once

#include "base/result.h"
#include "core/clocks.h"
#include "store/store.h"

#include <string>

namespace tavix::lib {

/// The List of the items in reminders.json, as indented JSON. The store need not have loaded them, and nothing is
/// saved, so it works beside a running copy of the program.
Result<std::string> dump_list(store::Store& store, const core::Now& now);

} // namespace tavix::lib
