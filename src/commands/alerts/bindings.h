#pragma once

namespace tavix::commands {

class Registry;

/// Binds the commands of the alert window, of snoozing and of the form's custom alerts.
void bind_alerts_commands(Registry& registry);

/// Its parts, each in the file of that name.
void bind_alert_view(Registry& registry);
void bind_alert_window(Registry& registry);
void bind_custom_alerts(Registry& registry);
void bind_snoozing(Registry& registry);

} // namespace tavix::commands
