#pragma once

#include "desktop/linux/gobject.h"
#include "desktop/window_system.h"

#include <gtk/gtk.h>

#include <functional>
#include <string>

namespace tavix::desktop {

/// Makes GTK, and through it the pages, light or dark: as told, or as the desktop is.
class ColorScheme {
public:
    /// `on_desktop_change` is called when the desktop changed its own look.
    ColorScheme(GDBusConnection* bus, std::function<void()> on_desktop_change);
    ColorScheme(const ColorScheme&) = delete;
    ColorScheme& operator=(const ColorScheme&) = delete;
    ~ColorScheme();

    void set_theme(Theme theme);
    bool is_dark() const;
    bool is_desktop_dark() const { return m_desktop_dark; }

private:
    void read_portal();
    void take_portal_value(GVariant* value);
    void on_gtk_change();
    void on_desktop_change();
    void apply();

    GDBusConnection* m_bus;
    std::function<void()> m_on_desktop_change;
    guint m_subscription = 0;
    Theme m_theme = Theme::System;
    bool m_portal_dark = false;
    bool m_desktop_dark = false;
    bool m_applying = false;
    /// The theme's name as `apply` left it, and whether it is one of ours rather than the desktop's.
    std::string m_shown_name;
    bool m_name_is_ours = false;
};

} // namespace tavix::desktop
