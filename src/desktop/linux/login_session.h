#pragma once

#include "desktop/linux/gobject.h"
#include "desktop/linux/server_screen_saver.h"
#include "desktop/system_session.h"

#include <gio/gio.h>

namespace tavix::desktop {

/// The session as logind, the screen saver service and the X server's own screen saver know it.
class LoginSession final : public SystemSession {
public:
    /// The bus may be null.
    explicit LoginSession(GDBusConnection* session_bus);

    bool is_locked() override;

private:
    GDBusConnection* m_session_bus;
    Ref<GDBusConnection> m_system_bus;
    ServerScreenSaver m_server_saver;
};

} // namespace tavix::desktop
