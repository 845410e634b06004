/*
 * Wraps a connection's input so that nonblocking reads take a bounded number of bytes in each turn
 * of the main loop, and a live connection is also held to a rate and a message size.
 * metered_stream ties an Allowance to the socket and puts a filter stream over the input; what
 * that stream reads goes through counted to Allowance::take, which has Frames follow the bytes.
 * All streams share the turn counter, which moves only once count_turns has attached its source to
 * the default main context.
 */
#include "server/metered_input.h"

#include <algorithm>

namespace tavix::server {

namespace {

constexpr auto allowance_key = "tavix-allowance";

/// Goes up at each turn of the main loop.
std::uint64_t turn = 0;

// GLib calls this while preparing each turn. It reports nothing ready and sets no timeout, so
// counting neither wakes the loop nor keeps it from sleeping.
gboolean count_turn(GSource*, gint* timeout)
{
    ++turn;
    *timeout = -1;
    return FALSE;
}

gboolean never(GSource*)
{
    return FALSE;
}

gboolean no_dispatch(GSource*, GSourceFunc, gpointer)
{
    return G_SOURCE_CONTINUE;
}

GSourceFuncs turn_counter = {count_turn, never, no_dispatch, nullptr, nullptr, nullptr};

} // namespace

// Reads may split the stream anywhere, so the position within a head or payload is kept between
// calls. Payloads are skipped in bulk, without a look at their bytes. Once a message is too large
// the loop stops for good, which keeps m_is_overgrown set.
bool Frames::read(std::string_view bytes)
{
    for (std::size_t at = 0; at < bytes.size() && !m_is_overgrown;) {
        if (m_in_head) {
            read_head(bytes[at++]);
        } else if (m_payload_left > 0) {
            const auto skipped = std::min<std::uint64_t>(m_payload_left, bytes.size() - at);
            m_payload_left -= skipped;
            at += static_cast<std::size_t>(skipped);
        } else {
            read_frame_head(bytes[at++]);
        }
    }
    return fits();
}

/// As libsoup reads it: a line is blank when it is "\n" or "\r\n" alone, and "\r\r\n" is a header's line.
void Frames::read_head(char byte)
{
    if (byte != '\n') {
        m_line = byte == '\r' && m_line == Line::Empty ? Line::Return : Line::Text;
        return;
    }
    const bool is_blank = m_line != Line::Text;
    // The head ends at a blank line after at least one that isn't. In "\r\nGET / HTTP/1.1\r\n\r\n"
    // the first blank line is passed over, and the last one ends it.
    m_in_head = !m_has_line || !is_blank;
    m_has_line = m_has_line || !is_blank;
    m_line = Line::Empty;
}

void Frames::read_frame_head(char byte)
{
    m_frame_head.at(m_frame_head_size++) = static_cast<unsigned char>(byte);
    if (m_frame_head_size < 2)
        return;
    // Lengths up to 125 stand in these seven bits; 126 and 127 say that two or eight bytes follow
    // with the length. For the bytes 81 FE 01 00 the marker is 126 and the mask bit is set, so the
    // head takes 2 + 2 + 4 = 8 bytes and the length is 1 * 256 + 0 = 256.
    const auto short_length = m_frame_head[1] & 0x7fU;
    const std::size_t length_size = short_length == 126 ? 2 : short_length == 127 ? 8 : 0;
    const std::size_t mask_size = (m_frame_head[1] & 0x80U) != 0 ? 4 : 0;
    if (m_frame_head_size < 2 + length_size + mask_size)
        return;
    std::uint64_t length = length_size == 0 ? short_length : 0;
    for (std::size_t index = 0; index < length_size; ++index)
        length = length << 8U | m_frame_head.at(2 + index);
    // Both are set before the return for control frames, whose payload has to be skipped as well.
    m_frame_head_size = 0;
    m_payload_left = length;

    // Control frames may come between the pieces of a message, and are no part of it.
    const auto opcode = m_frame_head[0] & 0x0fU;
    const bool is_last = (m_frame_head[0] & 0x80U) != 0;
    if (opcode >= 8)
        return;
    // Cut to one above the limit, which still counts as too large but can't overflow the sum. Ten
    // bytes plus a claimed length of 2^64 - 1 would otherwise wrap round to 9.
    const auto counted = std::min(length, largest_message + 1);
    // Opcode 0 continues the message begun before; any other starts the count anew. The claimed
    // length decides, before the payload has come.
    m_message = opcode == 0 ? std::min(m_message + counted, largest_message + 1) : counted;
    m_is_overgrown = m_message > largest_message;
    if (is_last)
        m_message = 0;
}

bool Allowance::take(std::string_view bytes, std::int64_t now_us)
{
    // Done for connections that aren't live too, so that the frames are followed from the first
    // byte when make_live is called.
    const bool fits = frames.read(bytes);
    if (!is_live)
        return true;
    const auto seconds = static_cast<double>(now_us - live_counted_us) / G_USEC_PER_SEC;
    live_counted_us = now_us;
    // The refill is capped before the read is taken off, so a long silence saves up no more than
    // live_allowance. If 400 bytes were left, the rate were 100 a second and 3 seconds had passed,
    // a read of 800 would leave -100 and end the connection.
    live_left =
        std::min(live_allowance, live_left + seconds * live_bytes_per_second) - static_cast<double>(bytes.size());
    if (live_left >= 0 && fits)
        return true;
    g_socket_shutdown(socket, TRUE, TRUE, nullptr);
    return false;
}

void Allowance::make_live(std::int64_t now_us)
{
    is_live = true;
    live_left = live_allowance;
    live_counted_us = now_us;
    // Frames may have arrived before the connection was made live, when take let everything pass.
    if (!frames.fits())
        g_socket_shutdown(socket, TRUE, TRUE, nullptr);
}

// Null for a socket that metered_stream has not wrapped.
Allowance* Allowance::of(GSocket* socket)
{
    return static_cast<Allowance*>(g_object_get_data(G_OBJECT(socket), allowance_key));
}

void count_turns()
{
    static GSource* source = [] {
        // GLib stops preparing sources once one of higher priority is ready, so a counter further
        // down would miss the busy turns.
        auto* const made = g_source_new(&turn_counter, sizeof(GSource));
        // Prepared first of all, whatever else is ready.
        g_source_set_priority(made, G_PRIORITY_HIGH - 100);
        g_source_attach(made, nullptr);
        return made;
    }();
    (void)source;
}

} // namespace tavix::server

