/*
 * Follows whether the X server's own screen saver is on. The constructor reads the state once and
 * then a GDK event filter keeps it current. Without an X11 display or the extension, nothing is
 * set up.
 */
#include "desktop/linux/server_screen_saver.h"

#include <X11/extensions/scrnsaver.h>
#include <gdk/gdkx.h>

namespace tavix::desktop {

ServerScreenSaver::ServerScreenSaver()
{
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display))
        return;
    Display* server = GDK_DISPLAY_XDISPLAY(display);
    int event_base = 0;
    int error_base = 0;
    if (!XScreenSaverQueryExtension(server, &event_base, &error_base))
        return;
    m_event_base = event_base;
    const ::Window root = DefaultRootWindow(server);
    // Events are asked for before the state is read, so a change in between still arrives as an
    // event.
    XScreenSaverSelectInput(server, root, ScreenSaverNotifyMask);
    XScreenSaverInfo info{};
    if (XScreenSaverQueryInfo(server, root, &info))
        m_on = info.state == ScreenSaverOn;
    gdk_window_add_filter(nullptr, &ServerScreenSaver::on_event, this);
}

ServerScreenSaver::~ServerScreenSaver()
{
    // The event base is assigned only on the path that adds the filter. Removal needs the same
    // function and data pointer as the adding did.
    if (m_event_base >= 0)
        gdk_window_remove_filter(nullptr, &ServerScreenSaver::on_event, this);
}

GdkFilterReturn ServerScreenSaver::on_event(GdkXEvent* event, GdkEvent*, gpointer self)
{
    auto& saver = *static_cast<ServerScreenSaver*>(self);
    const auto& raw = *static_cast<const XEvent*>(event);
    if (raw.type == saver.m_event_base + ScreenSaverNotify) {
        // Cycling is the screen saver going on with its pictures: it stays on.
        saver.m_on = reinterpret_cast<const XScreenSaverNotifyEvent&>(raw).state != ScreenSaverOff;
    }
    // GDK goes on to handle every event as usual.
    return GDK_FILTER_CONTINUE;
}

} // namespace tavix::desktop
