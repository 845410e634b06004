#pragma once

#include "base/embedded.h"
#include "base/page_origin.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tavix::desktop {

/// The one page, which every window loads.
inline constexpr auto page_address = "tavix://localhost/index.html";

/// The files of the pages.
class PageFiles {
public:
    struct File {
        std::string content;
        const char* content_type;
    };

    /// With a `folder`, its files are served in place of the embedded ones.
    explicit PageFiles(embedded::Files files, std::filesystem::path folder = {})
        : m_files(files)
        , m_folder(std::move(folder))
    {}

    /// The file that a request's path, such as "/index.html", names.
    std::optional<File> find(std::string_view path) const;

private:
    embedded::Files m_files;
    std::filesystem::path m_folder;
};

/// The policy that every page is served with. It lets them reach `server`, the sync server's base address.
std::string content_security_policy(std::string_view server);

/// Whether a frame inside a page may show this address: only the captcha has frames.
bool is_frame_address(std::string_view address);

} // namespace tavix::desktop
