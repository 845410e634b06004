#pragma once

#include "desktop/desktop.h"
#include "windows/main_window.h"
#include "windows/secondary_windows.h"

namespace tavix::windows {

/// The program's icon in the notification area, with its count, its tooltip and its menu.
class TrayIcon {
public:
    TrayIcon(desktop::Desktop& desktop, store::Store& store, MainWindow& main, SecondaryWindows& secondary)
        : m_desktop(desktop)
        , m_store(store)
        , m_main(main)
        , m_secondary(secondary)
    {}

    /// Puts the icon up. From then on its menu follows the language and the account.
    void show();

    void set_tooltip(std::size_t open_count);
    void set_badge(std::size_t count);

    /// Makes the menu anew, for the present language, account and look of the desktop.
    void build_menu();

private:
    int icon_size() const;
    bool is_signed_in() const;

    desktop::Desktop& m_desktop;
    store::Store& m_store;
    MainWindow& m_main;
    SecondaryWindows& m_secondary;

    bool m_offers_settings = false;
    std::size_t m_count = 0;
    int m_size = 0;
};

} // namespace tavix::windows
