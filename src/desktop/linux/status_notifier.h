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
    bool has_place() const override { return m_hosted; }

private:
    void export_item();
    GVariant* property(std::string_view name) const;
    void signal(const char* name) const;
    void on_watcher(bool present);
    /// Asks the watcher whether a tray draws the items that it holds.
    void ask_for_host();

    GDBusConnection* m_bus;
    guint m_registration = 0;
    guint m_watch = 0;
    guint m_host_signals = 0;
    Ref<GCancellable> m_asking;
    /// A tray's watcher is on the bus, and it has told of a host that shows the icon.
    bool m_hosted = false;
    Ref<DbusmenuServer> m_menu;
    std::function<void()> m_on_click;
    Image m_icon;
    std::string m_tooltip;
};

} // namespace tavix::desktop
