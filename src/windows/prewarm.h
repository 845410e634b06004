#pragma once

#include "windows/book.h"
#include "windows/labels.h"
#include "windows/restartable_timer.h"

namespace tavix::windows {

/// Makes the secondary windows ahead of need, so that they open at once: hidden, one after the
/// other, and never while a window that the user asked for is on its way.
class Prewarm {
public:
    Prewarm(Book& book, desktop::MainLoop& loop)
        : m_book(book)
        , m_open_wait(loop)
        , m_load_wait(loop)
    {}

    /// Goes through the secondary windows from the first, for as long as the main window is visible.
    void start();

    void on_open_asked();
    void on_open_shown();
    void on_page_loaded(std::string_view label);

private:
    void advance();

    Book& m_book;
    RestartableTimer m_open_wait;
    RestartableTimer m_load_wait;
    std::size_t m_next = secondary_labels.size();
    std::string_view m_loading;
};

} // namespace tavix::windows
