#pragma once

#include "server/accounts/sessions.h"
#include "server/service.h"

#include <libsoup/soup.h>

#include <map>
#include <optional>

namespace tavix::server {

/// The open WebSockets, over which devices hear at once that their account changed.
///
/// A device holds at most `most_per_device` of them and an account `most_per_account`, and all together are at
/// most the number given. Beyond that the oldest one is let go: a device whose connection broke unseen can make a new
/// one, and the many connections of one account take the room of no other, short of the room of all.
class LiveConnections {
public:
    static constexpr std::size_t most_per_device = 2;
    static constexpr std::size_t most_per_account = most_devices; ///< One for each device it may sign in.

    LiveConnections(Service& service, std::size_t most)
        : m_service(service)
        , m_most(most)
    {}
    LiveConnections(const LiveConnections&) = delete;
    LiveConnections& operator=(const LiveConnections&) = delete;
    ~LiveConnections();

    /// Takes a WebSocket, whose connection is `raw`.
    void add(SoupWebsocketConnection* socket, GSocket* raw, const std::string& token);

    /// Sends a request's signals, then closes the sockets of the devices that it signed out.
    void tell(const Handled& handled);

private:
    struct Holder {
        Session session;
        std::string token;
        GSocket* raw;                            ///< Holds a reference.
        std::uint64_t number;                    ///< Later connections have higher ones.
        bool is_leaving = false;                 ///< Let go, and closing.
        std::optional<std::int64_t> answered_us; ///< When a ping was last answered; the others are not.
    };

    static void on_message(SoupWebsocketConnection* socket, int type, GBytes* message, LiveConnections* self);
    static void on_closed(SoupWebsocketConnection* socket, LiveConnections* self);

    void close_if_signed_out(SoupWebsocketConnection* socket, const std::string& token);

    /// Closes a connection at once; it is forgotten once libsoup has seen it close.
    static void let_go(Holder& holder);

    /// Lets the oldest connections go that fill the room of the device, of its account or of all.
    void make_room(const Session& session);

    Service& m_service;
    std::size_t m_most;
    std::map<SoupWebsocketConnection*, Holder> m_sockets; ///< Holds a reference to each.
    std::uint64_t m_added = 0;
};

} // namespace tavix::server
