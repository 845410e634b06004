#pragma once

#include "desktop/desktop.h"
#include "windows/asked_by.h"
#include "windows/book.h"
#include "windows/prewarm.h"

#include <map>
#include <optional>

namespace tavix::windows {

/// Settings, the profile, the form, its pop-up and the detail.
///
/// Opening one only marks it. Its page finds the mark, draws its view and then reports `shown`, so
/// that no window is ever seen empty. Closing one only hides it.
class SecondaryWindows {
public:
    /// Settings opened from the tray stands on its own; otherwise it belongs to the main window.
    enum class OpenedFrom { Page, Tray };

    SecondaryWindows(desktop::Desktop& desktop, Book& book, Prewarm& prewarm)
        : m_desktop(desktop)
        , m_book(book)
        , m_prewarm(prewarm)
    {}

    void open(std::string_view label, AskedBy asked = AskedBy::Pointer);
    void open_settings(OpenedFrom from, AskedBy asked = AskedBy::Pointer);

    /// How the window was asked for, if it was opened since its page last asked.
    std::optional<AskedBy> take_open(std::string_view label);

    /// Places the window over the main one and shows it. The main window then waits for it.
    void shown(desktop::Window& window);

    void close(desktop::Window& window);

    /// Destroys all but a Settings window that stands on its own.
    void destroy_all();

    /// The first visible window that the main window waits for, or null.
    desktop::Window* waited_for() const;

private:
    bool stands_alone(std::string_view label) const { return label == settings_label && m_settings_from_tray; }
    void show_over(desktop::Window& window, desktop::Window& main);
    void refocus_detail();
    void close_popup(desktop::Window& popup);

    desktop::Desktop& m_desktop;
    Book& m_book;
    Prewarm& m_prewarm;
    std::map<std::string, AskedBy, std::less<>> m_opened;
    bool m_settings_from_tray = false;
};

} // namespace tavix::windows
