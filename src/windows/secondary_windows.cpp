#include "windows/secondary_windows.h"

#include "windows/placement.h"

#include <algorithm>

namespace tavix::windows {

void SecondaryWindows::open(std::string_view label, AskedBy asked)
{
    // Asked again before its page looked, the window goes by the latest ask.
    m_opened.insert_or_assign(std::string(label), asked);
    m_prewarm.on_open_asked();
    if (m_book.find(label)) {
        m_desktop.events.emit_to(label, "open");
    } else if (m_book.find(main_label)) {
        m_book.create(label, main_label);
        m_prewarm.start();
    }
}

void SecondaryWindows::open_settings(OpenedFrom from, AskedBy asked)
{
    if (auto* settings = m_book.find_visible(settings_label)) {
        focus_window(*settings);
        return;
    }
    m_settings_from_tray = from == OpenedFrom::Tray;
    open(settings_label, asked);
}

std::optional<AskedBy> SecondaryWindows::take_open(std::string_view label)
{
    const auto opened = m_opened.extract(std::string(label));
    return opened ? std::optional(opened.mapped()) : std::nullopt;
}

void SecondaryWindows::shown(desktop::Window& window)
{
    if (auto* main = m_book.find(main_label))
        show_over(window, *main);
    m_prewarm.on_open_shown();
}

void SecondaryWindows::show_over(desktop::Window& window, desktop::Window& main)
{
    const auto& label = window.label();
    if (label == settings_label)
        m_book.set_owner(window, stands_alone(label) ? "" : main_label);
    // Settings shows again where it stood, whichever section it shows: its page fits its height to the
    // section, and it grows downwards from a top that stays.
    const auto kept = label == settings_label ? m_book.kept_place(window) : std::nullopt;
    auto at = window.bounds();
    if (kept) {
        at = held_on_screen({*kept, at.size}, m_book.system().monitors());
    } else if (const auto monitor = main.monitor()) {
        // Made to fit the monitor that it was made on, it may be larger than the one that it shows on.
        const auto& work = monitor->work_area;
        at.size = {std::min(at.size.width, work.size.width), std::min(at.size.height, work.size.height)};
        at.origin = centred_over(main.bounds(), at.size, work);
    }
    if (at.size != window.bounds().size)
        window.resize(at.size);
    window.move(at.origin);
    window.show();
    focus_window(window);

    if (label == detail_label)
        m_desktop.loop.post_after(m_desktop.windows.double_click_time(), [this] { refocus_detail(); });
    else if (!stands_alone(label))
        main.set_enabled(false);
}

/// The calendar opens the detail on the first click of a double click. The second must still reach
/// the main window, and so takes the focus there.
void SecondaryWindows::refocus_detail()
{
    auto* main = m_book.find(main_label);
    auto* detail = m_book.find_visible(detail_label);
    if (!main || !detail)
        return;
    main->set_enabled(false);
    if (main->is_focused())
        focus_window(*detail);
}

void SecondaryWindows::close(desktop::Window& window)
{
    if (window.label() == popup_label) {
        close_popup(window);
        return;
    }
    const bool stood_alone = stands_alone(window.label());
    if (window.label() == settings_label) {
        m_settings_from_tray = false;
        m_book.keep_place(window);
    }

    auto* main = m_book.find(main_label);
    if (main && !stood_alone) {
        main->set_enabled(true);
        focus_window(*main);
    }
    if (main && window.label() == detail_label)
        m_desktop.events.emit("detail-closed");
    window.hide();
    if (main && stood_alone && !main->is_visible())
        destroy_all();
}

void SecondaryWindows::close_popup(desktop::Window& popup)
{
    if (auto* form = m_book.find(form_label); form && popup.is_focused())
        focus_window(*form);
    popup.hide();
}

void SecondaryWindows::destroy_all()
{
    for (const auto label : secondary_labels) {
        if (!stands_alone(label))
            m_book.destroy(label);
    }
}

desktop::Window* SecondaryWindows::waited_for() const
{
    for (const auto label : secondary_labels) {
        if (auto* window = m_book.find_visible(label); window && !stands_alone(label))
            return window;
    }
    return nullptr;
}

} // namespace tavix::windows
