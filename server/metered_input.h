#pragma once

#include <gio/gio.h>

#include <cstdint>

namespace tavix::server {

/// What a connection may read, kept on its socket for as long as the socket lives.
///
/// libsoup reads a connection for as long as bytes wait in it, before it looks at any other: a peer that sends as
/// fast as it can, a WebSocket's frames above all, would keep every other connection waiting without end. So each
/// connection reads at most `turn_bytes` in one turn of the main loop, and the others are served before it reads
/// again. A live connection, once it is one, may also send only a little: the program sends a few bytes a minute
/// over it, so one that sends more than `live_allowance` beyond a small steady flow is cut off.
struct Allowance {
    static constexpr std::size_t turn_bytes = 64 * 1024;
    static constexpr double live_allowance = 16 * 1024;
    static constexpr double live_bytes_per_second = 256;

    GSocket* socket; ///< That carries it.
    bool is_live = false;
    double live_left = live_allowance;
    std::int64_t live_counted_us = 0;

    /// Takes what the connection read just now. When it sent more than a live connection may, shuts the socket and
    /// gives false.
    bool take(std::size_t bytes, std::int64_t now_us);

    /// From now on the connection is a live one.
    void make_live(std::int64_t now_us);

    /// The allowance of the connection that this socket carries, if it has one.
    static Allowance* of(GSocket* socket);
};

/// Starts counting the turns of the main loop, which each connection's share of reading goes by.
void count_turns();

/// The connection's streams, with its input read within the allowance, which is kept on its socket.
GIOStream* metered_stream(GSocketConnection* connection);

} // namespace tavix::server
