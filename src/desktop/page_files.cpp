#include "desktop/page_files.h"

#include "base/build_settings.h"
#include "base/files.h"
#include "base/url.h"

#include <array>

namespace tavix::desktop {

namespace {

const char* content_type(std::string_view name)
{
    constexpr std::array<std::pair<std::string_view, const char*>, 6> types{{
        {".html", "text/html"},
        {".js", "text/javascript"},
        {".css", "text/css"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".woff2", "font/woff2"},
    }};
    for (const auto& [extension, type] : types) {
        if (name.ends_with(extension))
            return type;
    }
    return "application/octet-stream";
}

/// The server's origin for requests and for its live connection.
std::string server_sources(std::string_view server)
{
    const auto url = Url::parse(server);
    if (!url || !url->is_http() || url->host.find_first_of(" ;,'*") != std::string::npos)
        return {};
    const auto origin = url->origin();
    return fmt::format("{} ws{} ", origin, origin.substr(std::string_view("http").size()));
}

} // namespace

std::optional<PageFiles::File> PageFiles::find(std::string_view path) const
{
    const auto name = path.substr(std::min(path.find_first_not_of('/'), path.size()));
    if (m_folder.empty()) {
        const auto bytes = m_files.find(name);
        return bytes ? std::optional(File{std::string(*bytes), content_type(name)}) : std::nullopt;
    }
    if (name.contains(".."))
        return std::nullopt;
    auto bytes = files::read(m_folder / name);
    return bytes ? std::optional(File{std::move(*bytes), content_type(name)}) : std::nullopt;
}

std::string content_security_policy(std::string_view server)
{
    return fmt::format("default-src 'self'; "
                       "script-src 'self' {0}; "
                       "style-src 'self' 'unsafe-inline'; "
                       "img-src 'self' data: blob:; "
                       "font-src 'self'; "
                       "connect-src 'self' {1}http://localhost:* ws://localhost:*; "
                       "frame-src {0}; "
                       "object-src 'none'; "
                       "base-uri 'none'; "
                       "form-action 'self'",
                       build_settings::captcha_origin, server_sources(server));
}

bool is_frame_address(std::string_view address)
{
    const auto url = Url::parse(address);
    return address == "about:blank" || address == "about:srcdoc" ||
           (url && url->origin() == build_settings::captcha_origin);
}

} // namespace tavix::desktop
