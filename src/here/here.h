#pragma once

#include "base/clock.h"
#include "store/settings_records.h"

#include <atomic>
#include <optional>
#include <string>

namespace tavix::calendars {
class Subscriptions;
}

namespace tavix::desktop {
class Session;
}

namespace tavix::store {
class Store;
}

namespace tavix::here {

/// The background work on the network that is not sync: finding out which country the PC is in, and
/// fetching the subscribed calendars that are due.
class Here {
public:
    /// The pause between two ticks. Most ticks only look whether sync has brought new calendars.
    static constexpr std::chrono::seconds tick_pause{1};

    /// `trace_url` answers with the caller's country; see here/trace.h.
    Here(std::string trace_url, const Clock& clock, store::Store& store, const desktop::Session& session,
         calendars::Subscriptions& subscriptions);

    /// Does what is due, about once a minute. Only one thread calls it.
    void tick();

    /// Whether the last lookup found the place, which is then the settings' `online`. Any thread may ask.
    bool is_online() const { return m_online; }

private:
    struct Lookup {
        SteadyTime started;
        std::string pc_zone;
    };

    bool is_lookup_due() const;
    void look_up();
    std::optional<store::Spot> find_place(const std::string& pc_zone) const;
    void remember(const store::Spot& place);

    const std::string m_trace_url;
    const Clock& m_clock;
    store::Store& m_store;
    const desktop::Session& m_session;
    calendars::Subscriptions& m_subscriptions;

    std::optional<SteadyTime> m_next_round;
    std::optional<Lookup> m_last_lookup;
    std::atomic<bool> m_online = false;
};

} // namespace tavix::here
