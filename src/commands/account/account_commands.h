#pragma once

namespace tavix::commands {

class Registry;

/// The commands by which the pages hand over a sign-in, reach the sync server, steer sync and sign out.
void bind_account_commands(Registry& registry);

} // namespace tavix::commands
