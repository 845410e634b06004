#pragma once

#include "desktop/image.h"

#include <functional>
#include <string>
#include <vector>

namespace tavix::desktop {

/// An entry of the tray menu; one without an action is a separator.
struct MenuItem {
    std::string text;
    Image icon;
    std::function<void()> action;
};

/// The program's icon in the notification area. A desktop without one is not an error: the icon
/// appears when one does. UI thread only.
class Tray {
public:
    virtual ~Tray() = default;

    /// Puts the icon up. A left click on it calls `on_click`.
    virtual void show(std::function<void()> on_click) = 0;

    /// The size, in physical pixels, at which the icon is best drawn.
    virtual int icon_size() const = 0;

    virtual void set_icon(const Image& icon) = 0;
    virtual void set_tooltip(const std::string& text) = 0;
    virtual void set_menu(std::vector<MenuItem> items) = 0;

    /// Whether the desktop has a tray for the icon now.
    virtual bool has_place() const = 0;
};

} // namespace tavix::desktop
