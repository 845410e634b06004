#pragma once

#include "windows/book.h"
#include "windows/popup_request.h"
#include "windows/restartable_timer.h"

namespace tavix::windows {

/// The form's pop-up. It is shown cloaked, and revealed once its page has painted at its new size.
class Popup {
public:
    Popup(Book& book, desktop::MainLoop& loop)
        : m_book(book)
        , m_reveal(loop)
    {}

    void show(desktop::Window& popup, const PopupRequest& request);
    void reveal(std::string_view label);

private:
    Book& m_book;
    RestartableTimer m_reveal;
};

} // namespace tavix::windows
