#pragma once

namespace tavix::commands {

class Registry;

/// Binds every command that brings items in from elsewhere or hands them out.
void bind_calendars_commands(Registry& registry);

/// Its parts, each in the file of that name.
void bind_subscriptions(Registry& registry);
void bind_import_ics(Registry& registry);
void bind_sending(Registry& registry);
void bind_export_items(Registry& registry);
void bind_export_files(Registry& registry);

} // namespace tavix::commands
