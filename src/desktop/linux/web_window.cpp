#include "desktop/linux/web_window.h"

#include "base/text.h"
#include "desktop/linux/monitors.h"
#include "desktop/linux/object_language.h"
#include "desktop/linux/pixbuf.h"
#include "desktop/linux/toplevel.h"
#include "desktop/linux/web_windows.h"
#include "desktop/parking.h"

#include <X11/Xatom.h>
#include <fmt/format.h>
#include <gdk/gdkx.h>
#include <unicode/uloc.h>

#include <algorithm>
#include <cmath>

namespace tavix::desktop {

namespace {

Size scaled(Size size, double factor)
{
    return {static_cast<int>(std::lround(size.width * factor)), static_cast<int>(std::lround(size.height * factor))};
}

/// Keeps the user from resizing. GTK's own way would also make the window as tall as its page's content.
void fix_size(GtkWindow* window, int width, int height)
{
    GdkGeometry limits{.min_width = width, .min_height = height, .max_width = width, .max_height = height};
    // The program places these windows itself: a window manager that centres a dialog on its owner
    // whenever it maps it would otherwise move it from where it stood.
    gtk_window_set_geometry_hints(
        window, nullptr, &limits,
        static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE | GDK_HINT_USER_POS));
}

/// The last press of a button in any of the program's windows.
struct Press {
    const GtkWidget* page = nullptr;
    guint button = 0;
    guint32 time = 0;
    double x = 0;
    double y = 0;
};
Press last_press;

/// Whether a press goes on a double click that began in another window, which its first click closed
/// or took from under the pointer. Left to the window that shows there now, it would act on whatever
/// lies beneath: select a day, or open the item whose chip is there.
bool goes_on_double_click_elsewhere(const GdkEventButton& event, GtkWidget* page)
{
    int time = 0;
    int distance = 0;
    g_object_get(gtk_widget_get_settings(page), "gtk-double-click-time", &time, "gtk-double-click-distance", &distance,
                 nullptr);
    Press press{page, event.button, event.time, event.x_root, event.y_root};
    const bool goes_on = last_press.page != nullptr && last_press.page != page && last_press.button == press.button &&
                         press.time - last_press.time <= static_cast<guint32>(time) &&
                         std::abs(press.x - last_press.x) <= distance && std::abs(press.y - last_press.y) <= distance;
    // A third click still belongs to the window where the clicks began.
    if (goes_on)
        press.page = last_press.page;
    last_press = press;
    return goes_on;
}

/// A time that the window manager takes for the user's latest action.
guint32 present_time(GdkWindow* surface)
{
    return GDK_IS_X11_WINDOW(surface) ? gdk_x11_get_server_time(surface) : GDK_CURRENT_TIME;
}

/// How long after a window is mapped its window manager may still give it the focus: it does so as it
/// goes on with its events, not at once. Short enough that the person has hardly reached the window.
constexpr guint focus_decided_ms = 250;

/// How often, 20 ms apart, a withdrawn window is looked at before it is left unparked.
constexpr int most_park_tries = 100;

/// Whether the window manager has handed the window back to the root, after it was withdrawn. Made
/// override-redirect before that, it would be put back on screen.
bool released_by_manager(GdkWindow* surface)
{
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(GDK_WINDOW_XDISPLAY(surface), GDK_WINDOW_XID(surface), &root, &parent, &children, &count))
        return false;
    if (children)
        XFree(children);
    return parent == root;
}

/// Whether the X window manager says that it takes this hint, by its name.
bool manager_takes(GdkWindow* surface, const char* hint)
{
    return GDK_IS_X11_WINDOW(surface) &&
           gdk_x11_screen_supports_net_wm_hint(gdk_window_get_screen(surface), gdk_atom_intern_static_string(hint));
}

/// Asks the window manager for a change of the window's state, or of the screen's with the root as window.
void ask_manager(GdkWindow* surface, ::Window about, const char* request, std::initializer_list<long> data)
{
    XClientMessageEvent message{};
    message.type = ClientMessage;
    message.window = about;
    message.message_type = gdk_x11_get_xatom_by_name_for_display(gdk_window_get_display(surface), request);
    message.format = 32;
    std::ranges::copy(data, message.data.l);
    XSendEvent(GDK_WINDOW_XDISPLAY(surface), GDK_WINDOW_XID(gdk_screen_get_root_window(gdk_window_get_screen(surface))),
               False, SubstructureRedirectMask | SubstructureNotifyMask, reinterpret_cast<XEvent*>(&message));
}

