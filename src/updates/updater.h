#pragma once

#include "base/clock.h"
#include "base/http.h"
#include "base/result.h"
#include "updates/release.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace tavix::desktop {
struct Desktop;
}

namespace tavix::store {
class Store;
}

namespace tavix::updates {

/// What is running, where its updates come from and who may sign them.
struct Channel {
    /// With the build's id after a "+".
    std::string running_version;
    std::string manifest_url;
    /// Without a key the program never looks for updates.
    std::string public_key;

    /// That of this build. TAVIX_UPDATES names another manifest than the sync server's.
    static Channel of_this_build();
};

/// Keeps the program up to date without asking: looks for a newer release every six hours, checks
/// its signature, and installs it once no window is on screen.
class Updater {
public:
    /// The pause before the first tick and between two ticks.
    static constexpr std::chrono::minutes tick_pause{1};

    Updater(Channel channel, const Clock& clock, store::Store& store, desktop::Desktop& desktop,
            std::function<bool()> any_window_visible);

    /// Takes the next step, if one is due. Only the update thread calls it.
    void tick();

    /// Whether a release was refused for its signature, and is left to the user to download.
    bool update_refused() const;

    /// Opens the refused release's address in the browser.
    Result<void> open_update() const;

private:
    enum class Attempt { First, Second };

    struct Package {
        std::string version;
        std::string bytes;
    };

    Result<void> run_update(Attempt attempt);
    Result<std::optional<Release>> find_newer_release() const;
    Result<http::Response> get(const std::string& url, std::chrono::seconds timeout) const;
    void refuse(const Release& release, const Error& reason);
    std::optional<Release> refused_release() const;
    Result<void> install(const Package& package);

    const Channel m_channel;
    const Clock& m_clock;
    store::Store& m_store;
    desktop::Desktop& m_desktop;
    const std::function<bool()> m_any_window_visible;

    std::optional<SteadyTime> m_next_check;
    Attempt m_next_attempt = Attempt::First;
    std::optional<Package> m_verified;

    mutable std::mutex m_refused_mutex;
    std::optional<Release> m_refused;
};

} // namespace tavix::updates
