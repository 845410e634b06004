/*
 * Binds all groups of settings commands by handing the one registry to each group's binder in
 * turn.
 */
#include "commands/settings/bindings.h"

namespace tavix::commands {

void bind_settings_commands(Registry& registry)
{
    bind_settings_view(registry);
    bind_appearance(registry);
    bind_behaviour(registry);
    bind_default_alerts(registry);
    bind_notifications(registry);
    bind_device(registry);
}

} // namespace tavix::commands
