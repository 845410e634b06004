#pragma once

#include "commands/context.h"
#include "desktop/memory/memory_desktop.h"
#include "store/store.h"
#include "support/results.h"
#include "support/temp_folder.h"

#include <functional>
#include <memory>
#include <mutex>

namespace tavix::lib {
class Engine;
}

namespace tavix::test {

/// The whole engine on the in-memory desktop, a manual clock and a temporary folder.
///
/// No background thread runs: a test calls their ticks itself. The test's thread is the UI thread,
/// and whatever a call posts there has run when the call returns.
class Rig {
public:
    /// `now` is a reading of the PC's clock in `zone`. The default is a Monday; the week starts on Sunday.
    explicit Rig(std::string_view now = "2026-03-02T12:00:00", std::string zone = "UTC");
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;
    ~Rig();

    ManualClock& clock() { return m_clock; }
    desktop::MemoryDesktop& desktop();
    lib::Engine& engine();
    commands::Context& context();
    store::Store& store() { return context().store; }

    /// Calls a command as the page of `window` would. `arguments` is JSON text.
    Result<json::Value> call(std::string_view command, std::string_view arguments = "{}",
                             const std::string& window = "main");
    Result<json::Value> call(std::string_view command, const json::Object& arguments,
                             const std::string& window = "main");

    /// Adds an item in its stored form and commits: `add(R"({"Title":"Tea","Due":"2026-03-02T15:00:00"})")`.
    ItemNumber add(std::string_view row);
    ItemNumber add(core::Item item);

    /// A copy of the item. Throws when there is none.
    core::Item item(ItemNumber number);

    /// Gives the sync state a token and a key.
    void sign_in(const std::string& email = "ann@example.com");

    /// Makes the main window and shows it, as its page would.
    void show_main();

    /// Runs what is waiting for the UI thread.
    void settle();

    /// Lets time pass, and runs the UI thread's timers that come due.
    void advance(std::chrono::milliseconds by);

    /// Sets the clock to a reading in the PC's zone.
    void set_now(std::string_view now);

    /// The events sent since the last time, oldest first. Adding an item sends "changed".
    std::vector<desktop::Event> take_events();
    std::vector<std::string> take_event_names();

    /// Ends the program and starts it on the same files, clock and zone. References to its parts go stale.
    void restart();
    /// The same, with `meanwhile` run while the program is not running.
    void restart(const std::function<void()>& meanwhile);

private:
    struct Program;

    void launch(std::string zone);

    TempFolder m_folder;
    ManualClock m_clock{Instant{}};
    std::mutex m_events_mutex;
    std::vector<desktop::Event> m_events;
    std::unique_ptr<Program> m_program;
};

} // namespace tavix::test
