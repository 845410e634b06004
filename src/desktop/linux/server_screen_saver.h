#pragma once

#include <gdk/gdk.h>

#include <atomic>

namespace tavix::desktop {

/// Whether the X server's own screen saver is on: blanked by its timeout, `xset s activate` or a program
/// that runs a locker with it, none of which the session's services tell of. It is watched on the UI
/// thread and read on any.
class ServerScreenSaver {
public:
    /// Watches nothing where the display isn't X's or the server has no screen saver extension.
    ServerScreenSaver();
    ServerScreenSaver(const ServerScreenSaver&) = delete;
    ServerScreenSaver& operator=(const ServerScreenSaver&) = delete;
    ~ServerScreenSaver();

    bool is_on() const { return m_on.load(std::memory_order_relaxed); }

private:
    static GdkFilterReturn on_event(GdkXEvent* event, GdkEvent* translated, gpointer self);

    std::atomic<bool> m_on = false;
    /// The number of the extension's first event; negative while nothing is watched.
    int m_event_base = -1;
};

} // namespace tavix::desktop
