#pragma once

#include "base/result.h"

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tavix::server {

/// Takes the connections that come to the server's port on loopback, and holds no more of them at once than its
/// limit of open files leaves room for.
///
/// A connection whose peer is gone by then is closed at once. When the room is full, the oldest connections whose
/// request has not yet come whole make way, a few at a time and none in its first moment, and the new ones wait in
/// the queue meanwhile. A request must also come whole within `arrival_seconds` of its connection, however slowly
/// its bytes trickle in. Out of open files all the same, the server takes no connection for a moment rather than
/// try again at once.
class Connections {
public:
    static constexpr int arrival_seconds = 60;

    /// `serve` is handed each connection that was let in.
    explicit Connections(std::function<void(GSocket*)> serve);
    Connections(const Connections&) = delete;
    Connections& operator=(const Connections&) = delete;
    ~Connections();

    /// Listens on both loopback addresses, where there are both, at one port; 0 picks a free one. Gives the port.
    Result<std::uint16_t> listen(std::uint16_t port);

    /// Begins to take connections, once every address listens.
    void start();

    /// Notes that the connection's request came whole, so that it is served rather than made way for.
    void mark_arrived(GSocket* socket);

    /// The most connections held at once.
    std::size_t most() const { return m_most; }

private:
    struct Held {
        std::uint64_t number; ///< Later connections have higher ones.
        bool is_leaving = false;
    };
    struct Waiting {
        GSocket* socket;
        std::int64_t since_us;
    };

    static gboolean on_waiting(GSocket* listening, GIOCondition, gpointer self);
    static gboolean on_rested(gpointer self);
    static gboolean on_woken(gpointer self);
    static gboolean on_tick(gpointer self);
    static void on_gone(gpointer self, GObject* socket);

    bool has_room();
    void wait_for_room();
    void take_again();
    void take(int file);
    void let_go(std::map<std::uint64_t, Waiting>::iterator waiting);
    void stop();
    void rest();

    std::function<void(GSocket*)> m_serve;
    std::size_t m_most;
    std::vector<GSocket*> m_listening;          ///< Holds a reference to each.
    std::vector<GSource*> m_watches;            ///< One per listening socket while taking connections.
    std::unordered_map<GSocket*, Held> m_held;  ///< Each connection until its socket is gone, closing ones too.
    std::map<std::uint64_t, Waiting> m_waiting; ///< Those whose request has not come whole, oldest first.
    std::size_t m_leaving = 0;                  ///< Those let go that are still closing.
    std::uint64_t m_arrivals = 0;
    bool m_is_full = false; ///< Taking none until a connection goes.
    guint m_ticker = 0;
    guint m_resting = 0;                     ///< Out of open files, till this timer.
    guint m_waking = 0;                      ///< Full, till this timer at the latest.
    std::optional<std::int64_t> m_warned_us; ///< When running out of open files was last logged.
};

} // namespace tavix::server
