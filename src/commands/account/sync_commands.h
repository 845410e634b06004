#pragma once

#include "sync/controls.h"

namespace tavix::commands {

class Registry;
struct Context;

/// Asks the sync thread for a sync, and says so in the log and to the windows.
void ask_and_announce(Context& context, sync::How how);

/// The commands that steer the sync thread. None of them talks to the server.
void bind_sync_commands(Registry& registry);

} // namespace tavix::commands
