#pragma once

#include "desktop/linux/announcement.h"
#include "desktop/linux/page.h"
#include "desktop/linux/resize_edges.h"
#include "desktop/window.h"

#include <gtk/gtk.h>

#include <optional>

namespace tavix::desktop {

class WebWindows;

/// A frameless GTK window filled by the program's page.
class WebWindow final : public Window {
public:
    WebWindow(WebWindows& system, const WindowOptions& options);
    WebWindow(const WebWindow&) = delete;
    WebWindow& operator=(const WebWindow&) = delete;
    ~WebWindow() override;

    const std::string& label() const override { return m_label; }

    bool is_visible() const override;
    /// Keeps a parked window off screen after the monitors or their scale changed.
    void repark();
    bool is_focused() const override;
    bool is_minimized() const override;
    bool is_maximized() const override;
    Rect bounds() const override { return m_bounds; }
    std::optional<Monitor> monitor() const override;

    void show() override;
    void hide() override;
    void focus() override;
    void show_topmost() override;
    void minimize() override;
    void toggle_maximized() override;
    void move(Point origin) override;
    void resize(Size size) override;
    void start_dragging() override;
    void announce(const std::string& text) override;
    void set_language(const std::string& code) override;

    void set_enabled(bool enabled) override;
    void set_owner(Window* owner) override;
    void set_cloaked(bool cloaked) override;
    void set_icon(std::span<const Image> sizes) override;

    GtkWindow* gtk_window() const { return m_window; }
    Page& page() { return m_page; }

    /// Tells the page and the observer when the window's scale is no longer what it was.
    void check_scale();
    /// Holds the main window's least size to the work area of the monitor it stands on now.
    void hold_least_size_to_its_monitor();
    /// Tells the page which parts of it the work areas of its monitors show, when they changed:
    /// a window dragged partly off the screen keeps its menus and tips where they can be seen.
    void report_shown_part();

private:
    GtkWidget* widget() const { return GTK_WIDGET(m_window); }
    double scale() const;
    void apply_role(const WindowOptions& options, std::optional<Size> room);
    void hold_least_size(std::optional<Size> room);
    void tell_page(std::string name, std::string payload);
    void report_size();
    void on_maximized_changed();

    gboolean on_delete();
    gboolean on_configure();
    gboolean on_page_press(GdkEventButton* event);
    gboolean on_page_release(GdkEventButton* event);
    gboolean on_state_changed();
    void on_active_changed();
    void on_page_title();

    void put_on_screen();
    static gboolean put_on_screen_later(gpointer self);
    /// Refuses the focus until the window manager has put the window on screen.
    void map_without_focus();
    gboolean on_mapped();
    static gboolean accept_focus_later(gpointer self);
    /// Tells the page whether its window is on screen, where alone it may tell assistive technology of
    /// its focus.
    void follow_screen();

    bool parks() const;
    void park();
    void unpark();
    static gboolean park_later(gpointer self);

    WebWindows& m_system;
    std::string m_label;
    WindowRole m_role;
    GtkWindow* m_window;
    Page m_page;
    std::optional<ResizeEdges> m_resize_edges;
    /// Made when the page first asks.
    std::optional<Announcement> m_announcement;
    /// The page's language; empty until it tells it.
    std::string m_language;
    /// What was last asked for or reported. The X server answers late, and for a hidden window not
    /// at all.
    Rect m_bounds;
    /// The size, and whether maximized, as the page last heard them.
    std::pair<Size, bool> m_reported_size;
    /// The parts of the window on screen, as the page last heard them.
    std::string m_reported_shown_part;
    double m_scale = 1.0;
    /// The main window's least size, in the page's pixels.
    Size m_minimum_size;
    bool m_enabled = true;
    /// Mapped off screen, out of the window manager's hands, so that WebKit keeps its frame painted.
    bool m_parked = false;
    /// Parking waits for the window manager to let go of the window.
    guint m_park_source = 0;
    int m_park_tries = 0;
    /// A minimized alert that rings again waits for the window manager to let go of it before it is
    /// mapped anew.
    guint m_return_source = 0;
    int m_return_tries = 0;
    /// Gives an alert that was mapped refusing the focus the right to take it.
    guint m_accept_focus_source = 0;
    std::unique_ptr<GdkEvent, Releaser<gdk_event_free>> m_last_press;
    /// The button whose press went on a double click begun in another window: its release goes too.
    guint m_swallowed_button = 0;
};

} // namespace tavix::desktop
