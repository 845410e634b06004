/*
 * Turns the rim of a widget into resize handles for its window. Each mouse move is matched to an
 * edge or corner, which sets the cursor, and a primary press there hands the drag to the window
 * manager. Events on the rim are kept from the content, while all others pass on to it.
 */
#include "desktop/linux/resize_edges.h"

#include <array>

namespace tavix::desktop {

namespace {

// Must not exceed corner_length, or a point on the rim could count as the middle in edge_at's
// second lookup.
constexpr int edge_width = 4;
constexpr int corner_length = 14;

/// In the order of GdkWindowEdge.
constexpr std::array cursor_names{"nw-resize", "n-resize",  "ne-resize", "w-resize",
                                  "e-resize",  "sw-resize", "s-resize",  "se-resize"};

// Rows run from top to bottom and columns from left to right; the empty middle is the content
// itself.
constexpr std::array<std::array<std::optional<GdkWindowEdge>, 3>, 3> edges{{
    {GDK_WINDOW_EDGE_NORTH_WEST, GDK_WINDOW_EDGE_NORTH, GDK_WINDOW_EDGE_NORTH_EAST},
    {GDK_WINDOW_EDGE_WEST, std::nullopt, GDK_WINDOW_EDGE_EAST},
    {GDK_WINDOW_EDGE_SOUTH_WEST, GDK_WINDOW_EDGE_SOUTH, GDK_WINDOW_EDGE_SOUTH_EAST},
}};

/// 0 within `margin` of the start, 2 within it of the end, else 1.
std::size_t third(double position, int length, int margin)
{
    // With length 100 and margin 4, 3.9 gives 0, 4 and 95.9 give 1, and 96 gives 2.
    if (position < margin)
        return 0;
    return position >= length - margin ? 2 : 1;
}

} // namespace

ResizeEdges::ResizeEdges(GtkWindow* window, GtkWidget* content)
    : m_window(window)
    , m_content(content)
{
    connect<&ResizeEdges::on_motion>(content, "motion-notify-event", this);
    connect<&ResizeEdges::on_press>(content, "button-press-event", this);
}

ResizeEdges::~ResizeEdges()
{
    disconnect(m_content, this);
}

std::optional<GdkWindowEdge> ResizeEdges::edge_at(double x, double y) const
{
    const auto within = [&](int margin) {
        return edges.at(third(y, gtk_widget_get_allocated_height(m_content), margin))
            .at(third(x, gtk_widget_get_allocated_width(m_content), margin));
    };
    // The narrow margin decides whether the point is on the rim at all, the wide one then which
    // handle it is. In an 800 by 600 content, (10, 2) is on the top edge and becomes the
    // north-west corner, while (10, 10) is no edge.
    if (gtk_window_is_maximized(m_window) || !within(edge_width))
        return std::nullopt;
    return within(corner_length);
}

gboolean ResizeEdges::on_motion(GdkEventMotion* event)
{
    // A drag that began in the page stays the page's.
    const auto edge = event->state & GDK_BUTTON1_MASK ? std::nullopt : edge_at(event->x, event->y);
    if (edge == m_hovered)
        return edge.has_value();

    GdkWindow* surface = gtk_widget_get_window(m_content);
    // Saved only on coming from the content: between two edges, the current cursor is already a
    // resize arrow.
    if (!m_hovered) {
        GdkCursor* cursor = gdk_window_get_cursor(surface);
        m_page_cursor.reset(cursor ? g_object_ref(cursor) : nullptr);
    }
    const Ref<GdkCursor> arrow(edge ? gdk_cursor_new_from_name(gdk_display_get_default(), cursor_names.at(*edge))
                                    : nullptr);
    gdk_window_set_cursor(surface, edge ? arrow.get() : m_page_cursor.get());
    m_hovered = edge;
    return edge.has_value();
}

gboolean ResizeEdges::on_press(GdkEventButton* event)
{
    const auto edge = edge_at(event->x, event->y);
    // GTK sends double and triple clicks as further events of other types, which must not start a
    // second drag.
    if (!edge || event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_PRIMARY)
        return FALSE;
    gtk_window_begin_resize_drag(m_window, *edge, GDK_BUTTON_PRIMARY, static_cast<int>(event->x_root),
                                 static_cast<int>(event->y_root), event->time);
    return TRUE;
}

} // namespace tavix::desktop
