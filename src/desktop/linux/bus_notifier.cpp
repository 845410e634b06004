#include "desktop/linux/bus_notifier.h"

#include "desktop/product.h"

namespace tavix::desktop {

void BusNotifier::notify(const std::string& title, const std::string& body)
{
    if (!m_bus)
        return;
    constexpr auto service = "org.freedesktop.Notifications";
    constexpr guint32 replaces_none = 0;
    constexpr gint32 default_timeout = -1;
    GVariant* arguments =
        g_variant_new("(susssasa{sv}i)", std::string(product_name).c_str(), replaces_none,
                      std::string(identifier).c_str(), title.c_str(), body.c_str(), nullptr, nullptr, default_timeout);
    g_dbus_connection_call(m_bus, service, "/org/freedesktop/Notifications", service, "Notify", arguments, nullptr,
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
}

} // namespace tavix::desktop
