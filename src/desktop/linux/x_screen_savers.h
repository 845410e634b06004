#pragma once

#include <gdk/gdk.h>

#include <atomic>

namespace tavix::desktop {

/// Whether a screen saver on the X server blanks or locks the screen without telling the session's
/// services: the server's own (blanked by its timeout, `xset s activate` or a program that runs a
/// locker with it), or one that says so on the root window (`_SCREENSAVER_STATUS`). It is watched on
/// the UI thread and read on any.
class XScreenSavers {
public:
    /// Watches nothing where the display isn't X's.
    XScreenSavers();
    XScreenSavers(const XScreenSavers&) = delete;
    XScreenSavers& operator=(const XScreenSavers&) = delete;
    ~XScreenSavers();

    bool is_on() const { return m_server_saver_on.load() || m_root_saver_on.load(); }

private:
    static GdkFilterReturn on_event(GdkXEvent* event, GdkEvent* translated, gpointer self);
    void read_root_status();
    /// The screen saver's own window, or none.
    unsigned long find_root_saver() const;

    GdkWindow* m_root = nullptr;
    /// The atom of the root's status.
    unsigned long m_status = 0;
    unsigned long m_version = 0;
    /// The window of the screen saver that says it is on, which goes with it: a status left by one that
    /// was killed while on would hold the alerts back for good.
    unsigned long m_root_saver = 0;
    std::atomic<bool> m_server_saver_on = false;
    std::atomic<bool> m_root_saver_on = false;
    /// The number of the server's screen saver extension's first event; negative without it.
    int m_event_base = -1;
};

} // namespace tavix::desktop
