#include "calendars/address.h"

#include "base/text.h"
#include "base/url.h"
#include "labels/translate.h"

#include <fmt/core.h>

#include <algorithm>

namespace tavix::calendars {
namespace {

/// One spelling for every way of writing an address that asks its server the same.
std::string spelling(std::string_view address)
{
    // Blanks go as a browser sends them.
    const auto sent = text::replace_all(address, " ", "%20");
    const auto url = Url::parse(sent);
    if (!url)
        return sent;
    return fmt::format("{}://{}@{}:{}{}?{}", url->scheme, url->user, url->host, url->port, url->path, url->query);
}

} // namespace

Result<std::string> check_address(std::string_view typed)
{
    typed = text::trim(typed);
    for (const std::string_view scheme : {"webcal://", "webcals://"}) {
        if (typed.starts_with(scheme))
            return "https://" + std::string(typed.substr(scheme.size()));
    }
    if (typed.starts_with("https://") || typed.starts_with("http://"))
        return std::string(typed);
    return fail(labels::tr("Give the calendar's address, starting with https://, http:// or webcal://."));
}

std::vector<std::string> fetch_addresses(std::string_view typed)
{
    auto url = check_address(typed);
    if (!url)
        return {};
    std::vector<std::string> addresses{*url};
    const auto parsed = Url::parse(text::replace_all(*url, " ", "%20"));
    if (text::trim(typed).starts_with("webcal://") && !(parsed && parsed->has_credentials))
        addresses.push_back("http" + url->substr(url->find(':')));
    return addresses;
}

bool same_calendar(std::string_view typed, std::string_view other)
{
    const auto others = fetch_addresses(other);
    return std::ranges::any_of(fetch_addresses(typed), [&](const std::string& address) {
        return std::ranges::any_of(others,
                                   [&](const std::string& that) { return spelling(address) == spelling(that); });
    });
}

std::string without_password(std::string_view typed)
{
    const auto scheme_end = typed.find("://");
    if (scheme_end == std::string_view::npos)
        return std::string(typed);
    const auto host_start = scheme_end + 3;
    const auto authority = typed.substr(host_start, typed.find_first_of("/?#", host_start) - host_start);
    const auto at = authority.rfind('@');
    const auto colon = authority.substr(0, at == std::string_view::npos ? 0 : at).find(':');
    if (colon == std::string_view::npos)
        return std::string(typed);
    return std::string(typed.substr(0, host_start + colon)).append(typed.substr(host_start + at));
}

std::string address_host(std::string_view typed)
{
    const auto pieces = text::split(typed, '/');
    auto host = pieces.size() < 3 ? typed : pieces[2];
    host = host.substr(0, host.find_first_of("?#"));
    if (const auto at = host.rfind('@'); at != std::string_view::npos)
        host.remove_prefix(at + 1);
    return std::string(host);
}

} // namespace tavix::calendars
