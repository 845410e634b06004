#pragma once

#include "base/result.h"
#include "desktop/desktop.h"
#include "windows/asked_by.h"
#include "windows/labels.h"
#include "windows/popup_request.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tavix::store {
class Store;
}

namespace tavix::windows {

/// The item, and perhaps one occurrence of it, that the detail window is to show.
struct DetailRequest {
    store::ItemNumber number;
    std::optional<std::string> at;
};

/// The program's windows and its tray icon, as commands and background threads see them.
///
/// Any thread may call it. Unless a member says that it waits, it only posts its work to the UI
/// thread, where it is done in the order of the calls, so it is safe under any lock.
class Windows {
public:
    Windows(desktop::Desktop& desktop, store::Store& store);
    ~Windows();

    /// Opens a secondary window, or sends it "open" when it exists. Its page then shows it.
    void open(std::string_view label, AskedBy asked = AskedBy::Pointer);
    void open_settings(AskedBy asked = AskedBy::Pointer);
    void open_detail(DetailRequest request, AskedBy asked = AskedBy::Pointer);
    std::optional<DetailRequest> detail_request() const;

    /// Opens or raises an item's alert window, without the focus, and beeps.
    void show_alert(store::ItemNumber number);

    /// Closes a window as the user would. Closing an alert window completes an item that is still
    /// Due, so change its status first.
    void close(std::string_view label);

    /// Removes a window without what closing it would mean.
    void destroy(std::string_view label);

    /// Gives every window the theme that the settings hold now.
    void apply_theme();

    /// Puts the count on the tray icon and the main window's icon. Draws only when it changed.
    void set_badge(std::size_t count);

    /// Tells of the data files found damaged, in the main window if it is showing, else once it shows.
    void tell_of_damaged_files();

    /// Sets the tray's tooltip, in the current language, to the number of open reminders.
    void set_tray_tooltip(std::size_t open_count);

    /// Takes or releases Ctrl+Alt+R. Waits for the UI thread.
    Result<void> register_quick_key(bool on);

    /// Whether any window is on screen, or an alert on its way there. Waits for the UI thread.
    bool any_visible();

    /// A page has drawn its view: places and shows its window.
    void shown(std::string_view label);

    /// Sizes the pop-up, places it beside its control and shows it cloaked.
    void popup_show(std::string_view label, const PopupRequest& request);

    /// What lives on the UI thread; only that thread may use it.
    struct Ui;
    Ui& ui() { return *m_ui; }

private:
    /// Posts work on the window that has this label by then, if any.
    void post_for(std::string_view label, std::function<void(desktop::Window&)> work);

    desktop::MainLoop& m_loop;
    std::unique_ptr<Ui> m_ui;

    mutable std::mutex m_detail_mutex;
    std::optional<DetailRequest> m_detail_request;
};

} // namespace tavix::windows
