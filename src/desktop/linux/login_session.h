#pragma once

#include "desktop/linux/gobject.h"
#include "desktop/system_session.h"

#include <gio/gio.h>

namespace tavix::desktop {

/// The session as logind and the screen saver know it.
class LoginSession final : public SystemSession {
public:
    /// The bus may be null.
    explicit LoginSession(GDBusConnection* session_bus);

    bool is_locked() override;

private:
    GDBusConnection* m_session_bus;
    Ref<GDBusConnection> m_system_bus;
};

} // namespace tavix::desktop
