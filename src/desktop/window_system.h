#pragma once

#include "base/result.h"
#include "desktop/window.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::desktop {

enum class Theme { System, Light, Dark };

/// What a window is for, which decides how the window manager treats it.
enum class WindowRole {
    /// Resizable, with an entry in the task bar.
    Main,
    /// Of a fixed size and without an entry in the task bar.
    Dialog,
    /// Like a dialog, and placed to the pixel beside a control.
    Popup,
    /// Of a fixed size, above other windows, with an entry in the task bar.
    Alert,
};

/// How a window is made. Every window starts hidden and without the focus.
struct WindowOptions {
    std::string label;
    std::string title;
    WindowRole role = WindowRole::Dialog;
    /// In logical pixels.
    Size size;
    /// In logical pixels.
    Size minimum_size;
    /// Whether the page may read the clipboard.
    bool reads_clipboard = false;
};

/// One call of a command by a page.
struct PageCall {
    /// The label of the calling window.
    std::string window;
    std::string command;
    /// JSON text of an object.
    std::string arguments;
    /// Takes the answer's JSON text or an error text: exactly once, from any thread.
    std::function<void(Result<std::string>)> answer;
};

/// Hears what happens to the windows, on the UI thread.
class WindowObserver {
public:
    virtual ~WindowObserver() = default;

    virtual void on_call(PageCall call) = 0;
    virtual void on_page_loaded(Window& window) = 0;
    /// The user asked to close the window. It stays unless the observer hides or destroys it.
    virtual void on_close_requested(Window& window) = 0;
    virtual void on_moved_or_resized(Window& window) = 0;
    virtual void on_scale_changed(Window& window) = 0;
    /// The monitors or the desktop's look changed. These come in bursts.
    virtual void on_display_changed() = 0;
};

/// Makes windows and knows the screen. UI thread only.
class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    virtual void set_observer(WindowObserver* observer) = 0;

    /// Makes a window and starts loading its page. It goes when the object goes.
    virtual Result<std::unique_ptr<Window>> create(const WindowOptions& options) = 0;

    /// The monitors, the primary one first.
    virtual std::vector<Monitor> monitors() const = 0;

    /// Sets the colour scheme of every window, now and later.
    virtual void set_theme(Theme theme) = 0;
    /// Whether the desktop itself is dark, whatever theme the program has.
    virtual bool is_desktop_dark() const = 0;

    virtual std::chrono::milliseconds double_click_time() const = 0;
    virtual void beep() = 0;
};

} // namespace tavix::desktop
