#pragma once

#include "base/result.h"

#include <filesystem>

namespace tavix::desktop {

/// The running program as a file and a process. Any thread.
class Process {
public:
    virtual ~Process() = default;

    /// Where the executable was when the program started; an update may have replaced it since.
    virtual std::filesystem::path executable() const = 0;

    /// Starts the executable again with "--hidden", "--after" and this process's id, so that the
    /// new copy comes up in the tray once this one has gone. End this one with `MainLoop::exit`.
    virtual Result<void> start_successor() = 0;
};

} // namespace tavix::desktop
