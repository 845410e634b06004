#pragma once

#include "desktop/events.h"
#include "desktop/linux/alert_sound.h"
#include "desktop/linux/color_scheme.h"
#include "desktop/linux/web_context.h"
#include "desktop/linux/work_area_watch.h"
#include "desktop/main_loop.h"
#include "desktop/window_system.h"

#include <gtk/gtk.h>

#include <string_view>
#include <vector>

namespace tavix::desktop {

class WebWindow;

/// The window system of GTK and WebKitGTK. It hands the program's events to the pages.
class WebWindows final : public WindowSystem {
public:
    WebWindows(MainLoop& loop, Events& events, WebContext& web_context, GDBusConnection* bus);
    WebWindows(const WebWindows&) = delete;
    WebWindows& operator=(const WebWindows&) = delete;
    ~WebWindows() override;

    void set_observer(WindowObserver* observer) override { m_observer = observer; }
    Result<std::unique_ptr<Window>> create(const WindowOptions& options) override;
    std::vector<Monitor> monitors() const override;
    void set_theme(Theme theme) override;
    bool is_desktop_dark() const override { return m_color_scheme.is_desktop_dark(); }
    std::chrono::milliseconds double_click_time() const override;
    void beep() override;

    /// The GTK window with this label, or null.
    GtkWindow* gtk_window(std::string_view label) const;

    // For the windows themselves

    MainLoop& loop() const { return m_loop; }
    WebContext& web_context() const { return m_web_context; }
    WindowObserver& observer() const { return *m_observer; }
    void forget(WebWindow& window);
    /// Gives the focus that a disabled window got to the window that it is waiting for.
    void pass_focus_on(const WebWindow& disabled);

private:
    void deliver(const Event& event);
    void repaint_grounds();
    void on_display_changed();
    void on_work_area_changed();

    MainLoop& m_loop;
    WebContext& m_web_context;
    ColorScheme m_color_scheme;
    AlertSound m_sound;
    WorkAreaWatch m_work_areas;
    WindowObserver* m_observer = nullptr;
    std::vector<WebWindow*> m_windows;
};

} // namespace tavix::desktop
