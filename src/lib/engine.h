#pragma once

#include "base/build_settings.h"
#include "base/ticker.h"
#include "calendars/subscriptions.h"
#include "commands/alerts/alerts_thread.h"
#include "commands/context.h"
#include "commands/editing/form_session.h"
#include "desktop/desktop.h"
#include "here/here.h"
#include "lib/dispatcher.h"
#include "lib/window_events.h"
#include "passkey/authenticator.h"
#include "store/store.h"
#include "sync/syncer.h"
#include "updates/updater.h"
#include "windows/windows.h"

#include <list>

namespace tavix::lib {

enum class Start { Shown, Hidden };

/// The whole program but for its desktop: it owns the long-lived objects and wires them together.
/// Use it from the desktop's UI thread.
class Engine {
public:
    /// Takes the quick-add key, puts the tray icon up and loads the data.
    Engine(desktop::Desktop& desktop, const Clock& clock, desktop::Secrets& secrets);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// Waits for the threads. None of them may be waiting for the UI thread.
    ~Engine();

    /// Starts the background threads and makes the main window.
    void start(Start how);

    /// Brings the main window to the user, as a second start of the program does.
    void summon_main();

    /// Once the event loop has ended: keeps what is not saved yet, and asks the threads to stop.
    void wind_down();

    /// Winds down and ends the process, between two commits. It does not wait for a thread that is
    /// held by the network or by a dialog.
    [[noreturn]] void exit_process(int code);

    commands::Context& context() { return m_context; }
    commands::AlertsThread& alerts() { return m_alerts; }
    sync::Syncer& syncer() { return m_syncer; }
    Dispatcher& dispatcher() { return m_dispatcher; }

    /// This program as sync sees it.
    sync::Device sync_device();
    /// Posts the closing of an item's alert window, if it has one.
    void close_alert(ItemNumber number);

private:
    void connect();
    void load();
    void start_threads();

    desktop::Desktop& m_desktop;
    const Clock& m_clock;
    store::Store m_store;
    passkey::Authenticator m_authenticator;
    windows::Windows m_windows{m_desktop, m_store};
    calendars::Subscriptions m_subscriptions{m_store, m_desktop.events, [this] { return m_context.now(); },
                                             [this](ItemNumber number) { close_alert(number); }};
    here::Here m_here{std::string(build_settings::trace_url), m_clock, m_store, m_desktop.session, m_subscriptions};
    updates::Updater m_updater{updates::Channel::of_this_build(), m_clock, m_store, m_desktop,
                               [this] { return m_windows.any_visible(); }};
    commands::UndoStack m_undo;
    commands::FormSession m_form;
    sync::Controls m_sync_controls{m_clock};

    commands::Context m_context{
        .clock = m_clock,
        .desktop = m_desktop,
        .store = m_store,
        .windows = m_windows,
        .authenticator = m_authenticator,
        .subscriptions = m_subscriptions,
        .here = m_here,
        .updater = m_updater,
        .undo = m_undo,
        .form = m_form,
        .sync = m_sync_controls,
    };
    commands::AlertsThread m_alerts{m_context};
    sync::Syncer m_syncer{sync_device(), m_sync_controls, m_clock};

    // These run threads on everything above, so they come last and go first.
    Dispatcher m_dispatcher;
    WindowEvents m_window_events{m_windows, m_dispatcher};
    std::list<Ticker> m_threads;
};

} // namespace tavix::lib
