/*
 * Calls a function when a letter's key is pressed with Control and Alt, whichever window has the
 * focus. A key code other than 0 marks the grab as held.
 */
#pragma once

#include "desktop/global_key.h"

#include <gdk/gdk.h>

namespace tavix::desktop {

/// A key grabbed on the X server's root window.
class X11Key final : public GlobalKey {
public:
    X11Key() = default;
    X11Key(const X11Key&) = delete;
    X11Key& operator=(const X11Key&) = delete;
    ~X11Key() override { release(); }

    Result<void> grab(char letter, std::function<void()> on_press) override;
    void release() override;
    bool is_grabbed() const override { return m_code != 0; }

private:
    static GdkFilterReturn filter(GdkXEvent* event, GdkEvent*, gpointer data);

    int m_code = 0;
    bool m_held = false;
    std::function<void()> m_on_press;
};

} // namespace tavix::desktop
