/*
 * Keeps a list of the live page windows and passes on to them what concerns them all: the
 * program's events, the dark or light ground, and changes of the display or the work areas. The
 * list holds bare pointers. Whoever calls create owns the window, and forget takes it off the
 * list. Events go through the main loop first, so that pages receive them on the UI thread.
 */
#include "desktop/linux/web_windows.h"

#include "desktop/linux/monitors.h"
#include "desktop/linux/web_window.h"

#include <algorithm>

namespace tavix::desktop {

WebWindows::WebWindows(MainLoop& loop, Events& events, WebContext& web_context, GDBusConnection* bus)
    : m_loop(loop)
    , m_web_context(web_context)
    , m_color_scheme(bus, [this] { on_display_changed(); })
    , m_sound(loop)
    , m_work_areas([this] { on_work_area_changed(); })
{
    // The task holds a copy of the event, because it runs after this listener has returned.
    events.listen([this](const Event& event) { m_loop.post([this, event] { deliver(event); }); });
    connect<&WebWindows::on_display_changed>(gdk_screen_get_default(), "monitors-changed", this);
    connect<&WebWindows::on_display_changed>(gtk_settings_get_default(), "notify::gtk-xft-dpi", this);
}

WebWindows::~WebWindows()
{
    // GTK's screen and settings outlive this object, so a handler left on them would be called
    // with a dangling pointer.
    disconnect(gdk_screen_get_default(), this);
    disconnect(gtk_settings_get_default(), this);
}

Result<std::unique_ptr<Window>> WebWindows::create(const WindowOptions& options)
{
    auto window = std::make_unique<WebWindow>(*this, options);
    // Later changes reach the windows already in the list, so a new one is told the present ground
    // here.
    window->page().set_dark(m_color_scheme.is_dark());
    m_windows.push_back(window.get());
    return window;
}

std::vector<Monitor> WebWindows::monitors() const
{
    return list_monitors();
}

void WebWindows::set_theme(Theme theme)
{
    m_color_scheme.set_theme(theme);
    repaint_grounds();
}

std::chrono::milliseconds WebWindows::double_click_time() const
{
    int milliseconds = 0;
    g_object_get(gtk_settings_get_default(), "gtk-double-click-time", &milliseconds, nullptr);
    return std::chrono::milliseconds(milliseconds);
}

void WebWindows::beep()
{
    m_sound.ring();
}

GtkWindow* WebWindows::gtk_window(std::string_view label) const
{
    const auto found = std::ranges::find(m_windows, label, &WebWindow::label);
    return found == m_windows.end() ? nullptr : (*found)->gtk_window();
}

void WebWindows::forget(WebWindow& window)
{
    std::erase(m_windows, &window);
}

void WebWindows::pass_focus_on(const WebWindow& disabled)
{
    // Takes the first visible window whose transient parent is the disabled one. If there is none,
    // the focus stays where it is.
    const auto owned = std::ranges::find_if(m_windows, [&](const WebWindow* window) {
        return window->is_visible() && gtk_window_get_transient_for(window->gtk_window()) == disabled.gtk_window();
    });
    if (owned != m_windows.end())
        (*owned)->focus();
}

void WebWindows::deliver(const Event& event)
{
    for (auto* window : m_windows) {
        // An event without an addressee goes to every window, one with an addressee only where the
        // label matches.
        if (!event.to || *event.to == window->label())
            window->page().deliver(event);
    }
}

void WebWindows::repaint_grounds()
{
    for (auto* window : m_windows)
        window->page().set_dark(m_color_scheme.is_dark());
}

void WebWindows::on_display_changed()
{
    repaint_grounds();
    // A hidden window keeps its old scale, by which the program knows to make it again.
    for (auto* window : m_windows) {
        window->repark();
        if (window->is_visible()) {
            window->check_scale();
            window->hold_least_size_to_its_monitor();
            window->report_shown_part();
        }
    }
    // There is no observer until set_observer is called. The windows are brought up to date before
    // it hears of the change.
    if (m_observer)
        m_observer->on_display_changed();
}

void WebWindows::on_work_area_changed()
{
    for (auto* window : m_windows) {
        if (window->is_visible()) {
            window->hold_least_size_to_its_monitor();
            window->report_shown_part();
        }
    }
}

} // namespace tavix::desktop
