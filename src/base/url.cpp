/*
 * Takes an address apart with libcurl's URL parser and lowers the case of its scheme and host, so
 * that callers can compare them as plain strings.
 */
#include "base/url.h"

#include "base/text.h"

#include <curl/curl.h>

#include <memory>

namespace tavix {

namespace {

std::string part(CURLU* url, CURLUPart which, unsigned flags = 0)
{
    char* text = nullptr;
    // A part that the address lacks is an error to libcurl, and so becomes an empty string here.
    if (curl_url_get(url, which, &text, flags) != CURLUE_OK)
        return {};
    const std::unique_ptr<char, decltype(&curl_free)> owner(text, curl_free);
    return text;
}

} // namespace

std::optional<Url> Url::parse(std::string_view text)
{
    // The text is handed on as a C string, which a NUL would cut short unnoticed.
    if (text.contains('\0') || !text.contains("://"))
        return std::nullopt;
    const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), curl_url_cleanup);
    if (curl_url_set(parsed.get(), CURLUPART_URL, std::string(text).c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;

    Url url{
        .scheme = text::ascii_lower(part(parsed.get(), CURLUPART_SCHEME)),
        .host = text::ascii_lower(part(parsed.get(), CURLUPART_HOST)),
        .port = part(parsed.get(), CURLUPART_PORT, CURLU_NO_DEFAULT_PORT),
        .path = part(parsed.get(), CURLUPART_PATH),
        .query = part(parsed.get(), CURLUPART_QUERY),
        .user = part(parsed.get(), CURLUPART_USER),
        .has_credentials =
            !part(parsed.get(), CURLUPART_USER).empty() || !part(parsed.get(), CURLUPART_PASSWORD).empty(),
    };
    // Schemes unknown to libcurl are let through above, and some addresses have no host at all.
    if (url.host.empty())
        return std::nullopt;
    return url;
}

} // namespace tavix
