#pragma once

#include "base/result.h"

#include <filesystem>
#include <string>

namespace tavix::desktop {

/// The failure of an opening for which the desktop has no program set, such as a folder on a desktop without a file
/// manager.
inline constexpr std::string_view no_program_set = "no program is set to open it";

/// Hands things to the user's own programs, never through a shell. Any thread. A failure gives `no_program_set`, or
/// else the desktop's own reason, which the caller words for the user.
class Opener {
public:
    virtual ~Opener() = default;

    /// Opens an address in the browser. The caller has checked it (see desktop/web_address.h).
    virtual Result<void> open_link(const std::string& url) = 0;

    /// Shows a folder in the file manager.
    virtual Result<void> open_folder(const std::filesystem::path& folder) = 0;
};

} // namespace tavix::desktop
