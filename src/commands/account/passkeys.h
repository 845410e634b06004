#pragma once

namespace tavix::commands {

class Registry;

/// passkey_supported, passkey_create, passkey_get and passkey_forget.
void bind_passkey_commands(Registry& registry);

} // namespace tavix::commands
