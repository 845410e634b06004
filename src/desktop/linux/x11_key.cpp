#include "desktop/linux/x11_key.h"

#include <X11/XKBlib.h>
#include <gdk/gdkx.h>

#include <array>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace tavix::desktop {

namespace {

constexpr unsigned control_and_alt = ControlMask | Mod1Mask;

/// X counts Caps Lock and Num Lock as modifiers, so each of their states needs its own grab.
constexpr std::array<unsigned, 4> lock_states{0, LockMask, Mod2Mask, LockMask | Mod2Mask};

/// The name that the keyboard description gives the key that bears a letter on a US keyboard: "AD04" for R.
std::string place_of(char letter)
{
    constexpr std::array<std::pair<std::string_view, std::string_view>, 3> rows{
        {{"AD", "qwertyuiop"}, {"AC", "asdfghjkl"}, {"AB", "zxcvbnm"}}};
    const auto lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    for (const auto& [row, letters] : rows)
        if (const auto at = letters.find(lower); at != std::string_view::npos)
            return std::string(row).append(at < 9 ? "0" : "").append(std::to_string(at + 1));
    return {};
}

/// The key at a letter's place, for a keyboard whose layouts bear no Latin letters at all.
KeyCode key_at_place_of(Display* server, char letter)
{
    const std::string place = place_of(letter);
    XkbDescPtr keyboard = XkbGetMap(server, 0, XkbUseCoreKbd);
    if (place.empty() || !keyboard)
        return 0;
    KeyCode found = 0;
    if (XkbGetNames(server, XkbKeyNamesMask, keyboard) == Success && keyboard->names && keyboard->names->keys) {
        for (int code = keyboard->min_key_code; code <= keyboard->max_key_code && found == 0; ++code) {
            const char* name = keyboard->names->keys[code].name;
            if (std::string_view(name, strnlen(name, XkbKeyNameLength)) == place)
                found = static_cast<KeyCode>(code);
        }
    }
    XkbFreeKeyboard(keyboard, 0, True);
    return found;
}

} // namespace

Result<void> X11Key::grab(char letter, std::function<void()> on_press)
{
    GdkDisplay* display = gdk_display_get_default();
    if (!GDK_IS_X11_DISPLAY(display))
        return fail("global keys need an X server");
    Display* server = GDK_DISPLAY_XDISPLAY(display);
    release();
    m_code = XKeysymToKeycode(server, static_cast<KeySym>(letter));
    // A Russian or Greek keyboard alone bears no Latin letters, yet a person finds the key by them.
    if (m_code == 0)
        m_code = key_at_place_of(server, letter);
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
