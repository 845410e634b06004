#pragma once

#include "desktop/session.h"

namespace tavix::desktop {

/// What the environment, the locale and the system's files say of the session. It is never locked.
class SystemSession : public Session {
public:
    bool is_locked() override { return false; }
    std::string zone_name() const override;
    int first_weekday() const override;
    std::string device_name() const override;
};

} // namespace tavix::desktop
