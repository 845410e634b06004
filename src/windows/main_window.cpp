#include "windows/main_window.h"

#include "base/json.h"
#include "base/log.h"
#include "labels/system_texts.h"
#include "labels/translate.h"
#include "store/store.h"
#include "windows/icons.h"
#include "windows/placement.h"
#include "windows/templates.h"

#include <cmath>

namespace tavix::windows {

void MainWindow::create_at_place()
{
    m_ready = false;
    m_book.destroy(main_label);
    auto* main = m_book.create(main_label);
    if (!main)
        return;
    main->set_icon(window_icon(m_badge));

    const auto place = m_store.settings().window;
    const auto bounds = place ? bounds_at(*place, m_book.system().monitors(), main->bounds().size) : std::nullopt;
    m_restored.reset();
    if (bounds) {
        main->resize(bounds->size);
        main->move(bounds->origin);
        m_restored = main->bounds();
    } else {
        centre(*main);
    }
    m_book.note_scale(*main);
}

void MainWindow::summon()
{
    m_wanted = true;
    auto* main = m_book.find(main_label);
    if (!main)
        create_at_place();
    if (!main || !m_ready)
        return;
    bring_forward(*main);
    if (m_store.sync_state()->is_locked())
        m_desktop.events.emit("locked");
    tell_of_files_not_read();
}

void MainWindow::shown(desktop::Window& main)
{
    m_ready = true;
    if (!m_wanted)
        return;
    bring_forward(main);
    tell_of_files_not_read();
}

/// What a damaged file held is read as none, which would look like a loss to whoever sees the emptied window; so
/// would reminders that couldn't be read at all, which are kept from view until the program starts again, and settings
/// that couldn't be read, shown as the usual ones or without what could not be opened.
void MainWindow::tell_of_files_not_read()
{
    if (const auto refusal = m_store.take_items_refusal())
        m_desktop.events.emit_to(main_label, "error", json::to_text(*refusal));
    if (const auto refusal = std::exchange(m_settings_checked, true) ? std::nullopt : m_store.settings_refusal())
        m_desktop.events.emit_to(main_label, "error", json::to_text(*refusal));
    // Read once a run, they stay unread until the next, and Settings shows none of them meanwhile.
    if (!std::exchange(m_calendars_checked, true)) {
        if (const auto read = m_store.lock_calendars().readable(); !read) {
            const auto text = labels::trf("Tavix couldn't read your subscribed calendars ({0}), so it won't save any "
                                          "change over them. Quit Tavix and start it again.",
                                          labels::system_text(read.error()));
            m_desktop.events.emit_to(main_label, "error", json::to_text(text));
        }
    }
    for (const auto& file : m_store.take_files_set_aside()) {
        const auto text = labels::trf("Tavix couldn't read {0} and goes on without what it held: the file is kept as "
                                      "{0}.bad.",
                                      file.string());
        m_desktop.events.emit_to(main_label, "error", json::to_text(text));
    }
    for (const auto& file : m_store.take_files_put_back()) {
        const auto text = labels::trf("{0} was damaged while Tavix ran, so Tavix put back what it last held: the "
                                      "damaged file is kept as {0}.bad.",
                                      file.string());
        m_desktop.events.emit_to(main_label, "error", json::to_text(text));
    }
    for (const auto& file : m_store.take_files_read_in_part()) {
        const auto text = labels::trf("Tavix couldn't read part of {0} and goes on without that part: the whole file "
                                      "as it was is kept as {0}.bad.",
                                      file.string());
        m_desktop.events.emit_to(main_label, "error", json::to_text(text));
    }
}

void MainWindow::tell_of_damaged_files()
{
    const auto* main = m_book.find(main_label);
    if (m_wanted && m_ready && main && main->is_visible())
        tell_of_files_not_read();
}

void MainWindow::bring_forward(desktop::Window& main)
{
    // The monitor that it stood on may have gone while it was hidden.
    if (!main.is_visible())
        hold_on_screen(main, m_book.system().monitors());
    main.show();
    auto* waited_for = m_secondary.waited_for();
    main.set_enabled(!waited_for);
    focus_window(waited_for ? *waited_for : main);
    m_prewarm.start();
}

void MainWindow::close(desktop::Window& main)
{
    remember_place(main);
    save_place();
    if (!m_store.sync_state()->is_signed_in()) {
        m_desktop.loop.exit(0);
        return;
    }
    m_wanted = false;
    main.hide();
    m_secondary.destroy_all();
    show_tray_hint();
}

void MainWindow::show_tray_hint()
{
    if (std::exchange(m_hinted, true) || m_store.settings().tray_hinted)
        return;
    if (const auto saved = m_store.change_settings([](store::Settings& settings) { settings.tray_hinted = true; });
        !saved)
        log::lib.error("tray hint: {}", saved.error().text);
    // Many desktops have no tray; there, starting the program again brings its window back.
    const bool tray = m_desktop.tray.has_place();
    m_desktop.notifier.notify(
        labels::desktop_text(labels::tr("Tavix is still running")),
        labels::desktop_text(
            labels::tr(tray ? "Your reminders will still pop up. Click Tavix's icon in the tray to open the app."
                            : "Your reminders will still pop up. Start Tavix again to open the app.")));
}

void MainWindow::moved_or_resized(desktop::Window& main)
{
    // Restored, it goes back to where it stood before it was maximized, which may be on a monitor that
    // has gone since.
    const bool maximized = main.is_maximized();
    const bool restored = std::exchange(m_maximized, maximized) && !maximized;
    if (restored && m_normal_bounds) {
        const auto held = held_on_screen(*m_normal_bounds, m_book.system().monitors());
        if (held != *m_normal_bounds) {
            main.resize(held.size);
            main.move(held.origin);
        }
    }
    if (maximized) {
        m_maximizing_from.reset();
        m_covering_check.stop();
    }
    if (!maximized && !main.is_minimized()) {
        // Just restored, it may still be told of at its maximized bounds.
        if (!restored && waits_to_be_maximized(main))
            return;
        m_normal_bounds = main.bounds();
    }
    remember_place(main);
}

namespace {

/// How long a window covers its monitor before it is maximized: window managers may tell of a window's
/// new size before they tell that they maximized it.
constexpr auto covering_grace = std::chrono::milliseconds(250);
/// How long it may take the window manager to move it within the monitor, and to let it be once it has.
constexpr auto moving_time = std::chrono::seconds(1);
constexpr auto settling_time = std::chrono::milliseconds(100);

bool covers_its_monitor(const desktop::Window& main)
{
    const auto monitor = main.monitor();
    return main.is_visible() && !main.is_maximized() && !main.is_minimized() && monitor &&
           main.bounds() == monitor->area;
}

} // namespace

/// Moved within its monitor to be maximized, the window waits until it stands there; meanwhile where it
/// stands on the way is none of its places.
bool MainWindow::waits_to_be_maximized(desktop::Window& main)
{
    if (m_maximizing_from) {
        // Some window managers put it elsewhere than asked; it is maximized once they let it be.
        if (main.bounds().size == m_maximizing_from->size)
            m_covering_check.start(settling_time, [this] { maximize_instead_of_covering(); });
        return true;
    }
    if (covers_its_monitor(main))
        m_covering_check.start(covering_grace, [this] { maximize_instead_of_covering(); });
    else
        m_covering_check.stop();
    return false;
}

/// A window without a frame that covers the whole of its monitor is taken by window managers for a
/// fullscreen one, which they stand above every other window while it has the focus, alerts too: so the
/// alert that comes while the person works in it would be hidden. Such a window is maximized instead,
/// which looks the same, however it came to cover the monitor (the program makes it so at large text on a
/// small screen, the person by its edges). Restored, it stands a step within the work area.
void MainWindow::maximize_instead_of_covering()
{
    auto* main = m_book.find(main_label);
    if (!main)
        return;
    // Moved within the monitor, or not in time, it is restored to where it stands now.
    if (std::exchange(m_maximizing_from, std::nullopt)) {
        if (main->is_visible() && !main->is_maximized() && !main->is_minimized()) {
            main->toggle_maximized();
            m_covering_check.start(moving_time, [this] { cover_again_unless_maximized(); });
        }
        return;
    }
    if (m_covers_unmaximized || !covers_its_monitor(*main))
        return;
    const auto monitor = *main->monitor();
    constexpr double inset = 32;
    const auto least = window_template(main_label).value().minimum_size;
    const auto scaled = [&](double length) { return static_cast<int>(std::lround(length * monitor.scale)); };
    const auto within = short_of_covering(monitor, {scaled(least.width), scaled(least.height)}, scaled(inset));
    if (within == monitor.area) {
        main->toggle_maximized();
        return;
    }
    // It is moved within the monitor first, so that the window manager keeps those bounds as the ones to
    // restore it to; they are none that the person chose, and where it covers the monitor stays its place.
    m_covered = monitor.area;
    m_restored = within;
    m_normal_bounds = within;
    m_maximizing_from = within;
    m_covering_check.start(moving_time, [this] { maximize_instead_of_covering(); });
    main->resize(within.size);
    main->move(within.origin);
}

/// Some window managers maximize no window whose least size takes all of the work area's height or width
/// (mutter); they stand an alert in front of a window that covers its monitor though they mark it fullscreen, so
/// it covers it again.
void MainWindow::cover_again_unless_maximized()
{
    auto* main = m_book.find(main_label);
    if (!main || !main->is_visible() || main->is_maximized() || main->is_minimized() || !m_covered)
        return;
    m_covers_unmaximized = true;
    m_restored = *m_covered;
    main->resize(m_covered->size);
    main->move(m_covered->origin);
}

void MainWindow::remember_place(const desktop::Window& main)
{
    if (!main.is_visible() || main.is_minimized() || main.is_maximized())
        return;
    if (m_restored && main.bounds() == *m_restored)
        return;
    m_restored.reset();
    if (const auto monitor = main.monitor())
        m_pending_place = place_of(main.bounds(), *monitor);
}

void MainWindow::save_place()
{
    const auto place = std::exchange(m_pending_place, std::nullopt);
    if (!place)
        return;
    if (const auto saved = m_store.change_settings([&](store::Settings& settings) { settings.window = place; }); !saved)
        log::lib.error("window place: {}", saved.error().text);
}

void MainWindow::set_badge(std::size_t count)
{
    if (std::exchange(m_badge, count) == count)
        return;
    if (auto* main = m_book.find(main_label))
        main->set_icon(window_icon(count));
}

} // namespace tavix::windows
