#pragma once

#include "base/result.h"

#include <string>

namespace tavix::commands {

class Registry;

/// Why this device's sign-in, still in its file, can't be opened, as the sync's status and a sign-in say it.
std::string unopened_sign_in_text(const Error& why);

/// The commands by which the pages hand over a sign-in, reach the sync server, steer sync and sign out.
void bind_account_commands(Registry& registry);

} // namespace tavix::commands
