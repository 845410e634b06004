#pragma once

#include "desktop/geometry.h"
#include "desktop/image.h"

#include <optional>
#include <span>
#include <string>

namespace tavix::desktop {

/// A frameless window that shows the program's page. UI thread only.
///
/// It has no frame, so its bounds are those of its page. Changes are best effort: the window
/// manager has the last word.
class Window {
public:
    virtual ~Window() = default;

    virtual const std::string& label() const = 0;

    virtual bool is_visible() const = 0;
    virtual bool is_focused() const = 0;
    virtual bool is_minimized() const = 0;
    virtual bool is_maximized() const = 0;
    virtual Rect bounds() const = 0;
    /// The monitor that holds most of the window, else the primary one.
    virtual std::optional<Monitor> monitor() const = 0;

    /// Shows the window, also a minimized one, without giving it the focus.
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void focus() = 0;
    /// Shows the window above all others without giving it the focus.
    virtual void show_topmost() = 0;
    virtual void minimize() = 0;
    virtual void toggle_maximized() = 0;
    virtual void move(Point origin) = 0;
    virtual void resize(Size size) = 0;
    /// Lets the mouse move the window until its button is released.
    virtual void start_dragging() = 0;
    /// Has assistive technology say this at once, as a notification in the window, the focus staying
    /// where it is. A window that is not on screen says nothing.
    virtual void announce(const std::string& text) = 0;
    /// The language of the window's page, a code such as "de", in which assistive technology is told
    /// that the window and what it announces speak.
    virtual void set_language(const std::string& code) = 0;

    /// A disabled window takes no input and cannot be closed by the user.
    virtual void set_enabled(bool enabled) = 0;
    /// An owned window stays above its owner. Null for none.
    virtual void set_owner(Window* owner) = 0;
    /// A cloaked window is laid out and painted, but cannot be seen.
    virtual void set_cloaked(bool cloaked) = 0;
    /// Sets the icon that task bars and switchers show, in several sizes.
    virtual void set_icon(std::span<const Image> sizes) = 0;
};

} // namespace tavix::desktop
