#include "sync/server.h"

#include "base/http.h"
#include "base/json.h"
#include "base/log.h"
#include "base/text.h"
#include "base/utf8.h"
#include "calendars/answer_text.h"
#include "calendars/http_client.h"
#include "desktop/product.h"
#include "labels/translate.h"
#include "store/store.h"

#include <algorithm>
#include <iterator>

namespace tavix::sync {

namespace {

constexpr std::chrono::seconds request_timeout{30};
constexpr std::chrono::seconds sign_out_timeout{10};
constexpr int busy = 503;

std::string api(std::string_view route)
{
    return fmt::format("{}/api/{}", desktop::server_base(), route);
}

http::Header bearer(const std::string& token)
{
    return {"Authorization", "Bearer " + token};
}

http::Header json_content()
{
    return {"Content-Type", "application/json"};
}

constexpr std::string_view device_key_header = "X-Tavix-Key";

/// The key that the server gave this device, which tells it apart from others; none before the first sign-in.
std::vector<http::Header> device_key(store::Store& store)
{
    if (const auto state = store.sync_state(); state->device_key)
        return {{std::string(device_key_header), *state->device_key}};
    return {};
}

/// Keeps the key that the server gives with an answer, for all later requests.
void keep_device_key(store::Store& store, const http::Response& response)
{
    auto key = response.header(text::ascii_lower(device_key_header));
    if (!key || key->empty())
        return;
    if (const auto kept = store.change_sync_state([&](store::State& state) { state.device_key = std::move(key); });
        !kept)
        log::commands.error("sync: couldn't keep the server's device key ({})", kept.error().text);
}

/// Notes the server's time in a `Date` header, which gives whole seconds: the middle of its second stands for it.
void note_server_clock(store::Store& store, std::string_view date)
{
    if (const auto server = http::parse_http_date(date))
        store.note_server_time(*server + std::chrono::milliseconds(500));
}

http::Request post(std::string url, std::vector<http::Header> headers, std::string body)
{
    return {std::move(url), std::move(headers), std::move(body), http::Redirects::Refuse};
}

/// Whether a "." or ".." in any spelling could lead the path out of where it begins.
bool has_dot_segment(std::string_view path)
{
    auto plain = text::ascii_lower(path.substr(0, path.find_first_of("?#")));
    plain = text::replace_all(plain, "%2e", ".");
    for (const auto* separator : {"%2f", "%5c", "\\"})
        plain = text::replace_all(plain, separator, "/");
    return std::ranges::any_of(text::split(plain, '/'), [](auto segment) { return segment == "." || segment == ".."; });
}

std::string percent_encoded(std::string_view text)
{
    constexpr std::string_view unreserved = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
    std::string encoded;
    for (const char byte : text) {
        if (unreserved.contains(byte))
            encoded += byte;
        else
            encoded += fmt::format("%{:02X}", static_cast<unsigned char>(byte));
    }
    return encoded;
}

std::unexpected<Failure> failure(std::string_view text, int status = 0)
{
    return std::unexpected(Failure{std::string(text), status});
}

using calendars::Obstacle;
using calendars::obstacle;

/// For the sync's status, where it follows "Couldn't sync: ".
std::string_view status_text(Obstacle what)
{
    switch (what) {
    case Obstacle::ProxyUnreachable: return labels::tr("couldn't reach the proxy in Settings");
    case Obstacle::ProxyWantsSignIn: return labels::tr("the proxy in Settings asks for a user name and password");
    case Obstacle::ProxyRefusedSignIn: return labels::tr("the proxy in Settings refused its user name and password");
    case Obstacle::ProxyRefusedAddress:
        return labels::tr("the proxy in Settings refused to let Tavix through to the server");
    case Obstacle::UntrustedCertificate:
        return labels::tr("couldn't verify the server's certificate: something on the network may stand in its place");
    case Obstacle::OutOfDateCertificate:
        return labels::tr("couldn't verify the server's certificate: by this PC's clock it is out of date or not yet "
                          "valid, so check the PC's date and time");
    }
    return {};
}

/// For the pages, which show it as it is after translating it.
std::string_view sentence(Obstacle what)
{
    switch (what) {
    case Obstacle::ProxyUnreachable:
        return "Couldn't reach the proxy in Settings: check its address and the connection.";
    case Obstacle::ProxyWantsSignIn:
        return "The proxy in Settings asks for a user name and password: give them under Proxy sign-in in Settings.";
    case Obstacle::ProxyRefusedSignIn:
        return "The proxy in Settings refused its user name and password: check them under Proxy sign-in in "
               "Settings.";
    case Obstacle::ProxyRefusedAddress: return "The proxy in Settings refused to let Tavix through to the server.";
    case Obstacle::UntrustedCertificate:
        return "Couldn't verify the server's certificate: something on the network may stand in its place.";
    case Obstacle::OutOfDateCertificate:
        return "Couldn't verify the server's certificate: by this PC's clock it is out of date or not yet valid. Check "
               "the PC's date and time, then try again.";
    }
    return {};
}

/// The server answers only in JSON and never sends a device elsewhere: a page, or a redirect, came from something on
/// the way, such as a hotel's or a train's sign-in page.
bool is_from_the_network(const http::Response& response)
{
    constexpr int first_redirect = 300;
    constexpr int last_redirect = 399;
    const auto start = response.body.find_first_not_of(" \t\r\n");
    const bool is_page = start != std::string::npos && response.body[start] == '<';
    return (response.is_success() && is_page) ||
           (response.status >= first_redirect && response.status <= last_redirect);
}

/// The server's own words for a refusal; empty in an answer that has none.
std::string refusal_in(std::string_view body)
{
    const auto said = json::parse(body);
    const auto* refusal = said ? (*said)["error"].as_string() : nullptr;
    return refusal ? *refusal : std::string();
}

/// An answer outside 200-299, from the server or from something in its place.
std::unexpected<Failure> refused(const http::Client& client, int status, std::string_view body)
{
    auto refusal = refusal_in(body);
    if (const auto found = obstacle(client, status, !refusal.empty()))
        return failure(status_text(*found)); // the server gave no status
    // The server says why when it is too busy to take the request; a gateway's 503 says nothing of the server.
    auto text = status == busy && !refusal.empty()
                    ? std::string(labels::tr("the server is busy: try again in a minute"))
                    : labels::trf("the server answered {0}", status);
    return std::unexpected(Failure{std::move(text), status, std::move(refusal)});
}

/// The server took the connection and then reset or closed it without an answer: it was reached, and may have
/// taken the request.
bool broke_off(const http::Failure& error)
{
    return error.kind == http::Failure::Kind::BrokeOff && error.reached;
}

/// What the network said goes to the log with the failure, so that it is held back as the failure is while it
/// comes again and again.
std::unexpected<Failure> unanswered(const http::Client& client, const http::Failure& error)
{
    auto said = [&] {
        if (error.in_body)
            return failure(labels::tr("the server's answer broke off"));
        if (const auto found = obstacle(client, error))
            return failure(status_text(*found));
        if (error.status != 0)
            return refused(client, error.status, "");
        if (error.kind == http::Failure::Kind::TimedOut)
            return failure(error.reached ? labels::tr("the server didn't answer in 30 s")
                                         : labels::tr("couldn't reach the server (no answer in 30 s)"));
        if (broke_off(error))
            return failure(labels::tr("the connection to the server broke off before its answer"));
        return failure(labels::tr("couldn't reach the server"));
    }();
    said.error().detail = error.text;
    return said;
}

/// For the pages, a request that got no answer: they tell any sentence but these as a failure to reach the server.
std::string page_sentence(const http::Client& client, const http::Failure& error)
{
    if (error.in_body)
        return "The server's answer broke off: try again.";
    if (const auto found = obstacle(client, error))
        return std::string(sentence(*found));
    if (error.kind == http::Failure::Kind::TimedOut && error.reached)
        return "The server didn't answer in 30 s: try again in a while.";
    if (broke_off(error))
        return "The connection to the server broke off before its answer: try again.";
    return error.text;
}

} // namespace

Exchange post_sync_message(store::Store& store, const std::string& token, std::string body)
{
    auto client = calendars::http_client(store, request_timeout);
    if (!client)
        return failure(client.error().text);
    // A first sync of a large account over a slow line takes minutes, and every attempt cut at 30 s would begin it
    // again from the start.
    client->limit = http::Client::Limit::Silence;

    auto headers = device_key(store);
    headers.insert(headers.end(), {bearer(token), json_content()});
    auto response = client->send(post(api("sync"), std::move(headers), std::move(body)));
    if (!response)
        return unanswered(*client, response.error());
    if (is_from_the_network(*response))
        return failure(labels::tr("a page of the network came in place of the server's answer: sign in to the "
                                  "network, if it asks"));
    if (!response->is_success())
        return refused(*client, response->status, response->body);
    if (const auto date = response->header("date"))
        note_server_clock(store, *date);
    return std::move(response->body);
}

void post_sign_out(store::Store& store, const std::string& token)
{
    const auto client = calendars::http_client(store, sign_out_timeout);
    if (!client)
        return;
    if (const auto response = client->send(post(api("signout"), {bearer(token)}, "")); !response)
        log::commands.error("sync: the server wasn't told of the sign-out ({})", response.error().text);
}

Result<std::pair<int, std::string>> pass_through(store::Store& store, PagePost page)
{
    const auto root = api("");
    if (!page.url.starts_with(root) || has_dot_segment(std::string_view(page.url).substr(root.size())))
        return fail("not Tavix's server: {}", page.url);

    const auto client = calendars::http_client(store, request_timeout);
    // Only a proxy typed by hand into the settings file fails it, and then the server was never tried.
    if (!client)
        return fail("The proxy in Settings isn't one Tavix can use: check its address.");
    const auto device = utf8::is_valid(page.device_name) ? percent_encoded(page.device_name) : "";
    std::vector headers{json_content(), http::Header{"X-Tavix-Device", device},
                        http::Header{"X-Tavix-System", std::string(desktop::system_name)}};
    if (page.token)
        headers.push_back(bearer(*page.token));
    std::ranges::move(device_key(store), std::back_inserter(headers));

    const auto response = client->send(post(std::move(page.url), std::move(headers), std::move(page.body)));
    if (!response)
        return fail(page_sentence(*client, response.error()));
    if (is_from_the_network(*response))
        return fail("A page of the network came in place of the server's answer: sign in to the network if it asks, "
                    "then try again.");
    auto text = calendars::body_text(*response);
    if (const auto found = obstacle(*client, response->status, !refusal_in(text).empty()))
        return fail(sentence(*found));
    keep_device_key(store, *response);
    if (const auto date = response->header("date"))
        note_server_clock(store, *date);
    return std::pair{response->status, std::move(text)};
}

std::string live_address()
{
    constexpr std::string_view scheme = "http";
    auto address = desktop::server_base();
    if (const auto start = address.find(scheme); start != std::string::npos)
        address.replace(start, scheme.size(), "ws");
    return address + "/api/live";
}

} // namespace tavix::sync
