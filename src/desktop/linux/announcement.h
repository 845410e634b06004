#pragma once

#include <atk/atk.h>

#include <string>

namespace tavix::desktop {

/// A notification of a window's own on the accessibility bus, out of its page: what it says, a screen
/// reader speaks at once, wherever the focus is. WebKit tells of no live region, nor of an alert
/// that appears.
class Announcement {
public:
    explicit Announcement(AtkObject* window);
    Announcement(const Announcement&) = delete;
    Announcement& operator=(const Announcement&) = delete;
    ~Announcement();

    void say(const std::string& text);
    /// The language that it speaks in, as the window's page does.
    void set_language(const std::string& code);

private:
    AtkObject* m_object;
};

} // namespace tavix::desktop
