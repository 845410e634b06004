#include "desktop/linux/color_scheme.h"

#include <string_view>

namespace tavix::desktop {

namespace {

constexpr auto portal_name = "org.freedesktop.portal.Desktop";
constexpr auto portal_path = "/org/freedesktop/portal/desktop";
constexpr auto portal_interface = "org.freedesktop.portal.Settings";
constexpr auto appearance = "org.freedesktop.appearance";
constexpr auto scheme_key = "color-scheme";
constexpr guint32 prefers_dark = 1;
constexpr int portal_timeout_ms = 300;

constexpr auto prefer_dark_property = "gtk-application-prefer-dark-theme";
constexpr auto theme_name_property = "gtk-theme-name";
constexpr std::string_view dark_suffix = "-dark";

bool is_dark_name(const std::string& theme_name)
{
    return take_string(g_ascii_strdown(theme_name.c_str(), -1)).ends_with(dark_suffix);
}

} // namespace

ColorScheme::ColorScheme(GDBusConnection* bus, std::function<void()> on_desktop_change)
    : m_bus(bus)
    , m_on_desktop_change(std::move(on_desktop_change))
{
    if (m_bus)
        read_portal();
    apply();
    connect<&ColorScheme::on_gtk_change>(gtk_settings_get_default(), "notify::gtk-theme-name", this);
}

ColorScheme::~ColorScheme()
{
    disconnect(gtk_settings_get_default(), this);
    if (m_subscription)
        g_dbus_connection_signal_unsubscribe(m_bus, m_subscription);
}

void ColorScheme::set_theme(Theme theme)
{
    if (std::exchange(m_theme, theme) != theme)
        apply();
}

bool ColorScheme::is_dark() const
{
    return m_theme == Theme::System ? m_desktop_dark : m_theme == Theme::Dark;
}

void ColorScheme::read_portal()
{
    const OwnedVariant answer(g_dbus_connection_call_sync(
        m_bus, portal_name, portal_path, portal_interface, "Read", g_variant_new("(ss)", appearance, scheme_key),
        G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, portal_timeout_ms, nullptr, nullptr));
    if (answer)
        take_portal_value(OwnedVariant(g_variant_get_child_value(answer.get(), 0)).get());

    const auto on_setting = [](GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* change,
                               gpointer data) {
        const char* key = nullptr;
        if (!g_variant_is_of_type(change, G_VARIANT_TYPE("(ssv)")))
            return;
        g_variant_get_child(change, 1, "&s", &key);
        if (std::string_view(key) != scheme_key)
            return;
        auto& self = *static_cast<ColorScheme*>(data);
        self.take_portal_value(OwnedVariant(g_variant_get_child_value(change, 2)).get());
        self.on_gtk_change();
    };
    m_subscription =
        g_dbus_connection_signal_subscribe(m_bus, portal_name, portal_interface, "SettingChanged", portal_path,
                                           appearance, G_DBUS_SIGNAL_FLAGS_NONE, on_setting, this, nullptr);
}

void ColorScheme::take_portal_value(GVariant* value)
{
    // Portals differ in how many variants they wrap the number in.
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT))
        take_portal_value(OwnedVariant(g_variant_get_variant(value)).get());
    else if (g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32))
        m_portal_dark = g_variant_get_uint32(value) == prefers_dark;
}

void ColorScheme::on_gtk_change()
{
    if (m_applying)
        return;
    apply();
    m_on_desktop_change();
}

void ColorScheme::apply()
{
    GtkSettings* settings = gtk_settings_get_default();
    m_applying = true;

    // The desktop's own values show only once ours are taken away.
    gtk_settings_reset_property(settings, prefer_dark_property);
    gtk_settings_reset_property(settings, theme_name_property);
    gboolean gtk_dark = FALSE;
    char* owned_name = nullptr;
    g_object_get(settings, prefer_dark_property, &gtk_dark, theme_name_property, &owned_name, nullptr);
    const auto name = take_string(owned_name);
    m_desktop_dark = m_portal_dark || gtk_dark || is_dark_name(name);

    g_object_set(settings, prefer_dark_property, static_cast<gboolean>(is_dark()), nullptr);
    if (!is_dark() && is_dark_name(name)) {
        const auto light_name = name.substr(0, name.size() - dark_suffix.size());
        g_object_set(settings, theme_name_property, light_name.c_str(), nullptr);
    }
    m_applying = false;
}

} // namespace tavix::desktop