/// Asks the window manager to show the windows again while it shows the desktop alone, in which it keeps
/// even a window mapped meanwhile out of sight.
void stop_showing_desktop(GdkWindow* surface)
{
    if (!manager_takes(surface, "_NET_SHOWING_DESKTOP"))
        return;
    Display* server = GDK_WINDOW_XDISPLAY(surface);
    const ::Window root = GDK_WINDOW_XID(gdk_screen_get_root_window(gdk_window_get_screen(surface)));
    const Atom showing = gdk_x11_get_xatom_by_name_for_display(gdk_window_get_display(surface), "_NET_SHOWING_DESKTOP");
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* value = nullptr;
    const bool shows_desktop = XGetWindowProperty(server, root, showing, 0, 1, False, XA_CARDINAL, &type, &format,
                                                  &count, &left, &value) == Success &&
                               value && count == 1 && format == 32 && *reinterpret_cast<long*>(value) != 0;
    if (value)
        XFree(value);
    if (shows_desktop)
        ask_manager(surface, root, "_NET_SHOWING_DESKTOP", {0});
}

/// Puts a window on the workspace that the person is on. The window manager puts a new window there,
/// but a dialog on its owner's workspace, and it leaves a window on another workspace where it is when
/// it is asked to focus it: so a window opened or brought forward would come up out of the person's
/// sight.
void to_current_workspace(GdkWindow* surface)
{
    if (!manager_takes(surface, "_NET_WM_DESKTOP"))
        return;
    if (!released_by_manager(surface)) {
        // The window manager moves a managed window, and a dialog's owner with it.
        gdk_x11_window_move_to_current_desktop(surface);
        return;
    }
    // One that it doesn't manage yet goes where it says as it is mapped.
    const long workspace = gdk_x11_screen_get_current_desktop(gdk_window_get_screen(surface));
    Display* display = GDK_WINDOW_XDISPLAY(surface);
    XChangeProperty(display, GDK_WINDOW_XID(surface), XInternAtom(display, "_NET_WM_DESKTOP", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&workspace), 1);
}

/// Edges in physical pixels.
struct Edges {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

Edges edges_of(const Rect& rect)
{
    return {rect.origin.x, rect.origin.y, rect.origin.x + rect.size.width, rect.origin.y + rect.size.height};
}

/// The parts of a window that the work areas of the monitors it lies on show, one for each monitor.
std::vector<Edges> shown_parts(const Rect& window, const std::vector<Monitor>& monitors)
{
    const auto whole = edges_of(window);
    std::vector<Edges> parts;
    for (const auto& monitor : monitors) {
        const auto work = edges_of(monitor.work_area);
        const Edges part{std::max(whole.left, work.left), std::max(whole.top, work.top),
                         std::min(whole.right, work.right), std::min(whole.bottom, work.bottom)};
        if (part.left < part.right && part.top < part.bottom)
            parts.push_back(part);
    }
    return parts;
}

} // namespace

