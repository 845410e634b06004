#pragma once

#include <cstddef>

namespace tavix::commands {

struct Context;

/// The number on the program's icon: the items that the badge settings count now. Locks the item list.
std::size_t badge_count(Context& context);

} // namespace tavix::commands
