/*
 * Listens on the X root window for changes of the properties that hold the work areas, and calls
 * the given function on each. On another display m_root stays null, so nothing is watched and the
 * destructor has nothing to remove.
 */
#include "desktop/linux/work_area_watch.h"

#include <gdk/gdkx.h>

#include <string_view>

namespace tavix::desktop {

WorkAreaWatch::WorkAreaWatch(std::function<void()> on_changed)
    : m_on_changed(std::move(on_changed))
{
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display))
        return;
    m_root = gdk_get_default_root_window();
    // Adds to the mask that GDK already has on the root; setting the new bit alone would drop the
    // others.
    gdk_window_set_events(m_root, static_cast<GdkEventMask>(gdk_window_get_events(m_root) | GDK_PROPERTY_CHANGE_MASK));
    gdk_window_add_filter(m_root, &WorkAreaWatch::on_event, this);
}

WorkAreaWatch::~WorkAreaWatch()
{
    if (m_root)
        gdk_window_remove_filter(m_root, &WorkAreaWatch::on_event, this);
}

/// GDK reads a monitor's work area from the desktop-wide `_NET_WORKAREA`, or from the window manager's
/// `_GTK_WORKAREAS_D<n>` for each workspace where it gives those.
GdkFilterReturn WorkAreaWatch::on_event(GdkXEvent* event, GdkEvent*, gpointer self)
{
    const auto& raw = *static_cast<const XEvent*>(event);
    if (raw.type != PropertyNotify)
        return GDK_FILTER_CONTINUE;
    auto& watch = *static_cast<WorkAreaWatch*>(self);
    const std::string_view name =
        gdk_x11_get_xatom_name_for_display(gdk_window_get_display(watch.m_root), raw.xproperty.atom);
    // The prefix matches any workspace, for example _GTK_WORKAREAS_D0 and _GTK_WORKAREAS_D1.
    if (name == "_NET_WORKAREA" || name.starts_with("_GTK_WORKAREAS_D"))
        watch.m_on_changed();
    return GDK_FILTER_CONTINUE;
}

} // namespace tavix::desktop