WebWindow::WebWindow(WebWindows& system, const WindowOptions& options)
    : m_system(system)
    , m_label(options.label)
    , m_role(options.role)
    , m_window(new_toplevel())
    , m_page(system.web_context(), system.loop(), options,
             {.on_call = [this](PageCall call) { m_system.observer().on_call(std::move(call)); },
              .on_loaded =
                  [this] {
                      // A page loaded again has heard nothing yet.
                      m_reported_shown_part.clear();
                      report_shown_part();
                      m_system.observer().on_page_loaded(*this);
                  }})
{
    const auto monitors = list_monitors();
    std::optional<Size> room;
    if (!monitors.empty()) {
        m_bounds.origin = monitors.front().work_area.origin;
        m_scale = monitors.front().scale;
        room = monitors.front().work_area.size;
    }
    gtk_window_set_title(m_window, options.title.c_str());
    gtk_window_set_role(m_window, m_label.c_str());
    gtk_window_set_decorated(m_window, FALSE);
    gtk_window_set_focus_on_map(m_window, FALSE);
    gtk_widget_add_events(widget(), GDK_PROPERTY_CHANGE_MASK);
    gtk_container_add(GTK_CONTAINER(m_window), m_page.widget());
    // GTK tells assistive technology that the view took the focus whenever the window is activated,
    // after the page told of its own control. The view is only a frame around the page, and GTK
    // reports no focus on a redundant object.
    atk_object_set_role(gtk_widget_get_accessible(m_page.widget()), ATK_ROLE_REDUNDANT_OBJECT);
    gtk_widget_show(m_page.widget());
    gtk_widget_grab_focus(m_page.widget());
    apply_role(options, room);
    // At large text a window is never made wider or taller than the screen.
    auto size = scaled(options.size, m_scale);
    if (room)
        size = {std::min(size.width, room->width), std::min(size.height, room->height)};
    resize(size);
    gtk_widget_realize(widget());

    connect<&WebWindow::on_delete>(m_window, "delete-event", this);
    connect<&WebWindow::on_configure>(m_window, "configure-event", this);
    connect<&WebWindow::on_active_changed>(m_window, "notify::is-active", this);
    connect<&WebWindow::on_maximized_changed>(m_window, "notify::is-maximized", this);
    connect<&WebWindow::on_state_changed>(m_window, "window-state-event", this);
    connect<&WebWindow::check_scale>(m_window, "notify::scale-factor", this);
    connect<&WebWindow::on_page_press>(m_page.widget(), "button-press-event", this);
    connect<&WebWindow::on_page_release>(m_page.widget(), "button-release-event", this);
    m_page.set_scale(m_scale);
    m_page.load();
    park();
}

WebWindow::~WebWindow()
{
    m_system.forget(*this);
    if (m_park_source)
        g_source_remove(m_park_source);
    if (m_return_source)
        g_source_remove(m_return_source);
    if (m_accept_focus_source)
        g_source_remove(m_accept_focus_source);
    disconnect(m_window, this);
    disconnect(m_page.widget(), this);
    gtk_widget_destroy(widget());
}

void WebWindow::apply_role(const WindowOptions& options, std::optional<Size> room)
{
    if (m_role == WindowRole::Main) {
        m_minimum_size = options.minimum_size;
        hold_least_size(room);
        m_resize_edges.emplace(m_window, m_page.widget());
        return;
    }
    if (m_role == WindowRole::Alert) {
        // An alert takes no focus, so assistive technology hears of it as a notification as it
        // appears, by its title: the page's, which says what it is for and when.
        atk_object_set_role(gtk_widget_get_accessible(widget()), ATK_ROLE_NOTIFICATION);
        connect<&WebWindow::on_page_title>(m_page.widget(), "notify::title", this);
        // It stands above every window until it is answered, so on every workspace too: one left behind
        // on a workspace that the person went away from would ring again out of sight.
        gtk_window_stick(m_window);
        connect<&WebWindow::on_mapped>(m_window, "map-event", this);
        return;
    }
    // The page names its window in the user's language, as the desktop and assistive technology tell it.
    connect<&WebWindow::on_page_title>(m_page.widget(), "notify::title", this);
    gtk_window_set_skip_taskbar_hint(m_window, TRUE);
    gtk_window_set_skip_pager_hint(m_window, TRUE);
    gtk_window_set_type_hint(m_window,
                             m_role == WindowRole::Popup ? GDK_WINDOW_TYPE_HINT_UTILITY : GDK_WINDOW_TYPE_HINT_DIALOG);
}

/// The least size is the page's, so it follows the text's scale. At large text it can be more than the screen
/// holds: the window then stays within the screen, and its page scrolls.
void WebWindow::hold_least_size(std::optional<Size> room)
{
    const int unit = toolkit_scale();
    auto minimum = scaled(m_minimum_size, m_scale / unit);
    if (room)
        minimum = {std::min(minimum.width, room->width / unit), std::min(minimum.height, room->height / unit)};
    gtk_widget_set_size_request(m_page.widget(), minimum.width, minimum.height);
}

