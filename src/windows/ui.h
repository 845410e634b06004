#pragma once

#include "windows/alert_windows.h"
#include "windows/display_watch.h"
#include "windows/popup.h"
#include "windows/windows.h"

#include <functional>

namespace tavix::windows {

/// All that the program knows of its windows. Only the UI thread touches it, so none of it has a lock.
struct Windows::Ui {
    Ui(desktop::Desktop& services, store::Store& data)
        : desktop(services)
        , store(data)
    {}

    desktop::Desktop& desktop;
    store::Store& store;

    Book book{desktop.windows, store};
    Prewarm prewarm{book, desktop.loop};
    SecondaryWindows secondary{desktop, book, prewarm};
    Popup popup{book, desktop.loop};
    AlertWindows alerts{book, desktop.loop};
    MainWindow main{desktop, store, book, secondary, prewarm};
    TrayIcon tray{desktop, store, main, secondary};
    DisplayWatch display_watch{desktop.loop, book, main, prewarm, tray};

    /// Told when an alert window is closed; not when it is only destroyed.
    std::function<void(store::ItemNumber)> on_alert_closed;
};

} // namespace tavix::windows
