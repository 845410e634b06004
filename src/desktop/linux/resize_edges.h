#pragma once

#include "desktop/linux/gobject.h"

#include <gtk/gtk.h>

#include <optional>

namespace tavix::desktop {

/// Lets the mouse resize a frameless window by the outermost pixels of its content.
class ResizeEdges {
public:
    ResizeEdges(GtkWindow* window, GtkWidget* content);
    ResizeEdges(const ResizeEdges&) = delete;
    ResizeEdges& operator=(const ResizeEdges&) = delete;
    ~ResizeEdges();

private:
    std::optional<GdkWindowEdge> edge_at(double x, double y) const;
    gboolean on_motion(GdkEventMotion* event);
    gboolean on_press(GdkEventButton* event);

    GtkWindow* m_window;
    GtkWidget* m_content;
    std::optional<GdkWindowEdge> m_hovered;
    /// The page's cursor, put back when the mouse leaves the edge.
    Ref<GdkCursor> m_page_cursor;
};

} // namespace tavix::desktop
