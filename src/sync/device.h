#pragma once

#include "core/clocks.h"
#include "desktop/events.h"
#include "store/store.h"

#include <cstddef>
#include <functional>

namespace tavix::sync {

/// What sync asks of the windows. Each is called under the item lock, so it may only post its work.
struct WindowActions {
    std::function<void(ItemNumber)> close_alert;
    std::function<void()> apply_theme;
    std::function<void(std::size_t open_reminders)> show_open_count;
};

/// This device, as far as sync changes it.
struct Device {
    store::Store& store;
    const desktop::Events& events;
    WindowActions windows;
    std::function<core::Now()> now;
    /// Drops what could be undone, once this device's data is gone.
    std::function<void()> forget_undo;
};

} // namespace tavix::sync
