#include "windows/display_watch.h"

#include "base/log.h"

namespace tavix::windows {

namespace {

constexpr std::chrono::seconds quiet_period(1);

} // namespace

void DisplayWatch::on_display_changed()
{
    m_quiet.start(quiet_period, [this] {
        hold_windows_on_screen();
        remake_rescaled_windows();
        m_tray.build_menu();
    });
}

/// A monitor unplugged, made smaller or moved takes no window with it: what stood on it comes back
/// whole onto one that is left. Windows that stand partly off the monitors while these stay as they
/// are stand so by the person's choice.
void DisplayWatch::hold_windows_on_screen()
{
    auto monitors = m_book.system().monitors();
    if (monitors == m_monitors)
        return;
    m_monitors = std::move(monitors);
    // The window manager keeps a maximized window on a monitor itself.
    for (auto* window : m_book.visible()) {
        if (!window->is_maximized())
            hold_on_screen(*window, m_monitors);
    }
}

void DisplayWatch::remake_rescaled_windows()
{
    if (m_book.is_hidden_at_old_scale(main_label)) {
        log::lib.info("display scale changed: the hidden main window made again");
        m_main.create_at_place();
        return;
    }
    bool any_destroyed = false;
    for (const auto label : secondary_labels) {
        if (m_book.is_hidden_at_old_scale(label)) {
            m_book.destroy(label);
            any_destroyed = true;
        }
    }
    if (any_destroyed && m_book.find_visible(main_label)) {
        log::lib.info("display scale changed: Settings and the form made again");
        m_prewarm.start();
    }
}

} // namespace tavix::windows