/// A least size held to a small monitor would stay lowered once the monitor the window stands on grows
/// or comes back. It is not held anew as the window is dragged from monitor to monitor, which would grow
/// it on the way and leave it hanging off a smaller one.
void WebWindow::hold_least_size_to_its_monitor()
{
    if (m_role != WindowRole::Main)
        return;
    const auto monitor = monitor_at(m_bounds);
    hold_least_size(monitor ? std::optional(monitor->work_area.size) : std::nullopt);
}

void WebWindow::on_page_title()
{
    const char* title = webkit_web_view_get_title(WEBKIT_WEB_VIEW(m_page.widget()));
    if (!title || !*title)
        return;
    // The window manager and the task switcher lay the title out on their own, without the page's direction.
    if (m_language.empty())
        gtk_window_set_title(m_window, title);
    else
        gtk_window_set_title(m_window, text::stating_direction(title, uloc_isRightToLeft(m_language.c_str())).c_str());
}

bool WebWindow::is_visible() const
{
    return gtk_widget_get_visible(widget()) && !m_parked && !m_park_source;
}

bool WebWindow::parks() const
{
    return m_role == WindowRole::Dialog && GDK_IS_X11_DISPLAY(gtk_widget_get_display(widget()));
}

/// WebKit paints a view that was hidden from nothing, which takes longer than the user should wait for a
/// window. So a dialog that is not shown stays mapped off screen, out of the window manager's hands: in
/// no task bar, pager or window list, taking no input, and with its page drawn. Showing it hands it to
/// the window manager at its place, and hiding it takes it back. GTK and WebKit see it mapped all along;
/// assistive technology sees it out of sight.
void WebWindow::park()
{
    if (!parks() || m_parked)
        return;
    GdkWindow* surface = gtk_widget_get_window(widget());
    if (!released_by_manager(surface)) {
        // A window manager that never lets go would keep this timer running: the window then stays an
        // ordinary hidden one.
        if (++m_park_tries > most_park_tries) {
            m_park_tries = 0;
            gtk_widget_hide(widget());
            set_out_of_sight(m_window, false);
        } else if (!m_park_source) {
            m_park_source = g_timeout_add(20, &WebWindow::park_later, this);
        }
        return;
    }
    m_park_tries = 0;
    m_parked = true;
    gdk_window_set_override_redirect(surface, TRUE);
    const Point place = parked_origin(list_monitors(), m_bounds.size, toolkit_scale());
    if (gtk_widget_get_visible(widget())) {
        gdk_window_move(surface, place.x, place.y);
        gdk_window_show(surface);
    } else {
        gtk_window_move(m_window, place.x, place.y);
        gtk_widget_show(widget());
    }
    set_out_of_sight(m_window, true);
}

void WebWindow::repark()
{
    if (!m_parked)
        return;
    const Point place = parked_origin(list_monitors(), m_bounds.size, toolkit_scale());
    gdk_window_move(gtk_widget_get_window(widget()), place.x, place.y);
}

gboolean WebWindow::park_later(gpointer self)
{
    auto* window = static_cast<WebWindow*>(self);
    window->m_park_source = 0;
    window->park();
    window->follow_screen();
    return G_SOURCE_REMOVE;
}

void WebWindow::unpark()
{
    GdkWindow* surface = gtk_widget_get_window(widget());
    m_parked = false;
    gdk_window_hide(surface);
    gdk_window_set_override_redirect(surface, FALSE);
    move(m_bounds.origin);
    to_current_workspace(surface);
    gdk_window_show(surface);
    set_out_of_sight(m_window, false);
}

bool WebWindow::is_focused() const
{
    return gtk_window_is_active(m_window);
}

bool WebWindow::is_minimized() const
{
    return gdk_window_get_state(gtk_widget_get_window(widget())) & GDK_WINDOW_STATE_ICONIFIED;
}

bool WebWindow::is_maximized() const
{
    return gtk_window_is_maximized(m_window);
}

std::optional<Monitor> WebWindow::monitor() const
{
    return monitor_at(m_bounds);
}

double WebWindow::scale() const
{
    return monitor().value_or(Monitor{}).scale;
}

void WebWindow::show()
{
    put_on_screen();
    follow_screen();
}

