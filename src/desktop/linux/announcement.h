#pragma once

#include <atk/atk.h>

#include <deque>
#include <string>

namespace tavix::desktop {

/// A notification of a window's own on the accessibility bus, out of its page: what it says, a screen
/// reader speaks at once, wherever the focus is. WebKit tells of no live region, nor of an alert
/// that appears.
///
/// A screen reader asks a notification for its words when it comes to the event, which may be after
/// the window has said something else: so each thing said is a notification of its own, whose words
/// never change, and the last few stay for a reader that is behind.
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
    static constexpr std::size_t kept = 16;

    AtkObject* m_window;
    std::string m_language;
    std::deque<AtkObject*> m_said; ///< The newest last; holds a reference to each.
};

} // namespace tavix::desktop