extern "C" {

// The input stream that reads its base within the allowance.
struct TavixMeteredInput {
    // GObject casts between a type and its parent by address, so the parent has to come first.
    GFilterInputStream parent;
    GIOStream* connection;               ///< Holds a reference; closed with this.
    // The reference to the connection, which holds the socket, keeps this valid as long as the
    // stream lives.
    tavix::server::Allowance* allowance; ///< Owned by the socket.
    std::uint64_t turn;                  ///< The turn in which it last read.
    std::size_t read_in_turn;
};

struct TavixMeteredInputClass {
    GFilterInputStreamClass parent;
};

static void tavix_metered_input_pollable_init(GPollableInputStreamInterface* interface);

G_DEFINE_TYPE_WITH_CODE(TavixMeteredInput, tavix_metered_input, G_TYPE_FILTER_INPUT_STREAM,
                        G_IMPLEMENT_INTERFACE(G_TYPE_POLLABLE_INPUT_STREAM, tavix_metered_input_pollable_init))
}

namespace tavix::server {

namespace {

TavixMeteredInput* metered(gpointer stream)
{
    return G_TYPE_CHECK_INSTANCE_CAST(stream, tavix_metered_input_get_type(), TavixMeteredInput);
}

GInputStream* base_of(gpointer stream)
{
    return g_filter_input_stream_get_base_stream(G_FILTER_INPUT_STREAM(stream));
}

/// How much it may read now, in this turn.
std::size_t left_in_turn(TavixMeteredInput* self)
{
    // The count starts anew at the first look in a new turn, so nothing has to visit all streams
    // when the turn changes.
    if (self->turn != turn) {
        self->turn = turn;
        self->read_in_turn = 0;
    }
    // A blocking read isn't held to turn_bytes and may have gone beyond it; without the min the
    // unsigned difference would wrap to a huge number.
    return Allowance::turn_bytes - std::min(self->read_in_turn, Allowance::turn_bytes);
}

/// Counts what was read, and fails the read of a live connection that sent more than its allowance.
gssize counted(TavixMeteredInput* self, const void* buffer, gssize read, GError** error)
{
    // The end of the stream and a failed read pass through, the latter with its error already set.
    if (read <= 0)
        return read;
    self->read_in_turn += static_cast<std::size_t>(read);
    if (self->allowance->take({static_cast<const char*>(buffer), static_cast<std::size_t>(read)},
                              g_get_monotonic_time()))
        return read;
    g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_CONNECTION_CLOSED, "a live connection sent too much");
    return -1;
}

gssize read_blocking(GInputStream* stream, void* buffer, gsize count, GCancellable* cancellable, GError** error)
{
    auto* const self = metered(stream);
    return counted(self, buffer, g_input_stream_read(base_of(stream), buffer, count, cancellable, error), error);
}

/// Closes the connection too, and with it the socket, as libsoup closes the streams that it was given.
gboolean close(GInputStream* stream, GCancellable* cancellable, GError** error)
{
    const auto is_closed = G_INPUT_STREAM_CLASS(tavix_metered_input_parent_class)->close_fn(stream, cancellable, error);
    // The connection is closed even if the stream failed to close, so this call stands before
    // is_closed. It gets `error` only when the first close left it unset, since a GError must not
    // be set twice.
    return g_io_stream_close(metered(stream)->connection, cancellable, is_closed ? error : nullptr) && is_closed;
}

gboolean can_poll(GPollableInputStream* stream)
{
    auto* const base = base_of(stream);
    return G_IS_POLLABLE_INPUT_STREAM(base) && g_pollable_input_stream_can_poll(G_POLLABLE_INPUT_STREAM(base));
}

gboolean is_readable(GPollableInputStream* stream)
{
    return left_in_turn(metered(stream)) > 0 &&
           g_pollable_input_stream_is_readable(G_POLLABLE_INPUT_STREAM(base_of(stream)));
}

/// Its base is ready once bytes wait; by the next turn it may read them.
GSource* create_source(GPollableInputStream* stream, GCancellable* cancellable)
{
    // The pollable source takes its own reference to this one, hence the unref below. The
    // cancellable goes to the outer source alone.
    auto* const base = g_pollable_input_stream_create_source(G_POLLABLE_INPUT_STREAM(base_of(stream)), nullptr);
    auto* const source = g_pollable_source_new_full(stream, base, cancellable);
    g_source_unref(base);
    return source;
}

gssize read_nonblocking(GPollableInputStream* stream, void* buffer, gsize count, GError** error)
{
    auto* const self = metered(stream);
    const auto left = left_in_turn(self);
    if (left == 0) {
        // Pollable streams report this error when no bytes have come yet, so the caller waits on
        // its source and tries again.
        g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK, "its turn is over");
        return -1;
    }
    return counted(self, buffer,
                   g_pollable_input_stream_read_nonblocking(G_POLLABLE_INPUT_STREAM(base_of(stream)), buffer,
                                                            std::min(count, left), nullptr, error),
                   error);
}

} // namespace

