/*
 * Hands the caller's one registry to each calendar part in turn, which adds its own tasks.
 */
#include "commands/calendars/bindings.h"

namespace tavix::commands {

void bind_calendars_commands(Registry& registry)
{
    bind_subscriptions(registry);
    bind_import_ics(registry);
    bind_sending(registry);
    bind_export_items(registry);
    bind_export_files(registry);
}

} // namespace tavix::commands
