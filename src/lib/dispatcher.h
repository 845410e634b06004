#pragma once

#include "commands/registry.h"
#include "desktop/window_system.h"

#include <chrono>
#include <future>
#include <vector>

namespace tavix::lib {

/// Runs the pages' calls: an immediate command on the spot, any other on a thread of its own, so that
/// neither a dialog nor a slow server ever holds up another call. UI thread only.
class Dispatcher {
public:
    Dispatcher(const commands::Registry& registry, commands::Context& context)
        : m_registry(registry)
        , m_context(context)
    {}

    /// The call is answered exactly once.
    void dispatch(desktop::PageCall call);

    /// Runs a command on the calling thread, whatever its kind.
    Result<std::string> run(const std::string& window, std::string_view command, std::string_view arguments) const;

    /// Waits for the commands that are still running, but no longer than `limit`.
    void wait_for_tasks(std::chrono::milliseconds limit) const;

private:
    const commands::Registry& m_registry;
    commands::Context& m_context;
    std::vector<std::future<void>> m_tasks;
};

} // namespace tavix::lib
