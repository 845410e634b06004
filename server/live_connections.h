#pragma once

#include "server/service.h"

#include <libsoup/soup.h>

#include <map>

namespace tavix::server {

/// The open WebSockets, over which devices hear at once that their account changed.
class LiveConnections {
public:
    explicit LiveConnections(Service& service)
        : m_service(service)
    {}
    LiveConnections(const LiveConnections&) = delete;
    LiveConnections& operator=(const LiveConnections&) = delete;
    ~LiveConnections();

    void add(SoupWebsocketConnection* socket, const std::string& token);

    /// Sends a request's signals, then closes the sockets of the devices that it signed out.
    void tell(const Handled& handled);

private:
    struct Holder {
        Session session;
        std::string token;
    };

    static void on_message(SoupWebsocketConnection* socket, int type, GBytes* message, LiveConnections* self);
    static void on_closed(SoupWebsocketConnection* socket, LiveConnections* self);

    void close_if_signed_out(SoupWebsocketConnection* socket, const std::string& token);

    Service& m_service;
    std::map<SoupWebsocketConnection*, Holder> m_sockets; ///< Holds a reference to each.
};

} // namespace tavix::server
