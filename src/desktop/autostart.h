#pragma once

#include "base/result.h"

#include <filesystem>

namespace tavix::desktop {

/// Starting the program, hidden, when the user signs in: an XDG autostart entry. Any thread.
class Autostart {
public:
    /// `folder` holds the user's autostart entries; `program` is the executable to start.
    Autostart(const std::filesystem::path& folder, std::filesystem::path program);

    /// Whether the entry starts this very program, and the user has not disabled it.
    bool is_enabled() const;

    /// Writes the entry anew, or removes it.
    Result<void> set_enabled(bool enabled) const;

private:
    std::filesystem::path m_entry;
    std::filesystem::path m_program;
};

} // namespace tavix::desktop
