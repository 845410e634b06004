#include "desktop/linux/login_session.h"

namespace tavix::desktop {

namespace {

/// A service that hangs must not hold the alerts back for long.
constexpr int answer_timeout_ms = 500;

OwnedVariant ask(GDBusConnection* bus, const char* service, const char* path, const char* interface, const char* method,
                 GVariant* arguments)
{
    return OwnedVariant(g_dbus_connection_call_sync(bus, service, path, interface, method, arguments, nullptr,
                                                    G_DBUS_CALL_FLAGS_NO_AUTO_START, answer_timeout_ms, nullptr,
                                                    nullptr));
}

bool is_answer(const OwnedVariant& answer, const char* expected)
{
    return answer && take_string(g_variant_print(answer.get(), FALSE)) == expected;
}

bool has_locked_hint(GDBusConnection* system_bus)
{
    return is_answer(ask(system_bus, "org.freedesktop.login1", "/org/freedesktop/login1/session/auto",
                         "org.freedesktop.DBus.Properties", "Get",
                         g_variant_new("(ss)", "org.freedesktop.login1.Session", "LockedHint")),
                     "(<true>,)");
}

bool is_screen_saver_active(GDBusConnection* session_bus)
{
    constexpr auto service = "org.freedesktop.ScreenSaver";
    return is_answer(ask(session_bus, service, "/org/freedesktop/ScreenSaver", service, "GetActive", nullptr),
                     "(true,)");
}

} // namespace

LoginSession::LoginSession(GDBusConnection* session_bus)
    : m_session_bus(session_bus)
    , m_system_bus(g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr))
{
    if (m_system_bus)
        g_dbus_connection_set_exit_on_close(m_system_bus.get(), FALSE);
}

bool LoginSession::is_locked()
{
    // A screen blanked by a screen saver on the X server is out of the person's sight as a locked one is,
    // and counts the same as one blanked by the screen saver service.
    return m_screen_savers.is_on() || (m_system_bus && has_locked_hint(m_system_bus.get())) ||
           (m_session_bus && is_screen_saver_active(m_session_bus));
}

} // namespace tavix::desktop
