/*
 * Decides whether the program looks dark and makes GTK's settings follow. The portal's value,
 * GTK's own settings and the theme's name together give the desktop's choice, which counts only
 * while the program's theme is System. Every change ends in `apply`, which takes the program's own
 * values away, reads the desktop's and sets its own again. Because that touches the very setting
 * it listens to, a flag and the last name shown tell its own changes from the desktop's.
 */
#include "desktop/linux/color_scheme.h"

#include "desktop/linux/toolkit_tuning.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace tavix::desktop {

namespace {

constexpr auto portal_name = "org.freedesktop.portal.Desktop";
constexpr auto portal_path = "/org/freedesktop/portal/desktop";
constexpr auto portal_interface = "org.freedesktop.portal.Settings";
constexpr auto appearance = "org.freedesktop.appearance";
constexpr auto scheme_key = "color-scheme";
constexpr guint32 prefers_dark = 1;
// The first read blocks the constructor, at most for this long.
constexpr int portal_timeout_ms = 300;

constexpr auto prefer_dark_property = "gtk-application-prefer-dark-theme";
constexpr auto theme_name_property = "gtk-theme-name";
constexpr std::string_view dark_suffix = "-dark";
constexpr std::string_view dark_variant = ":dark";

/// A dark theme and the light one of its family.
struct DarkTheme {
    std::string_view dark;
    std::string_view light;
};

/// Themes that are dark without saying so in their name.
constexpr std::array named_dark_themes{DarkTheme{"HighContrastInverse", "HighContrast"}};

bool has_dark_suffix(const std::string& theme_name)
{
    // Lower case lets "Adwaita-Dark" match too.
    return take_string(g_ascii_strdown(theme_name.c_str(), -1)).ends_with(dark_suffix);
}

const DarkTheme* named_dark_theme(const std::string& theme_name)
{
    const auto found = std::ranges::find(named_dark_themes, theme_name, &DarkTheme::dark);
    return found == named_dark_themes.end() ? nullptr : &*found;
}

bool is_dark_name(const std::string& theme_name)
{
    return has_dark_suffix(theme_name) || named_dark_theme(theme_name);
}

/// The light theme of a dark one's family; a light theme is its own.
std::string light_name(const std::string& theme_name)
{
    // The suffix is cut from the name as given: "Adwaita-dark" becomes "Adwaita".
    if (has_dark_suffix(theme_name))
        return theme_name.substr(0, theme_name.size() - dark_suffix.size());
    const auto* named = named_dark_theme(theme_name);
    return named ? std::string(named->light) : theme_name;
}

/// The desktop's theme: the one that GTK_THEME named, as GTK would take it, or else GTK's own.
struct DesktopTheme {
    std::string name;
    bool dark = false;
};

DesktopTheme desktop_theme(const std::string& gtk_name)
{
    const auto& named = environment_theme();
    if (!named)
        return {gtk_name, is_dark_name(gtk_name)};
    // "Adwaita:dark" splits into "Adwaita" and ":dark", so it is dark by its variant. Without a
    // colon `variant` is npos, which `substr` would throw on as a start; the minimum makes it the
    // end, and the variant empty.
    const auto variant = named->find(':');
    const auto name = named->substr(0, variant);
    return {name, is_dark_name(name) || named->substr(std::min(variant, named->size())) == dark_variant};
}

} // namespace

ColorScheme::ColorScheme(GDBusConnection* bus, std::function<void()> on_desktop_change)
    : m_bus(bus)
    , m_on_desktop_change(std::move(on_desktop_change))
{
    // Read before `apply`, which needs the portal's value, while the signal is connected after it.
    if (m_bus)
        read_portal();
    apply();
    connect<&ColorScheme::on_gtk_change>(gtk_settings_get_default(), "notify::gtk-theme-name", this);
}

ColorScheme::~ColorScheme()
{
    // Both registrations hold a bare pointer to this object, so they must end with it.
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
    // When the call fails or times out, the portal's last known value stays.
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
        // The subscription filters by the first argument, the namespace, alone, so the key is
        // checked here. The string is borrowed from `change`.
        g_variant_get_child(change, 1, "&s", &key);
        if (std::string_view(key) != scheme_key)
            return;
        auto& self = *static_cast<ColorScheme*>(data);
        self.take_portal_value(OwnedVariant(g_variant_get_child_value(change, 2)).get());
        self.on_desktop_change();
    };
    m_subscription =
        g_dbus_connection_signal_subscribe(m_bus, portal_name, portal_interface, "SettingChanged", portal_path,
                                           appearance, G_DBUS_SIGNAL_FLAGS_NONE, on_setting, this, nullptr);
}

// Unwraps one variant a call until it meets the number; a value of another type changes nothing.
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
    // GTK tells of the theme that `apply` set only once the change that called it has been told, when
    // the guard is down; taking that for the desktop's would set it again without end.
    char* owned_name = nullptr;
    g_object_get(gtk_settings_get_default(), theme_name_property, &owned_name, nullptr);
    if (m_applying || take_string(owned_name) == m_shown_name)
        return;
    on_desktop_change();
}

void ColorScheme::on_desktop_change()
{
    // Applied first, so that the callback finds `is_dark` up to date.
    apply();
    m_on_desktop_change();
}

void ColorScheme::apply()
{
    GtkSettings* settings = gtk_settings_get_default();
    // Covers what GTK tells while this runs; `m_shown_name` covers what it tells later.
    m_applying = true;

    // The desktop's own values show only once ours are taken away.
    gtk_settings_reset_property(settings, prefer_dark_property);
    if (m_name_is_ours)
        gtk_settings_reset_property(settings, theme_name_property);
    gboolean gtk_dark = FALSE;
    char* owned_name = nullptr;
    g_object_get(settings, prefer_dark_property, &gtk_dark, theme_name_property, &owned_name, nullptr);
    const auto gtk_name = take_string(owned_name);
    const auto desktop = desktop_theme(gtk_name);
    // One dark sign is enough: a portal that doesn't prefer dark can't overrule a dark GTK theme.
    m_desktop_dark = m_portal_dark || gtk_dark || desktop.dark;

    // `is_dark` reads `m_desktop_dark`, so this must follow the line that sets it.
    g_object_set(settings, prefer_dark_property, static_cast<gboolean>(is_dark()), nullptr);
    // With "Adwaita-dark" on the desktop and the light theme chosen, "Adwaita" is shown and the
    // name is ours. With the dark one chosen, the names agree and GTK's setting is left to the
    // desktop.
    m_shown_name = is_dark() ? desktop.name : light_name(desktop.name);
    m_name_is_ours = m_shown_name != gtk_name;
    if (m_name_is_ours)
        g_object_set(settings, theme_name_property, m_shown_name.c_str(), nullptr);
    m_applying = false;
}

} // namespace tavix::desktop
