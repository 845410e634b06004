#include "calendars/http_client.h"

#include "base/url.h"
#include "labels/translate.h"
#include "store/store.h"

namespace tavix::calendars {
namespace {

constexpr int unauthorized = 401;
constexpr int proxy_sign_in_needed = 407;
constexpr int first_refusal = 400;
constexpr int first_server_fault = 500;

} // namespace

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

std::optional<Obstacle> obstacle(const http::Client& client, int status, bool is_servers_refusal)
{
    if (!client.proxy)
        return std::nullopt;
    const bool has_user = client.proxy->user.has_value();
    if (status != proxy_sign_in_needed && (status != unauthorized || is_servers_refusal || !has_user))
        return std::nullopt;
    return has_user ? Obstacle::ProxyRefusedSignIn : Obstacle::ProxyWantsSignIn;
}

std::optional<Obstacle> obstacle(const http::Client& client, const http::Failure& error)
{
    // Its refusal to open the way to an https address is the proxy's own, a wrong password's 401 too.
    if (error.proxy_status == proxy_sign_in_needed || error.proxy_status == unauthorized)
        return obstacle(client, error.proxy_status, false);
    // Its 5xx, that it couldn't reach the address itself, is told as any other failure to reach it.
    if (error.proxy_status >= first_refusal && error.proxy_status < first_server_fault)
        return Obstacle::ProxyRefusedAddress;
    // A refusal whose connection was closed before the request was read whole.
    if (error.status != 0)
        return obstacle(client, error.status, false);
    // With a proxy, the only connection made here is the one to the proxy.
    if (error.kind == http::Failure::Kind::NoConnection && client.proxy)
        return Obstacle::ProxyUnreachable;
    // The certificate is checked against the system's: a network that stands in the server's place fails that.
    if (error.kind == http::Failure::Kind::Certificate)
        return error.out_of_date ? Obstacle::OutOfDateCertificate : Obstacle::UntrustedCertificate;
    return std::nullopt;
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
