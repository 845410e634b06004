#pragma once

#include <string>

namespace tavix::desktop {

/// The desktop's notifications. Any thread.
class Notifier {
public:
    virtual ~Notifier() = default;

    /// Shows a notification without waiting. One that cannot be shown is dropped.
    virtual void notify(const std::string& title, const std::string& body) = 0;
};

} // namespace tavix::desktop
