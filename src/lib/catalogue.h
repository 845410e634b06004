#pragma once

#include "commands/registry.h"

namespace tavix::lib {

/// Every command that the pages may call.
const commands::Registry& catalogue();

} // namespace tavix::lib
