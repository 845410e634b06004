#pragma once

#include "desktop/main_loop.h"
#include "desktop/window_system.h"

#include <string_view>

namespace tavix::desktop {

class MemoryWindows;

/// A window that only remembers what it was told.
class MemoryWindow final : public Window {
public:
    MemoryWindow(MemoryWindows& system, WindowOptions made_with);
    MemoryWindow(const MemoryWindow&) = delete;
    MemoryWindow& operator=(const MemoryWindow&) = delete;
    ~MemoryWindow() override;

    const std::string& label() const override { return options.label; }

    bool is_visible() const override { return m_visible; }
    bool is_focused() const override;
    bool is_minimized() const override { return m_minimized; }
    bool is_maximized() const override { return m_maximized; }
    Rect bounds() const override { return m_bounds; }
    std::optional<Monitor> monitor() const override;

    void show() override;
    void hide() override;
    void focus() override;
    void show_topmost() override;
    void minimize() override { m_minimized = true; }
    void toggle_maximized() override { m_maximized = !m_maximized; }
    void move(Point origin) override;
    void resize(Size size) override;
    void start_dragging() override {}
    void announce(const std::string& text) override { announced.push_back(text); }
    void set_language(const std::string& code) override { language = code; }

    void set_enabled(bool value) override { enabled = value; }
    void set_owner(Window* window) override { owner = window ? window->label() : ""; }
    void set_cloaked(bool value) override { cloaked = value; }
    void set_icon(std::span<const Image> sizes) override { icon.assign(sizes.begin(), sizes.end()); }

    const WindowOptions options;
    bool enabled = true;
    bool cloaked = false;
    bool topmost = false;
    /// The owner's label; empty for none.
    std::string owner;
    std::vector<Image> icon;
    std::vector<std::string> announced;
    std::string language;

private:
    MemoryWindows& m_system;
    Rect m_bounds;
    bool m_visible = false;
    bool m_minimized = false;
    bool m_maximized = false;
};

/// Windows without a screen. Each "loads its page" at the loop's next turn, but no page ever calls.
class MemoryWindows final : public WindowSystem {
public:
    explicit MemoryWindows(MainLoop& loop)
        : m_loop(loop)
    {}

    void set_observer(WindowObserver* value) override { observer = value; }
    Result<std::unique_ptr<Window>> create(const WindowOptions& options) override;
    std::vector<Monitor> monitors() const override { return screens; }
    void set_theme(Theme value) override { theme = value; }
    bool is_desktop_dark() const override { return desktop_dark; }
    std::chrono::milliseconds double_click_time() const override { return std::chrono::milliseconds(400); }
    void beep() override { ++beeps; }

    /// The window with this label, or null.
    MemoryWindow* find(std::string_view label) const;

    /// The labels of the windows that exist, oldest first.
    std::vector<std::string> labels() const;

    WindowObserver* observer = nullptr;
    /// Hears "created", "shown", "hidden" and "destroyed", each with the window's label.
    std::function<void(std::string_view change, const std::string& label)> on_change;
    std::vector<Monitor> screens{{.area = {{0, 0}, {1920, 1080}}, .work_area = {{0, 0}, {1920, 1040}}}};
    /// The label of the window that has the focus.
    std::string focused;
    Theme theme = Theme::System;
    bool desktop_dark = false;
    int beeps = 0;

private:
    friend class MemoryWindow;

    void report(std::string_view change, const Window& window) const;

    MainLoop& m_loop;
    std::vector<MemoryWindow*> m_windows;
};

} // namespace tavix::desktop
