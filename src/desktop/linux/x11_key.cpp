#include "desktop/linux/x11_key.h"

#include <gdk/gdkx.h>

#include <array>
#include <utility>

namespace tavix::desktop {

namespace {

constexpr unsigned control_and_alt = ControlMask | Mod1Mask;

/// X counts Caps Lock and Num Lock as modifiers, so each of their states needs its own grab.
constexpr std::array<unsigned, 4> lock_states{0, LockMask, Mod2Mask, LockMask | Mod2Mask};

} // namespace

Result<void> X11Key::grab(char letter, std::function<void()> on_press)
{
    GdkDisplay* display = gdk_display_get_default();
    if (!GDK_IS_X11_DISPLAY(display))
        return fail("global keys need an X server");
    Display* server = GDK_DISPLAY_XDISPLAY(display);
    release();
    m_code = XKeysymToKeycode(server, static_cast<KeySym>(letter));
    if (m_code == 0)
        return fail("the keyboard has no such key");
    m_on_press = std::move(on_press);
    gdk_window_add_filter(gdk_get_default_root_window(), filter, this);

    gdk_x11_display_error_trap_push(display);
    for (const unsigned locks : lock_states) {
        XGrabKey(server, m_code, control_and_alt | locks, DefaultRootWindow(server), False, GrabModeAsync,
                 GrabModeAsync);
    }
    if (gdk_x11_display_error_trap_pop(display) != 0) {
        release();
        return fail("another program holds it");
    }
    return {};
}

void X11Key::release()
{
    if (!is_grabbed())
        return;
    Display* server = gdk_x11_get_default_xdisplay();
    for (const unsigned locks : lock_states)
        XUngrabKey(server, m_code, control_and_alt | locks, DefaultRootWindow(server));
    XFlush(server);
    gdk_window_remove_filter(gdk_get_default_root_window(), filter, this);
    m_code = 0;
    m_held = false;
}

GdkFilterReturn X11Key::filter(GdkXEvent* event, GdkEvent*, gpointer data)
{
    auto& self = *static_cast<X11Key*>(data);
    const auto& key = static_cast<const XEvent*>(event)->xkey;
    if ((key.type != KeyPress && key.type != KeyRelease) || std::cmp_not_equal(key.keycode, self.m_code))
        return GDK_FILTER_CONTINUE;
    // A held key repeats its press.
    const bool was_held = std::exchange(self.m_held, key.type == KeyPress);
    if (self.m_held && !was_held)
        self.m_on_press();
    return GDK_FILTER_REMOVE;
}

} // namespace tavix::desktop
