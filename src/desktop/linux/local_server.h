#pragma once

#include <filesystem>

namespace tavix::desktop {

/// Starts the tavix-server that lies beside `program`, when the sync server in effect is the build's own
/// and on this machine, with its data in "server" of the program's data folder. It ends with this process; when
/// one is running already, it ends at once.
///
/// So the server is there however the program was started: by hand, from the menu or at sign-in.
void start_local_server(const std::filesystem::path& program, const std::filesystem::path& data_folder);

} // namespace tavix::desktop
