#pragma once

#include "windows/main_window.h"
#include "windows/restartable_timer.h"
#include "windows/tray_icon.h"

namespace tavix::windows {

/// Once the monitors and the desktop's look have stopped changing, draws the tray menu again and
/// remakes the hidden windows whose scale changed. A visible page redraws itself.
class DisplayWatch {
public:
    DisplayWatch(desktop::MainLoop& loop, Book& book, MainWindow& main, Prewarm& prewarm, TrayIcon& tray)
        : m_quiet(loop)
        , m_book(book)
        , m_main(main)
        , m_prewarm(prewarm)
        , m_tray(tray)
        , m_monitors(book.system().monitors())
    {}

    void on_display_changed();

private:
    void remake_rescaled_windows();
    void hold_windows_on_screen();

    RestartableTimer m_quiet;
    Book& m_book;
    MainWindow& m_main;
    Prewarm& m_prewarm;
    TrayIcon& m_tray;
    /// The monitors as they were when the display last settled.
    std::vector<desktop::Monitor> m_monitors;
};

} // namespace tavix::windows
