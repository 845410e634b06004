#pragma once

#include <gio/gio.h>

#include <array>
#include <cstdint>
#include <string_view>

namespace tavix::server {

/// Follows the frames that a connection sends past the head of its request, to know how large each message grows.
///
/// libsoup refuses a live connection's frame larger than it is told, but gathers a message sent in pieces whatever
/// its size, and holds the pieces until the last. The bytes past the head are taken for frames on every connection,
/// since a request becomes a live one only once its head is read; they tell something only on a live connection,
/// which has no body.
class Frames {
public:
    /// The program's messages are a few bytes long.
    static constexpr std::uint64_t largest_message = 1024;

    /// Follows the bytes that came next. False from the first message that grew larger than the largest.
    bool read(std::string_view bytes);
    bool fits() const { return !m_is_overgrown; }

private:
    /// Follows the head up to its blank line, past blank lines before it as libsoup skips them.
    void read_head(char byte);
    /// Gathers the head of a frame, and counts its payload in its message once it is whole.
    void read_frame_head(char byte);

    /// What the head's line holds so far.
    enum class Line { Empty, Return, Text };

    bool m_in_head = true;
    Line m_line = Line::Empty;
    bool m_has_line = false;
    std::array<unsigned char, 14> m_frame_head{};
    std::size_t m_frame_head_size = 0;
    std::uint64_t m_payload_left = 0;
    std::uint64_t m_message = 0;
    bool m_is_overgrown = false;
};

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
    Frames frames;

    /// Takes what the connection read just now. When it sent more than a live connection may, or a message larger
    /// than it may, shuts the socket and gives false.
    bool take(std::string_view bytes, std::int64_t now_us);

    /// From now on the connection is a live one. What it sent with its request counts too.
    void make_live(std::int64_t now_us);

    /// The allowance of the connection that this socket carries, if it has one.
    static Allowance* of(GSocket* socket);
};

/// Starts counting the turns of the main loop, which each connection's share of reading goes by.
void count_turns();

/// The connection's streams, with its input read within the allowance, which is kept on its socket.
GIOStream* metered_stream(GSocketConnection* connection);

} // namespace tavix::server