void WebWindow::put_on_screen()
{
    // Asked for again before the window manager let go of it.
    if (m_park_source) {
        g_source_remove(std::exchange(m_park_source, 0));
        m_park_tries = 0;
        m_parked = true;
    }
    if (m_parked) {
        unpark();
        return;
    }
    // A window manager forgets the place of a window that was hidden.
    if (!is_visible()) {
        move(m_bounds.origin);
        if (m_role != WindowRole::Alert)
            to_current_workspace(gtk_widget_get_window(widget()));
    }
    // An alert that rings again after the person minimized it comes back as it first came. Some window
    // managers keep a window minimized that asks to be mapped again, as the toolkit restores one, or to
    // lose its hidden state, which is theirs.
    // Mapped again before the window manager has handed it back to the root, it may stay minimized,
    // as the window manager takes the request for one it still holds, or for one it no longer knows.
    if (m_role == WindowRole::Alert && (is_minimized() || m_return_source)) {
        if (!m_return_source) {
            gtk_widget_hide(widget());
            move(m_bounds.origin);
        }
        if (!released_by_manager(gtk_widget_get_window(widget())) && ++m_return_tries <= most_park_tries) {
            if (!m_return_source)
                m_return_source = g_timeout_add(20, &WebWindow::put_on_screen_later, this);
            return;
        }
        if (m_return_source)
            g_source_remove(std::exchange(m_return_source, 0));
        m_return_tries = 0;
    }
    // And it takes no focus, which the window manager may give it as it maps it.
    if (m_role == WindowRole::Alert && !gtk_widget_get_mapped(widget()))
        map_without_focus();
    gtk_window_deiconify(m_window);
    gtk_widget_show(widget());
}

