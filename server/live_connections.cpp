#include "server/live_connections.h"

#include "server/metered_input.h"

#include <linux/sockios.h>
#include <sys/ioctl.h>

#include <functional>

namespace tavix::server {

namespace {

/// The program pings a quiet server at most every ten seconds. Each ping answered looks the token up, so pings
/// sent as fast as a connection carries them would keep the server from everyone else's requests.
constexpr std::int64_t ping_spacing_us = 5 * G_USEC_PER_SEC;

/// The program reads each frame as it comes, and one "changed" that it has yet to read tells it all that a thousand
/// more would. A device that reads nothing, answering pings blind, would have the server hold every change of its
/// account for it, first in the system's buffers and then in libsoup's, without end.
constexpr int most_unread_bytes = 16 * 1024;

bool is_reading(GSocket* raw)
{
    int unsent = 0;
    return ::ioctl(g_socket_get_fd(raw), SIOCOUTQ, &unsent) != 0 || unsent <= most_unread_bytes;
}

bool is_open(SoupWebsocketConnection* socket)
{
    return soup_websocket_connection_get_state(socket) == SOUP_WEBSOCKET_STATE_OPEN;
}

void send(SoupWebsocketConnection* socket, std::string_view frame)
{
    if (is_open(socket))
        soup_websocket_connection_send_text(socket, std::string(frame).c_str());
}

} // namespace

LiveConnections::~LiveConnections()
{
    for (const auto& [socket, holder] : m_sockets) {
        g_signal_handlers_disconnect_by_data(socket, this);
        g_object_unref(socket);
        g_object_unref(holder.raw);
    }
}

void LiveConnections::add(SoupWebsocketConnection* socket, GSocket* raw, const std::string& token)
{
    const auto listener = m_service.listener(token);
    if (!listener)
        return;
    make_room(listener->session);
    m_sockets.emplace(SOUP_WEBSOCKET_CONNECTION(g_object_ref(socket)),
                      Holder{listener->session, token, G_SOCKET(g_object_ref(raw)), ++m_added});
    soup_websocket_connection_set_max_incoming_payload_size(socket, Frames::largest_message);
    g_signal_connect(socket, "message", G_CALLBACK(on_message), this);
    g_signal_connect(socket, "closed", G_CALLBACK(on_closed), this);
    if (listener->is_asked)
        send(socket, Signal::key_ask);
}

void LiveConnections::make_room(const Session& session)
{
    const std::pair<std::function<bool(const Session&)>, std::size_t> rooms[] = {
        {[&](const Session& other) { return other.id == session.id; }, most_per_device},
        {[&](const Session& other) { return other.account == session.account; }, most_per_account},
        {[](const Session&) { return true; }, m_most},
    };
    for (const auto& [shares, most] : rooms) {
        std::size_t count = 0;
        Holder* oldest = nullptr;
        for (auto& [socket, holder] : m_sockets) {
            if (holder.is_leaving || !shares(holder.session))
                continue;
            ++count;
            if (!oldest || holder.number < oldest->number)
                oldest = &holder;
        }
        if (count >= most && oldest)
            let_go(*oldest);
    }
}

void LiveConnections::let_go(Holder& holder)
{
    // Closing it at once, without the last frames of a farewell, keeps its file from staying open meanwhile.
    holder.is_leaving = true;
    g_socket_shutdown(holder.raw, TRUE, TRUE, nullptr);
}

void LiveConnections::tell(const Handled& handled)
{
    for (const auto& [account, frame] : handled.signals) {
        for (const auto& [socket, holder] : std::map(m_sockets)) { // a copy: a socket may close meanwhile
            if (holder.session.account != account || holder.is_leaving || !m_sockets.contains(socket))
                continue;
            if (!is_reading(holder.raw)) {
                let_go(m_sockets.at(socket));
                continue;
            }
            if (holder.session.id != handled.sender)
                send(socket, frame);
            close_if_signed_out(socket, holder.token);
        }
    }
}

void LiveConnections::close_if_signed_out(SoupWebsocketConnection* socket, const std::string& token)
{
    if (m_sockets.contains(socket) && is_open(socket) && !m_service.listener(token))
        soup_websocket_connection_close(socket, SOUP_WEBSOCKET_CLOSE_NORMAL, nullptr);
}

void LiveConnections::on_message(SoupWebsocketConnection* socket, int, GBytes* message, LiveConnections* self)
{
    gsize size = 0;
    const auto* bytes = static_cast<const char*>(g_bytes_get_data(message, &size));
    auto& holder = self->m_sockets.at(socket);
    const auto now = g_get_monotonic_time();
    if (std::string_view(bytes, size) != "ping" || (holder.answered_us && now - *holder.answered_us < ping_spacing_us))
        return;
    holder.answered_us = now;
    const auto token = holder.token;
    send(socket, "pong");
    self->close_if_signed_out(socket, token);
}

void LiveConnections::on_closed(SoupWebsocketConnection* socket, LiveConnections* self)
{
    g_signal_handlers_disconnect_by_data(socket, self);
    g_object_unref(self->m_sockets.at(socket).raw);
    self->m_sockets.erase(socket);
    g_object_unref(socket);
}

} // namespace tavix::server
