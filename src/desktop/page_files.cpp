/*
 * Finds the pages' files by request path, and builds the policies and address checks that fence
 * those pages in. The server's and the provider's addresses both pass through `http_origin` before
 * they enter a policy or the captcha's document. One that it refuses adds no source of its own.
 * The frame check compares with the same origin that the captcha's policy names, so the two agree.
 */
#include "desktop/page_files.h"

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
    // The comparison minds case, so "A.PNG" gets the general type at the end.
    for (const auto& [extension, type] : types) {
        if (name.ends_with(extension))
            return type;
    }
    return "application/octet-stream";
}

/// The origin of an http or https address, when nothing in it could end a source of a policy.
std::optional<std::string> http_origin(std::string_view address)
{
    const auto url = Url::parse(address);
    // A space would begin another source and a semicolon another directive, so a host with either
    // is refused whole, not escaped.
    if (!url || !url->is_http() || url->host.find_first_of(" ;,'*\"<>") != std::string::npos)
        return std::nullopt;
    return url->origin();
}

/// The server's origin for requests and for its live connection.
std::string server_sources(std::string_view server)
{
    const auto origin = http_origin(server);
    if (!origin)
        return {};
    return fmt::format("{} ws{} ", *origin, origin->substr(std::string_view("http").size()));
}

} // namespace

std::optional<PageFiles::File> PageFiles::find(std::string_view path) const
{
    // Leading slashes must go, since joining an absolute name to `m_folder` would discard the
    // folder. For an empty path or one of slashes alone the search gives npos, which `min` cuts to
    // the size, so that `substr` gives an empty name and doesn't throw.
    const auto name = path.substr(std::min(path.find_first_not_of('/'), path.size()));
    if (m_folder.empty()) {
        const auto bytes = m_files.find(name);
        return bytes ? std::optional(File{std::string(*bytes), content_type(name)}) : std::nullopt;
    }
    // Refuses two dots anywhere, even in "a..b.js", so that no name climbs out of the folder.
    if (name.contains(".."))
        return std::nullopt;
    auto bytes = files::read(m_folder / name);
    return bytes ? std::optional(File{std::move(*bytes), content_type(name)}) : std::nullopt;
}

std::string content_security_policy(std::string_view server)
{
    // The provider's script never runs in a page, where it could call every command: it runs in the
    // captcha's document, which hands back nothing but a token.
    return fmt::format("default-src 'self'; "
                       "script-src 'self'; "
                       "style-src 'self' 'unsafe-inline'; "
                       "img-src 'self' data: blob:; "
                       "font-src 'self'; "
                       "connect-src 'self' {1}http://localhost:* ws://localhost:*; "
                       "frame-src {0}; "
                       "object-src 'none'; "
                       "base-uri 'none'; "
                       "form-action 'self'",
                       captcha_frame_origin, server_sources(server));
}

std::string captcha_policy(std::string_view provider)
{
    const auto origin = provider_origin(provider);
    // The directives that list nothing but the provider need 'none' when there is no origin. Those
    // that also list 'self' can take an empty string.
    const auto only = origin.value_or("'none'");
    return fmt::format("default-src 'none'; "
                       "script-src 'self' {0}; "
                       "style-src 'self' 'unsafe-inline'; "
                       "img-src 'self' data: {0}; "
                       "connect-src {1}; "
                       "frame-src {1}; "
                       "object-src 'none'; "
                       "base-uri 'none'; "
                       "form-action 'none'; "
                       "frame-ancestors {2}",
                       origin.value_or(""), only, page_origin);
}

std::optional<std::string> provider_origin(std::string_view address)
{
    return http_origin(address);
}

std::string fill_in_provider(std::string document, std::string_view provider)
{
    constexpr std::string_view mark = "%provider%";
    // Replaces the first mark alone; a refused provider leaves nothing in its place.
    if (const auto at = document.find(mark); at != std::string::npos)
        document.replace(at, mark.size(), provider_origin(provider).value_or(""));
    return document;
}

bool is_frame_address(std::string_view address, std::string_view provider)
{
    const auto url = Url::parse(address);
    if (!url)
        return address == "about:blank" || address == "about:srcdoc";
    if (url->scheme == captcha_scheme)
        return url->origin() == captcha_frame_origin && url->path == "/captcha.html";
    // Origins leave out the path, so the provider's frames may show any of its pages.
    return url->origin() == provider_origin(provider);
}

} // namespace tavix::desktop
