/*
 * Connects the store, the windows and sync through callbacks, loads the data and keeps the
 * periodic work going on threads. The constructor connects before it loads, so that whatever
 * loading reports finds its listener. Threads begin only in start(), when the data is in place.
 * Shutdown by exit_process() winds down first and then ends the process without running
 * destructors.
 */
#include "lib/engine.h"

#include "base/log.h"
#include "commands/alerts/alert_window.h"
#include "lib/catalogue.h"
#include "windows/ui.h"

#include <cstdlib>

namespace tavix::lib {

using namespace std::chrono_literals;

Engine::Engine(desktop::Desktop& desktop, const Clock& clock, desktop::Secrets& secrets)
    : m_desktop(desktop)
    , m_clock(clock)
    , m_store(desktop.folders.data, clock, secrets)
    , m_authenticator(desktop.folders.state, secrets, desktop.dialogs, clock)
    , m_dispatcher(catalogue(), m_context)
{
    m_store.set_system_first_day(Weekday::Sunday + desktop.session.first_weekday());
    connect();
    // When the key is taken by another program, that is logged; the user hears of it only in Settings.
    std::ignore = m_windows.register_quick_key(m_store.settings().quick_key.value_or(true));
    m_windows.ui().tray.show();
    load();
}

Engine::~Engine()
{
    // The desktop outlives the engine, so it must let go of m_window_events before that member is
    // destroyed.
    m_desktop.windows.set_observer(nullptr);
}

void Engine::connect()
{
    m_desktop.windows.set_observer(&m_window_events);
    m_store.on_commit([this](std::size_t open_reminders) {
        m_desktop.events.emit("changed");
        m_windows.set_tray_tooltip(open_reminders);
    });
    m_store.on_file_set_aside([this] { m_windows.tell_of_damaged_files(); });
    m_windows.ui().on_alert_closed = [this](ItemNumber number) { commands::alert_closed(m_context, number); };
}

void Engine::close_alert(ItemNumber number)
{
    m_windows.destroy(windows::alert_label(number));
}

// The callbacks capture `this`, so a device must not be used after its engine is gone.
sync::Device Engine::sync_device()
{
    return {
        .store = m_store,
        .events = m_desktop.events,
        .windows =
            {
                .close_alert = [this](ItemNumber number) { close_alert(number); },
                .apply_theme = [this] { m_windows.apply_theme(); },
                .show_open_count = [this](std::size_t count) { m_windows.set_tray_tooltip(count); },
            },
        .now = [this] { return m_context.now(); },
        .forget_undo = [this] { m_undo.clear(); },
    };
}

void Engine::load()
{
    m_store.load_items(m_desktop.folders.older_data / m_store.items_path().filename());
    m_sync_controls.set_manual(m_store.settings().manual_sync);
    m_subscriptions.load_cached();
    // Needs the loaded items: commits update the tooltip later, but at startup it is set from the
    // count here.
    m_windows.set_tray_tooltip(m_store.lock_items().open_reminders());
}

void Engine::start_threads()
{
    m_threads.emplace_back(0s, here::Here::tick_pause, [this] { m_here.tick(); });
    // Unlike the others, which start with 0s, the updater also has its full pause as the first
    // delay.
    m_threads.emplace_back(updates::Updater::tick_pause, updates::Updater::tick_pause, [this] { m_updater.tick(); });
    m_threads.emplace_back(0s, commands::AlertsThread::pause, [this] { m_alerts.tick(); });
    m_threads.emplace_back(0s, sync::Syncer::pause, [this] { m_syncer.tick(); });
    // Not at once: painting the List comes first.
    m_desktop.loop.post_after(3s, [this] { m_store.lock_items().prepare_commits(); });
}

void Engine::start(Start how)
{
    log::lib.info("started");
    start_threads();
    // A hidden start still creates the main window, but does not summon it.
    if (how == Start::Hidden)
        m_windows.ui().main.create_at_place();
    else
        summon_main();
}

void Engine::summon_main()
{
    m_windows.ui().main.summon();
}

void Engine::wind_down()
{
    m_windows.ui().main.save_place();
    // Every thread is asked to stop before any waiting begins. Saving comes last, so that changes
    // made by commands that finish within the second are still written.
    for (auto& thread : m_threads)
        thread.request_stop();
    m_dispatcher.wait_for_tasks(1s);
    m_store.save_if_unsaved();
}

void Engine::exit_process(int code)
{
    wind_down();
    // Holding the items' lock until the end keeps another thread from being cut off in the middle
    // of a commit. It has to come after wind_down(), whose save works on the same store. The log
    // is flushed by hand because _Exit runs no destructors.
    const auto no_commit_under_way = m_store.lock_items();
    log::flush();
    std::_Exit(code);
}

} // namespace tavix::lib
