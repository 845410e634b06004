#pragma once

namespace tavix::commands {

class Registry;

/// Binds the settings' view and every command that changes a setting.
void bind_settings_commands(Registry& registry);

/// Its parts, each in the file of that name.
void bind_settings_view(Registry& registry);
void bind_appearance(Registry& registry);
void bind_behaviour(Registry& registry);
void bind_default_alerts(Registry& registry);
void bind_notifications(Registry& registry);
void bind_device(Registry& registry);

} // namespace tavix::commands
