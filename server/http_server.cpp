#include "server/http_server.h"

#include "base/text.h"
#include "base/utf8.h"
#include "server/live_connections.h"
#include "server/service.h"

#include <glib-unix.h>
#include <libsoup/soup.h>

#include <csignal>

namespace tavix::server {

namespace {

constexpr auto live_path = "/api/live";
constexpr std::size_t longest_device_text = 120;
constexpr auto page_policy = "default-src 'self'; img-src 'self' data:; frame-ancestors 'none'";

struct Front {
    Service& service;
    LiveConnections live;
};

std::string_view header(SoupServerMessage* message, const char* name)
{
    const auto* value = soup_message_headers_get_list(soup_server_message_get_request_headers(message), name);
    return value ? value : "";
}

std::string_view path_of(SoupServerMessage* message)
{
    return g_uri_get_path(soup_server_message_get_uri(message));
}

std::string_view bearer_token(SoupServerMessage* message)
{
    constexpr std::string_view scheme = "Bearer ";
    const auto value = header(message, "Authorization");
    return value.starts_with(scheme) ? value.substr(scheme.size()) : "";
}

/// A page cannot set headers on a WebSocket, so it offers its token as the second subprotocol.
std::string live_token(SoupServerMessage* message)
{
    const auto offered = text::split_once(header(message, "Sec-WebSocket-Protocol"), ',');
    return std::string(offered ? text::trim(offered->second) : "");
}

Device device_of(SoupServerMessage* message)
{
    const auto clean = [](std::string_view bytes) {
        return std::string(utf8::prefix(utf8::repaired(bytes), longest_device_text));
    };
    const std::unique_ptr<char, decltype(&g_free)> name(
        g_uri_unescape_string(std::string(header(message, "X-Tavix-Device")).c_str(), nullptr), g_free);
    // The program's agent, unlike a browser's, does not name its system.
    std::string agent(header(message, "User-Agent"));
    if (const auto system = header(message, "X-Tavix-System"); !system.empty())
        agent += fmt::format(" ({})", system);
    return {clean(name ? name.get() : ""), clean(agent)};
}

Request::Method method_of(SoupServerMessage* message)
{
    const std::string_view name = soup_server_message_get_method(message);
    return name == "POST" ? Request::Method::Post : name == "GET" ? Request::Method::Get : Request::Method::Other;
}

void respond(SoupServerMessage* message, const Response& response)
{
    auto* const headers = soup_server_message_get_response_headers(message);
    soup_message_headers_replace(headers, "Cache-Control", "no-store");
    soup_message_headers_replace(headers, "X-Content-Type-Options", "nosniff");
    soup_message_headers_replace(headers, "Content-Security-Policy", page_policy);
    if (path_of(message).starts_with("/api/export/")) // the one address that the program's pages fetch themselves
        soup_message_headers_replace(headers, "Access-Control-Allow-Origin", "*");
    soup_server_message_set_status(message, static_cast<guint>(response.status), nullptr);
    soup_server_message_set_response(message, std::string(response.type).c_str(), SOUP_MEMORY_COPY,
                                     response.body.data(), response.body.size());
}

/// Stops keeping a body that has outgrown its limit. A message that has a status reaches no handler.
void on_chunk(SoupServerMessage* message, GBytes*, gpointer)
{
    auto* const body = soup_server_message_get_request_body(message);
    if (static_cast<std::size_t>(body->length) <= Service::largest_body(path_of(message)))
        return;
    soup_message_body_set_accumulate(body, FALSE);
    soup_message_body_truncate(body);
    respond(message, Service::too_large(path_of(message)));
}

void on_headers(SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer front)
{
    // A sync may be large, and one whose token is no good will be refused unread.
    if (path_of(message) == "/api/sync" && !static_cast<Front*>(front)->service.listener(bearer_token(message)))
        soup_message_body_set_accumulate(soup_server_message_get_request_body(message), FALSE);
    g_signal_connect(message, "got-chunk", G_CALLBACK(on_chunk), nullptr);
}

void on_request(SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer front_pointer)
{
    auto& front = *static_cast<Front*>(front_pointer);
    const auto* const body = soup_server_message_get_request_body(message);
    const auto handled = front.service.handle({
        .method = method_of(message),
        .path = path_of(message),
        .token = bearer_token(message),
        .device = device_of(message),
        .body = body->data ? std::string_view(body->data, static_cast<std::size_t>(body->length)) : "",
    });
    respond(message, handled.response);
    front.live.tell(handled);
}

/// Leaving the status unset lets the handshake go on.
void on_live_request(SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer front)
{
    if (!static_cast<Front*>(front)->service.listener(live_token(message)))
        respond(message, {json::Object{{"error", "Sign in first."}}, Status::SignedOut});
}

void on_socket(SoupServer*, SoupServerMessage* message, const char*, SoupWebsocketConnection* socket, gpointer front)
{
    static_cast<Front*>(front)->live.add(socket, live_token(message));
}

Result<std::uint16_t> listen(SoupServer* server, std::uint16_t port)
{
    g_autoptr(GError) error = nullptr;
    if (!soup_server_listen_local(server, port, SoupServerListenOptions{}, &error))
        return fail(error->message);
    auto* const addresses = soup_server_get_uris(server);
    const auto chosen = g_uri_get_port(static_cast<GUri*>(addresses->data));
    g_slist_free_full(addresses, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    return static_cast<std::uint16_t>(chosen);
}

gboolean quit(gpointer loop)
{
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
}

} // namespace

Result<void> serve(Service& service, std::uint16_t port, const std::function<void(std::uint16_t)>& on_listening)
{
    Front front{service, LiveConnections(service)};
    g_autoptr(SoupServer) server = soup_server_new(nullptr, nullptr);
    g_autoptr(GMainLoop) loop = g_main_loop_new(nullptr, FALSE);

    const char* protocols[] = {"tavix", nullptr};
    for (const auto* path : {"/", live_path})
        soup_server_add_early_handler(server, path, on_headers, &front, nullptr);
    soup_server_add_handler(server, "/", on_request, &front, nullptr);
    soup_server_add_handler(server, live_path, on_live_request, &front, nullptr);
    soup_server_add_websocket_handler(server, live_path, nullptr, const_cast<char**>(protocols), on_socket, &front,
                                      nullptr);
    g_unix_signal_add(SIGINT, quit, loop);
    g_unix_signal_add(SIGTERM, quit, loop);

    on_listening(TRY(listen(server, port)));
    g_main_loop_run(loop);
    return {};
}

} // namespace tavix::server
