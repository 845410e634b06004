/*
 * Describes the monitors in physical pixels, while GDK counts in units of its own scale.
 * Rectangles are multiplied by that scale on the way out, and a point is divided by it on the way
 * in. GTK must be initialised first, as the default display and screen are used unchecked.
 */
#include "desktop/linux/monitors.h"

#include <gtk/gtk.h>

namespace tavix::desktop {

namespace {

GdkMonitor* primary_monitor()
{
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* primary = gdk_display_get_primary_monitor(display);
    // Some desktops name no primary monitor, so the first one stands in; null is left only when
    // there is none.
    return primary ? primary : gdk_display_get_monitor(display, 0);
}

/// The desktop's text scaling, by which WebKit zooms the pages: the font resolution, which is the X
/// settings' `Xft/DPI` times `GDK_DPI_SCALE`.
double text_scale()
{
    constexpr double unscaled = 96;
    const double dpi = gdk_screen_get_resolution(gdk_screen_get_default());
    // GDK gives -1 when no resolution is set. A resolution of 120 gives 120 / 96 = 1.25.
    return dpi > 0 ? dpi / unscaled : 1.0;
}

Monitor describe(GdkMonitor* monitor)
{
    const int scale = gdk_monitor_get_scale_factor(monitor);
    const auto physical = [scale](const GdkRectangle& rect) {
        return Rect{{rect.x * scale, rect.y * scale}, {rect.width * scale, rect.height * scale}};
    };
    GdkRectangle area{};
    GdkRectangle work_area{};
    gdk_monitor_get_geometry(monitor, &area);
    gdk_monitor_get_workarea(monitor, &work_area);
    // With a scale of 2 and text at 1.25, a width of 1920 becomes 3840 and the monitor's scale
    // 2.5.
    return {physical(area), physical(work_area), scale * text_scale()};
}

} // namespace

int toolkit_scale()
{
    GdkMonitor* monitor = primary_monitor();
    return monitor ? gdk_monitor_get_scale_factor(monitor) : 1;
}

std::vector<Monitor> list_monitors()
{
    GdkDisplay* display = gdk_display_get_default();
    std::vector<Monitor> monitors;
    for (int index = 0; index < gdk_display_get_n_monitors(display); ++index) {
        GdkMonitor* monitor = gdk_display_get_monitor(display, index);
        monitors.insert(monitor == primary_monitor() ? monitors.begin() : monitors.end(), describe(monitor));
    }
    return monitors;
}

std::optional<Monitor> monitor_at(const Rect& bounds)
{
    // The primary monitor's scale serves for the whole desktop here. At 2, bounds 800 wide from x
    // = 1000 give (1000 + 400) / 2 = 700.
    const int scale = toolkit_scale();
    GdkMonitor* monitor =
        gdk_display_get_monitor_at_point(gdk_display_get_default(), (bounds.origin.x + bounds.size.width / 2) / scale,
                                         (bounds.origin.y + bounds.size.height / 2) / scale);
    return monitor ? std::optional(describe(monitor)) : std::nullopt;
}

} // namespace tavix::desktop
