#pragma once

#include <string>

namespace tavix::desktop {

/// What the user's session says about itself. Any thread.
class Session {
public:
    virtual ~Session() = default;

    /// Whether the screen is locked; false when nothing on this desktop can tell.
    virtual bool is_locked() = 0;

    /// The IANA name of the system's time zone as it is now; "UTC" when it has none.
    virtual std::string zone_name() const = 0;

    /// The locale's first day of the week, Sunday = 0.
    virtual int first_weekday() const = 0;

    /// The name by which the sync server lists this device.
    virtual std::string device_name() const = 0;
};

} // namespace tavix::desktop
