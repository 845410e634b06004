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

/// The captcha provider's widget runs in a document of its own, in a frame of the page that asks for it.
/// Its origin differs from the pages' in the scheme alone: the provider checks the host name, which stays
/// the pages' own, while no script of that document can reach the pages or the commands.
inline constexpr auto captcha_scheme = "tavix-captcha";
inline constexpr auto captcha_frame_origin = "tavix-captcha://localhost";
inline constexpr auto captcha_address = "tavix-captcha://localhost/captcha.html";

/// The policy that every page is served with. It lets them reach `server`, the sync server's base address,
/// and show the captcha's document in a frame.
std::string content_security_policy(std::string_view server);

/// The policy of the captcha's document: it runs `provider`'s script and frames, inside the pages alone.
std::string captcha_policy(std::string_view provider);

/// The origin of a captcha provider's address, or nothing when it names none that could go into a policy.
std::optional<std::string> provider_origin(std::string_view address);

/// The captcha's document with the origin of `provider` in place of its "%provider%".
std::string fill_in_provider(std::string document, std::string_view provider);

/// Whether a frame inside a page may show this address: only the captcha has frames, which come from
/// its own document and from `provider`.
bool is_frame_address(std::string_view address, std::string_view provider);

} // namespace tavix::desktop
