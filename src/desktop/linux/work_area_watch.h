#pragma once

#include <gdk/gdk.h>

#include <functional>

namespace tavix::desktop {

/// Tells when the window manager changes the monitors' work areas. It says so on the root window,
/// often a moment after GDK tells that the monitors changed, and also when a panel comes or goes.
class WorkAreaWatch {
public:
    /// Watches nothing where the display isn't X's.
    explicit WorkAreaWatch(std::function<void()> on_changed);
    WorkAreaWatch(const WorkAreaWatch&) = delete;
    WorkAreaWatch& operator=(const WorkAreaWatch&) = delete;
    ~WorkAreaWatch();

private:
    static GdkFilterReturn on_event(GdkXEvent* event, GdkEvent* translated, gpointer self);

    std::function<void()> m_on_changed;
    GdkWindow* m_root = nullptr;
};

} // namespace tavix::desktop
