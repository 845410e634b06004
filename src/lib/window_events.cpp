/*
 * Passes each window event on to the object that deals with it, calls from pages to the dispatcher
 * and the rest to the windows.
 */
#include "lib/window_events.h"

#include "windows/ui.h"

namespace tavix::lib {

void WindowEvents::on_call(desktop::PageCall call)
{
    m_dispatcher.dispatch(std::move(call));
}

void WindowEvents::on_page_loaded(desktop::Window& window)
{
    m_windows.ui().prewarm.on_page_loaded(window.label());
    m_windows.ui().alerts.on_page_loaded(window.label());
}

void WindowEvents::on_close_requested(desktop::Window& window)
{
    m_windows.close(window.label());
}

void WindowEvents::on_moved_or_resized(desktop::Window& window)
{
    // Other windows send this event too, but only the main one is followed here.
    if (window.label() == windows::main_label)
        m_windows.ui().main.moved_or_resized(window);
}

void WindowEvents::on_scale_changed(desktop::Window& window)
{
    m_windows.ui().book.note_scale(window);
}

void WindowEvents::on_display_changed()
{
    m_windows.ui().display_watch.on_display_changed();
}

} // namespace tavix::lib
