#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::desktop {

/// A named message to the pages.
struct Event {
    std::string name;
    /// The label of the one window it is for; none means every window.
    std::optional<std::string> to;
    /// JSON text.
    std::string payload;

    bool operator==(const Event&) const = default;
};

/// Carries events to the pages and to the program's own listeners. Sending never waits, so it is
/// safe from any thread and under any lock.
class Events {
public:
    /// Runs on the sender's thread, perhaps under its locks: it should only post its work.
    using Listener = std::function<void(const Event&)>;

    /// Sends an event to every window.
    void emit(std::string_view name, std::string payload_json = "null") const;

    /// Sends an event to the window with this label only.
    void emit_to(std::string_view label, std::string_view name, std::string payload_json = "null") const;

    /// Adds a listener for good. Only while the program is being put together, before any thread.
    void listen(Listener listener);

private:
    void send(const Event& event) const;

    std::vector<Listener> m_listeners;
};

} // namespace tavix::desktop
