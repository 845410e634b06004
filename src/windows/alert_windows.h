#pragma once

#include "windows/book.h"
#include "windows/restartable_timer.h"

#include <deque>

namespace tavix::windows {

/// The alert windows. They are made one after the other: all pages share a process, so fifty made at
/// once would hold up the first of them, and every other window, until the last had loaded.
class AlertWindows {
public:
    AlertWindows(Book& book, desktop::MainLoop& loop)
        : m_book(book)
        , m_load_wait(loop)
    {}

    /// Raises the window with this label, or has it made. Its page then shows it.
    void show(const std::string& label);

    /// Does not make the window after all.
    void cancel(std::string_view label);

    void on_page_loaded(std::string_view label);

    /// Puts an alert window whose page is ready in the middle of its monitor, or a step aside from
    /// there for each alert window already on screen that it would hide.
    void place(desktop::Window& window) const;

    /// Whether a window is still to be made or to load.
    bool is_busy() const { return m_load_wait.is_running(); }

private:
    void make_next();

    Book& m_book;
    RestartableTimer m_load_wait;
    std::deque<std::string> m_waiting;
    std::string m_loading;
};

} // namespace tavix::windows
