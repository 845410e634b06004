#include "calendars/http_client.h"

#include "base/url.h"
#include "labels/translate.h"
#include "store/store.h"

namespace tavix::calendars {

Result<http::Client> http_client(store::Store& store, std::chrono::seconds timeout)
{
    const auto settings = store.settings();
    if (!settings.proxy || settings.proxy_off)
        return http::Client{.timeout = timeout};

    const auto url = proxy_from_text(*settings.proxy);
    if (!url)
        return fail(labels::tr("the proxy in Settings isn't one Tavix can use"));
    return http::Client{
        .timeout = timeout,
        .proxy =
            http::Proxy{.url = *url, .user = settings.proxy_user, .password = settings.proxy_password.value_or("")},
    };
}

std::optional<std::string> proxy_from_text(std::string_view typed)
{
    auto address = typed.contains("://") ? std::string(typed) : "http://" + std::string(typed);
    const auto url = Url::parse(address);
    if (!url || !url->is_http())
        return std::nullopt;
    return address;
}

} // namespace tavix::calendars