GIOStream* metered_stream(GSocketConnection* connection)
{
    auto* const socket = g_socket_connection_get_socket(connection);
    // The allowance points to its socket without a reference: the socket owns it, and a reference
    // back would keep both alive for ever.
    auto* const allowance = new Allowance{.socket = socket};
    g_object_set_data_full(G_OBJECT(socket), allowance_key, allowance,
                           [](gpointer held) { delete static_cast<Allowance*>(held); });
    auto* const input = metered(g_object_new(tavix_metered_input_get_type(), "base-stream",
                                             g_io_stream_get_input_stream(G_IO_STREAM(connection)), "close-base-stream",
                                             TRUE, nullptr));
    input->allowance = allowance;
    input->turn = turn;
    // The new stream is given only the connection's two streams, so this reference is what keeps
    // the connection itself until finalize.
    input->connection = G_IO_STREAM(g_object_ref(connection));
    auto* const stream =
        g_simple_io_stream_new(G_INPUT_STREAM(input), g_io_stream_get_output_stream(G_IO_STREAM(connection)));
    // The simple stream holds its own reference to the input. The caller owns the stream returned.
    g_object_unref(input);
    return stream;
}

} // namespace tavix::server

extern "C" {

static void tavix_metered_input_class_init(TavixMeteredInputClass* type)
{
    G_INPUT_STREAM_CLASS(type)->read_fn = tavix::server::read_blocking;
    G_INPUT_STREAM_CLASS(type)->close_fn = tavix::server::close;
    G_OBJECT_CLASS(type)->finalize = [](GObject* self) {
        g_object_unref(tavix::server::metered(self)->connection);
        // Comes last, as the parent's finalize ends the object's life.
        G_OBJECT_CLASS(tavix_metered_input_parent_class)->finalize(self);
    };
}

// GObject fills a new instance with zeros, so read_in_turn starts at 0; metered_stream sets the
// other fields.
static void tavix_metered_input_init(TavixMeteredInput*) {}

static void tavix_metered_input_pollable_init(GPollableInputStreamInterface* interface)
{
    interface->can_poll = tavix::server::can_poll;
    interface->is_readable = tavix::server::is_readable;
    interface->create_source = tavix::server::create_source;
    interface->read_nonblocking = tavix::server::read_nonblocking;
}
}
