/*
 * Declares the observer that the engine registers with the window system while connecting and
 * removes in its destructor.
 */
#pragma once

#include "desktop/window_system.h"
#include "lib/dispatcher.h"
#include "windows/windows.h"

namespace tavix::lib {

/// Hands what happens to the windows to those who care.
class WindowEvents final : public desktop::WindowObserver {
public:
    WindowEvents(windows::Windows& windows, Dispatcher& dispatcher)
        : m_windows(windows)
        , m_dispatcher(dispatcher)
    {}

    void on_call(desktop::PageCall call) override;
    void on_page_loaded(desktop::Window& window) override;
    void on_close_requested(desktop::Window& window) override;
    void on_moved_or_resized(desktop::Window& window) override;
    void on_scale_changed(desktop::Window& window) override;
    void on_display_changed() override;

private:
    // Held by reference: the engine declares both before this object, so they are destroyed after
    // it.
    windows::Windows& m_windows;
    Dispatcher& m_dispatcher;
};

} // namespace tavix::lib
