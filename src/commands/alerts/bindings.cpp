/*
 * Calls the four parts' binders in turn, all on the one registry passed in.
 */
#include "commands/alerts/bindings.h"

namespace tavix::commands {

void bind_alerts_commands(Registry& registry)
{
    bind_alert_view(registry);
    bind_alert_window(registry);
    bind_custom_alerts(registry);
    bind_snoozing(registry);
}

} // namespace tavix::commands
