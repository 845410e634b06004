#pragma once

#include "desktop/notifier.h"

#include <gio/gio.h>

namespace tavix::desktop {

/// Notifications through org.freedesktop.Notifications.
class BusNotifier final : public Notifier {
public:
    /// Without a bus, it does nothing.
    explicit BusNotifier(GDBusConnection* bus)
        : m_bus(bus)
    {}

    void notify(const std::string& title, const std::string& body) override;

private:
    GDBusConnection* m_bus;
};

} // namespace tavix::desktop
