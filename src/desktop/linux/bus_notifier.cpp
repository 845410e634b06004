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
    // By the desktop entry the desktop knows whose notification it is, and lists the program among
    // those whose notifications a person may turn off or keep.
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(std::string(identifier).c_str()));
    GVariant* arguments =
        g_variant_new("(susssasa{sv}i)", std::string(product_name).c_str(), replaces_none,
                      std::string(identifier).c_str(), title.c_str(), body.c_str(), nullptr, &hints, default_timeout);
    g_dbus_connection_call(m_bus, service, "/org/freedesktop/Notifications", service, "Notify", arguments, nullptr,
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
}

} // namespace tavix::desktop
