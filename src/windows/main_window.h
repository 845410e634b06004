#pragma once

#include "desktop/desktop.h"
#include "store/settings_records.h"
#include "windows/book.h"
#include "windows/prewarm.h"
#include "windows/restartable_timer.h"
#include "windows/secondary_windows.h"

namespace tavix::windows {

/// The window of the List and the calendar: made once, then only shown and hidden.
class MainWindow {
public:
    MainWindow(desktop::Desktop& desktop, store::Store& store, Book& book, SecondaryWindows& secondary,
               Prewarm& prewarm)
        : m_desktop(desktop)
        , m_store(store)
        , m_book(book)
        , m_secondary(secondary)
        , m_prewarm(prewarm)
        , m_covering_check(desktop.loop)
    {}

    /// Makes the window, hidden, where the user left it. One that exists is destroyed first.
    void create_at_place();

    /// Brings the window to the user, now or as soon as its page is ready.
    void summon();

    /// Its page is ready.
    void shown(desktop::Window& main);

    /// Hides the window while this device is signed in; otherwise ends the program.
    void close(desktop::Window& main);

    /// Follows the window where it goes: restored from maximized, it is held on screen, and its place is noted.
    void moved_or_resized(desktop::Window& main);

    /// Notes where the window is, once the user has moved or resized it since it was put at its saved
    /// place. Nothing is written before `save_place`.
    void remember_place(const desktop::Window& main);
    void save_place();

    void set_badge(std::size_t count);

    /// Tells at once of the data files found damaged while the window shows; else they wait for it to show.
    void tell_of_damaged_files();

private:
    void bring_forward(desktop::Window& main);
    bool waits_to_be_maximized(desktop::Window& main);
    void maximize_instead_of_covering();
    void cover_again_unless_maximized();
    void tell_of_files_not_read();
    void show_tray_hint();

    desktop::Desktop& m_desktop;
    store::Store& m_store;
    Book& m_book;
    SecondaryWindows& m_secondary;
    Prewarm& m_prewarm;

    bool m_ready = false;
    bool m_wanted = false;
    bool m_hinted = false;
    /// Whether the person has been told, if need be, that their settings couldn't be read.
    bool m_settings_checked = false;
    /// The same for the subscribed calendars.
    bool m_calendars_checked = false;
    bool m_maximized = false;
    /// Where the window was moved off the whole of its monitor, to be maximized once it stands there.
    std::optional<desktop::Rect> m_maximizing_from;
    RestartableTimer m_covering_check;
    /// Where it covered its monitor before it was moved within it to be maximized.
    std::optional<desktop::Rect> m_covered;
    /// The window manager maximizes no such window, and covering its monitor it stands as any other.
    bool m_covers_unmaximized = false;
    /// Where the window last stood while it was neither maximized nor minimized.
    std::optional<desktop::Rect> m_normal_bounds;
    std::size_t m_badge = 0;
    std::optional<store::Place> m_pending_place;
    /// Where the window was put for its saved place, until the user moves or resizes it. Standing so,
    /// it may be smaller or elsewhere than the place asks, for a monitor that is gone or small, or a
    /// larger text; the saved place then stays for when they are back.
    std::optional<desktop::Rect> m_restored;
};

} // namespace tavix::windows
