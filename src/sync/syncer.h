#pragma once

#include "sync/controls.h"
#include "sync/device.h"
#include "sync/request.h"
#include "sync/server.h"

#include <chrono>
#include <functional>
#include <optional>

namespace tavix::sync {

/// Keeps this device in step with the sync server. One thread calls `tick()` once a second; others steer it
/// through `Controls` and the store's flags.
///
/// The item list is locked while a request is composed and while its outcome is taken in, but not in between.
/// Whoever else changes the sync state must hold that lock too, since an answer replaces the state as a whole.
class Syncer {
public:
    static constexpr std::chrono::seconds pause{1};

    /// Carries one request to the server and waits for the answer.
    using Transport = std::function<Exchange(const std::string& token, std::string body)>;

    /// Without a transport, requests go to the sync server over HTTP.
    Syncer(Device device, Controls& controls, const Clock& clock, Transport transport = {});

    /// Syncs once if that is due: it was asked for, something changed here, or the interval has passed.
    void tick();

private:
    void finish_removal_left_unmade();
    std::chrono::seconds interval();
    void attempt(Pull pull);
    std::optional<Outgoing> compose(Pull pull);
    void take_outcome(const Exchange& exchange, InFlight flight);
    void fetch_next_part();
    bool drop_if_overtaken(const InFlight& flight);
    void log_failure(const Failure& failure);
    void log_unlogged_failures();

    Device m_device;
    Controls& m_controls;
    const Clock& m_clock;
    Transport m_transport;

    std::optional<SteadyTime> m_last_pull;
    bool m_last_attempt_failed = false;
    /// Whether this run has looked for a removal of this device's data left unmade by the last.
    bool m_looked_for_removal = false;

    /// The failure last written to the log, when, and how many like it came since without being written. A device
    /// offline tries every 15 seconds, every 2 while an alert is up: each in the log would fill it within days, and
    /// leave nothing else in it.
    struct LoggedFailure {
        std::string text;
        SteadyTime at;
        std::uint64_t unlogged = 0;
    };
    std::optional<LoggedFailure> m_logged_failure;
};

} // namespace tavix::sync
