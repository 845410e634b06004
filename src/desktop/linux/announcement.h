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

/// Has the object tell assistive technology that it speaks this language (a code such as "de" or
/// "pt-BR"), so that a reader takes that language's voice and rules for its name. Left alone, ATK
/// gives every object the process's locale, which is the PC's, not the program's.
void set_object_language(AtkObject* object, const std::string& code);

} // namespace tavix::desktop
