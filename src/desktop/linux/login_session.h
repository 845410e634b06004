#pragma once

#include "desktop/linux/gobject.h"
#include "desktop/linux/x_screen_savers.h"
#include "desktop/system_session.h"

#include <gio/gio.h>

namespace tavix::desktop {

/// The session as logind, the screen saver service and the screen savers on the X server know it.
class LoginSession final : public SystemSession {
public:
    /// The bus may be null.
    explicit LoginSession(GDBusConnection* session_bus);

    bool is_locked() override;

private:
    GDBusConnection* m_session_bus;
    Ref<GDBusConnection> m_system_bus;
    XScreenSavers m_screen_savers;
};

} // namespace tavix::desktop
