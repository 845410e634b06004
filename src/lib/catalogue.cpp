/*
 * Gathers the commands of every area into one registry, so an area's commands can be called only
 * once its bind function is listed here.
 */
#include "lib/catalogue.h"

#include "commands/account/account_commands.h"
#include "commands/account/passkeys.h"
#include "commands/alerts/bindings.h"
#include "commands/calendars/bindings.h"
#include "commands/editing/bindings.h"
#include "commands/settings/bindings.h"
#include "commands/shell/bind.h"
#include "commands/views/bindings.h"

namespace tavix::lib {

const commands::Registry& catalogue()
{
    // Initialized on the first call, once even if several threads arrive together; later calls
    // return a reference to the same registry.
    static const auto all = [] {
        commands::Registry registry;
        commands::bind_window_commands(registry);
        commands::bind_page_operations(registry);
        commands::bind_views_commands(registry);
        commands::bind_account_commands(registry);
        commands::bind_passkey_commands(registry);
        commands::bind_editing_commands(registry);
        commands::bind_alerts_commands(registry);
        commands::bind_calendars_commands(registry);
        commands::bind_settings_commands(registry);
        return registry;
    }();
    return all;
}

} // namespace tavix::lib
