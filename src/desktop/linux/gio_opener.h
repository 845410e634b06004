#pragma once

#include "desktop/opener.h"

namespace tavix::desktop {

/// Opens things with the programs that the desktop names as their defaults.
class GioOpener final : public Opener {
public:
    Result<void> open_link(const std::string& url) override;
    Result<void> open_folder(const std::filesystem::path& folder) override;
};

} // namespace tavix::desktop