gboolean WebWindow::put_on_screen_later(gpointer self)
{
    auto* window = static_cast<WebWindow*>(self);
    window->put_on_screen();
    window->follow_screen();
    // Still waiting, it goes on looking; else its source is gone.
    return window->m_return_source ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

/// A window that asks for no focus as it is mapped (a user time of 0) is still given it by some window
/// managers, which focus every window that they map. None gives the focus to a window that says it
/// takes none; once the window manager has decided, the window takes it again, so that a click or
/// Alt+Tab gives it the focus.
void WebWindow::map_without_focus()
{
    if (m_accept_focus_source)
        g_source_remove(std::exchange(m_accept_focus_source, 0));
    gtk_window_set_accept_focus(m_window, FALSE);
}

gboolean WebWindow::on_mapped()
{
    if (!gtk_window_get_accept_focus(m_window) && !m_accept_focus_source)
        m_accept_focus_source = g_timeout_add(focus_decided_ms, &WebWindow::accept_focus_later, this);
    return FALSE;
}

gboolean WebWindow::accept_focus_later(gpointer self)
{
    auto* window = static_cast<WebWindow*>(self);
    window->m_accept_focus_source = 0;
    gtk_window_set_accept_focus(window->m_window, TRUE);
    return G_SOURCE_REMOVE;
}

void WebWindow::hide()
{
    if (m_return_source) {
        g_source_remove(std::exchange(m_return_source, 0));
        m_return_tries = 0;
    }
    if (m_parked || m_park_source)
        return;
    if (parks()) {
        gdk_window_hide(gtk_widget_get_window(widget()));
        set_out_of_sight(m_window, true);
        park();
    } else {
        gtk_widget_hide(widget());
    }
    follow_screen();
}

void WebWindow::follow_screen()
{
    m_page.set_on_screen(is_visible() && !is_minimized());
}

gboolean WebWindow::on_state_changed()
{
    follow_screen();
    return FALSE;
}

void WebWindow::focus()
{
    if (!is_visible())
        return;
    GdkWindow* surface = gtk_widget_get_window(widget());
    // An alert stands on every workspace already.
    if (m_role != WindowRole::Alert)
        to_current_workspace(surface);
    gtk_window_present_with_time(m_window, present_time(surface));
}

void WebWindow::show_topmost()
{
    gtk_window_set_keep_above(m_window, TRUE);
    // Shown above every window, it must be seen too when the person had the desktop shown alone.
    stop_showing_desktop(gtk_widget_get_window(widget()));
    show();
    gdk_window_raise(gtk_widget_get_window(widget()));
}

void WebWindow::minimize()
{
    if (m_role == WindowRole::Main)
        gtk_window_iconify(m_window);
}

void WebWindow::announce(const std::string& text)
{
    // A window out of the person's sight has nothing to tell: its page may be made ahead, or stay
    // behind once it went.
    if (!is_visible())
        return;
    if (!m_announcement) {
        m_announcement.emplace(gtk_widget_get_accessible(widget()));
        if (!m_language.empty())
            m_announcement->set_language(m_language);
    }
    m_announcement->say(text);
}

void WebWindow::set_language(const std::string& code)
{
    m_language = code;
    set_object_language(gtk_widget_get_accessible(widget()), code);
    if (m_announcement)
        m_announcement->set_language(code);
    // The title that the page gave states its direction now. The main window follows no page's title: it keeps the
    // program's name, by which it is found, in every language.
    if (m_role != WindowRole::Main)
        on_page_title();
}

void WebWindow::toggle_maximized()
{
    if (is_maximized())
        gtk_window_unmaximize(m_window);
    else if (m_role == WindowRole::Main)
        gtk_window_maximize(m_window);
}

void WebWindow::move(Point origin)
{
    m_bounds.origin = origin;
    gtk_window_move(m_window, origin.x / toolkit_scale(), origin.y / toolkit_scale());
}

void WebWindow::resize(Size size)
{
    // First, as a least size asked at another scale, or for a larger monitor than the one the window is
    // held to now, would keep the window from the size asked.
    hold_least_size_to_its_monitor();
    const int unit = toolkit_scale();
    GtkAllocation area{0, 0, std::max(1, (size.width + unit - 1) / unit), std::max(1, (size.height + unit - 1) / unit)};
    m_bounds.size = {area.width * unit, area.height * unit};
    if (m_role != WindowRole::Main)
        fix_size(m_window, area.width, area.height);
    gtk_window_resize(m_window, area.width, area.height);
    repark();

    // GTK lays out no hidden window, but its page measures itself before it is shown.
    if (!gtk_widget_get_visible(widget())) {
        gtk_widget_get_preferred_size(m_page.widget(), nullptr, nullptr);
        gtk_widget_size_allocate(m_page.widget(), &area);
    }
}

void WebWindow::start_dragging()
{
    if (!m_last_press)
        return;
    // The page asks a moment after the press. If the button is up by now, the window manager would
    // keep the window stuck to the mouse.
    const GdkEventButton& press = m_last_press->button;
    GdkModifierType buttons{};
    gdk_window_get_device_position(press.window, press.device, nullptr, nullptr, &buttons);
    if (!(buttons & GDK_BUTTON1_MASK))
        return;
    gtk_window_begin_move_drag(m_window, GDK_BUTTON_PRIMARY, static_cast<int>(press.x_root),
                               static_cast<int>(press.y_root), press.time);

    // The window manager swallows the release, and the page would take the button for held.
    m_last_press->type = GDK_BUTTON_RELEASE;
    gtk_widget_event(m_page.widget(), m_last_press.get());
    m_last_press.reset();
}

void WebWindow::set_enabled(bool enabled)
{
    if (std::exchange(m_enabled, enabled) == enabled)
        return;
    gtk_widget_set_sensitive(m_page.widget(), enabled);
    if (enabled)
        gtk_widget_grab_focus(m_page.widget());
}

void WebWindow::set_owner(Window* owner)
{
    gtk_window_set_transient_for(m_window, owner ? static_cast<WebWindow*>(owner)->m_window : nullptr);
}

void WebWindow::set_cloaked(bool cloaked)
{
    gtk_widget_set_opacity(widget(), cloaked ? 0.0 : 1.0);
}

void WebWindow::set_icon(std::span<const Image> sizes)
{
    GList* icons = nullptr;
    for (const auto& image : sizes)
        icons = g_list_append(icons, to_pixbuf(image).release());
    gtk_window_set_icon_list(m_window, icons);
    g_list_free_full(icons, g_object_unref);
}

void WebWindow::check_scale()
{
    repark();
    const double now = scale();
    if (now == m_scale)
        return;
    const double factor = now / std::exchange(m_scale, now);
    resize(scaled(m_bounds.size, factor));
    m_page.set_scale(now);
    tell_page("window:scale", fmt::format("{}", now));
    m_system.observer().on_scale_changed(*this);
}

void WebWindow::report_shown_part()
{
    if (!is_visible())
        return;
    const auto parts = shown_parts(m_bounds, list_monitors());
    if (parts.empty())
        return;
    // In the page's pixels, from the window's corner. Each part on its own: the box around parts of
    // monitors of different sizes holds places that no monitor shows.
    const auto x = [this](int pixels) { return (pixels - m_bounds.origin.x) / m_scale; };
    const auto y = [this](int pixels) { return (pixels - m_bounds.origin.y) / m_scale; };
    std::string payload = R"({"parts":[)";
    for (const auto& part : parts) {
        if (&part != &parts.front())
            payload += ',';
        payload += fmt::format(R"({{"left":{},"top":{},"right":{},"bottom":{}}})", x(part.left), y(part.top),
                               x(part.right), y(part.bottom));
    }
    payload += "]}";
    if (payload != std::exchange(m_reported_shown_part, payload))
        tell_page("window:shown", std::move(payload));
}

void WebWindow::tell_page(std::string name, std::string payload)
{
    m_page.deliver({std::move(name), m_label, std::move(payload)});
}

gboolean WebWindow::on_delete()
{
    if (m_enabled)
        m_system.observer().on_close_requested(*this);
    return TRUE;
}

gboolean WebWindow::on_configure()
{
    if (!is_visible())
        return FALSE;
    const int unit = toolkit_scale();
    GdkWindow* surface = gtk_widget_get_window(widget());
    Point origin;
    gdk_window_get_origin(surface, &origin.x, &origin.y);
    m_bounds.origin = {origin.x * unit, origin.y * unit};

    // Only the main window gets its size from the user. For the others a report can only be older
    // than the size last asked for.
    const Size size{gdk_window_get_width(surface) * unit, gdk_window_get_height(surface) * unit};
    if (m_role == WindowRole::Main)
        m_bounds.size = size;
    report_size();
    report_shown_part();
    m_system.observer().on_moved_or_resized(*this);
    return FALSE;
}

/// The window manager may tell of a window restored to its size before it was maximized before it tells
/// of its new bounds, or after.
void WebWindow::on_maximized_changed()
{
    report_size();
    if (is_visible())
        m_system.observer().on_moved_or_resized(*this);
}

void WebWindow::report_size()
{
    const std::pair now{m_bounds.size, is_maximized()};
    if (std::exchange(m_reported_size, now) != now) {
        tell_page("window:resized",
                  fmt::format(R"({{"width":{},"height":{}}})", m_bounds.size.width, m_bounds.size.height));
    }
}

gboolean WebWindow::on_page_press(GdkEventButton* event)
{
    if (event->type != GDK_BUTTON_PRESS)
        return FALSE;
    if (goes_on_double_click_elsewhere(*event, m_page.widget())) {
        m_swallowed_button = event->button;
        return TRUE;
    }
    if (event->button == GDK_BUTTON_PRIMARY)
        m_last_press.reset(gdk_event_copy(reinterpret_cast<GdkEvent*>(event)));
    // A click on a window that was only just mapped, and so refuses the focus yet, gives it the focus
    // as any click does.
    if (!gtk_window_get_accept_focus(m_window)) {
        if (m_accept_focus_source)
            g_source_remove(std::exchange(m_accept_focus_source, 0));
        gtk_window_set_accept_focus(m_window, TRUE);
        gtk_window_present_with_time(m_window, event->time);
    }
    return FALSE;
}

gboolean WebWindow::on_page_release(GdkEventButton* event)
{
    if (m_swallowed_button == 0 || event->button != m_swallowed_button)
        return FALSE;
    m_swallowed_button = 0;
    return TRUE;
}

void WebWindow::on_active_changed()
{
    if (is_focused() && !m_enabled) {
        m_system.pass_focus_on(*this);
        return;
    }
    tell_page("window:focus", is_focused() ? "true" : "false");
    if (is_focused())
        m_page.tell_focus();
}

} // namespace tavix::desktop
