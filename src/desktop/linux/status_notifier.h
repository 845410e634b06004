#pragma once

#include "desktop/linux/gobject.h"
#include "desktop/tray.h"

#include <gio/gio.h>
#include <libdbusmenu-glib/server.h>

namespace tavix::desktop {

/// The tray icon as a StatusNotifierItem on the session bus.
class StatusNotifier final : public Tray {
public:
    /// Without a bus, it does nothing.
    explicit StatusNotifier(GDBusConnection* bus);
    StatusNotifier(const StatusNotifier&) = delete;
    StatusNotifier& operator=(const StatusNotifier&) = delete;
    ~StatusNotifier() override;

    void show(std::function<void()> on_click) override;
    int icon_size() const override;
    void set_icon(const Image& icon) override;
    void set_tooltip(const std::string& text) override;
    void set_menu(std::vector<MenuItem> items) override;
    bool has_place() const override { return m_watched; }

private:
    void export_item();
    GVariant* property(std::string_view name) const;
    void signal(const char* name) const;

    GDBusConnection* m_bus;
    guint m_registration = 0;
    guint m_watch = 0;
    /// A tray's watcher is on the bus.
    bool m_watched = false;
    Ref<DbusmenuServer> m_menu;
    std::function<void()> m_on_click;
    Image m_icon;
    std::string m_tooltip;
};

} // namespace tavix::desktop
