/*
 * Follows two signs that a screen saver is on, each with its own flag: the state told by the
 * server's extension, and a status property on the root window. Both are read once at the start,
 * and an event filter keeps them up to date from then on. The root's status counts only when the
 * saver's own window is found too, and the end of that window clears the flag.
 */
#include "desktop/linux/x_screen_savers.h"

#include <X11/Xatom.h>
#include <X11/extensions/scrnsaver.h>
#include <gdk/gdkx.h>

namespace tavix::desktop {

XScreenSavers::XScreenSavers()
{
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display))
        return;
    m_root = gdk_get_default_root_window();
    Display* server = GDK_DISPLAY_XDISPLAY(display);
    const ::Window root = GDK_WINDOW_XID(m_root);
    m_status = XInternAtom(server, "_SCREENSAVER_STATUS", False);
    m_version = XInternAtom(server, "_SCREENSAVER_VERSION", False);
    int event_base = 0;
    int error_base = 0;
    // Without the extension m_event_base stays negative, which turns off its branch in on_event.
    // The root's status is watched all the same.
    if (XScreenSaverQueryExtension(server, &event_base, &error_base)) {
        m_event_base = event_base;
        XScreenSaverSelectInput(server, root, ScreenSaverNotifyMask);
        XScreenSaverInfo info{};
        if (XScreenSaverQueryInfo(server, root, &info))
            m_server_saver_on = info.state == ScreenSaverOn;
    }
    // Asked for before the first read, so that a change made just after that read still arrives as
    // an event.
    gdk_window_set_events(m_root, static_cast<GdkEventMask>(gdk_window_get_events(m_root) | GDK_PROPERTY_CHANGE_MASK));
    read_root_status();
    // The null window makes the filter see the events of all windows. The saver's window belongs
    // to another program, so a filter on the root alone would miss its DestroyNotify.
    gdk_window_add_filter(nullptr, &XScreenSavers::on_event, this);
}

XScreenSavers::~XScreenSavers()
{
    if (m_root)
        gdk_window_remove_filter(nullptr, &XScreenSavers::on_event, this);
}

/// The first number of the root's status is what the screen saver does: nothing (0), or the atom of
/// blanking or of locking.
void XScreenSavers::read_root_status()
{
    Display* server = GDK_WINDOW_XDISPLAY(m_root);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* value = nullptr;
    const bool read = XGetWindowProperty(server, GDK_WINDOW_XID(m_root), m_status, 0, 1, False, XA_INTEGER, &type,
                                         &format, &count, &left, &value) == Success;
    // Xlib hands out values of format 32 as longs, even where a long has 64 bits. A property that
    // is missing or of another type gives a count of 0 and so reads as off.
    const bool said_on = read && value && count == 1 && format == 32 && *reinterpret_cast<long*>(value) != 0;
    if (value)
        XFree(value);
    m_root_saver = said_on ? find_root_saver() : 0;
    if (m_root_saver) {
        // The window is another program's and may be gone by now. Untrapped, the X error would by
        // default end this program.
        gdk_x11_display_error_trap_push(gdk_window_get_display(m_root));
        XSelectInput(server, m_root_saver, StructureNotifyMask);
        gdk_x11_display_error_trap_pop_ignored(gdk_window_get_display(m_root));
    }
    m_root_saver_on = m_root_saver != 0;
}

/// The screen saver names its version on a window of its own among the root's children.
unsigned long XScreenSavers::find_root_saver() const
{
    Display* server = GDK_WINDOW_XDISPLAY(m_root);
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(server, GDK_WINDOW_XID(m_root), &root, &parent, &children, &count))
        return 0;
    ::Window found = 0;
    // Any child may be destroyed during the walk, so errors are trapped around the whole loop.
    gdk_x11_display_error_trap_push(gdk_window_get_display(m_root));
    for (unsigned i = 0; i < count && !found; ++i) {
        Atom type = None;
        int format = 0;
        unsigned long length = 0;
        unsigned long left = 0;
        unsigned char* value = nullptr;
        // A length of 0 fetches none of the value, since the type alone gives the answer: None
        // means that this child lacks the property.
        if (XGetWindowProperty(server, children[i], m_version, 0, 0, False, AnyPropertyType, &type, &format, &length,
                               &left, &value) == Success &&
            type != None)
            found = children[i];
        if (value)
            XFree(value);
    }
    gdk_x11_display_error_trap_pop_ignored(gdk_window_get_display(m_root));
    if (children)
        XFree(children);
    return found;
}

GdkFilterReturn XScreenSavers::on_event(GdkXEvent* event, GdkEvent*, gpointer self)
{
    auto& savers = *static_cast<XScreenSavers*>(self);
    const auto& raw = *static_cast<const XEvent*>(event);
    if (savers.m_event_base >= 0 && raw.type == savers.m_event_base + ScreenSaverNotify) {
        // Cycling is the screen saver going on with its pictures: it stays on.
        savers.m_server_saver_on = reinterpret_cast<const XScreenSaverNotifyEvent&>(raw).state != ScreenSaverOff;
    } else if (raw.type == PropertyNotify && raw.xproperty.window == GDK_WINDOW_XID(savers.m_root) &&
               raw.xproperty.atom == savers.m_status) {
        // The event names the property but doesn't carry its value, so it is read again.
        savers.read_root_status();
    } else if (raw.type == DestroyNotify && savers.m_root_saver && raw.xdestroywindow.window == savers.m_root_saver) {
        savers.m_root_saver = 0;
        savers.m_root_saver_on = false;
    }
    return GDK_FILTER_CONTINUE;
}

} // namespace tavix::desktop
