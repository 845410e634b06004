#pragma once

#include "desktop/main_loop.h"

#include <chrono>
#include <memory>
#include <optional>

namespace tavix::desktop {

/// The warning sound of the desktop's sound theme, played as an alert rings. A sound server may answer
/// slowly or not at all, so it is played on a thread of its own; where it can't be, the display's bell
/// rings instead and the log says why. A desktop whose event sounds are off hears nothing. Alerts that
/// come together ring once.
class AlertSound {
public:
    explicit AlertSound(MainLoop& loop);
    AlertSound(const AlertSound&) = delete;
    AlertSound& operator=(const AlertSound&) = delete;
    /// Leaves a thread that a sound server holds up to end on its own.
    ~AlertSound();

    /// Call on the UI thread.
    void ring();

    struct Player;

private:
    std::shared_ptr<Player> m_player;
    /// When the last ring was asked for.
    std::optional<std::chrono::steady_clock::time_point> m_last_ring;
};

} // namespace tavix::desktop
