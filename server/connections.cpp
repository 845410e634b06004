#include "server/connections.h"

#include "server/call.h"

#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace tavix::server {

namespace {

/// The most connections that one wake of a listening socket takes, so that those already taken are served too.
constexpr int most_per_wake = 256;
constexpr guint rest_ms = 100;
/// A connection's request has this long to come before the connection may be made way for.
constexpr std::int64_t grace_us = G_USEC_PER_SEC / 10;
constexpr std::int64_t warning_interval_us = 60 * G_USEC_PER_SEC;

/// libsoup keeps its connections in a list, and GLib the files that it watches in another, that each connection
/// walks as it opens and closes: with thousands held, every connection would be slow to take.
constexpr rlim_t most_connections = 1024;

/// Leaves open files to the database, the log and the mail, and to the connections that were let go but are not
/// closed yet.
std::size_t room_for_connections()
{
    rlimit limit{};
    const rlim_t files = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 ? std::min<rlim_t>(limit.rlim_cur, 1 << 20) : 1024;
    const auto reserve = std::max<rlim_t>(files / 8, std::min<rlim_t>(files / 2, 100));
    return static_cast<std::size_t>(std::min(files - reserve, most_connections));
}

/// A connection that was reset before it was taken has none.
bool has_peer(int file)
{
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    return ::getpeername(file, reinterpret_cast<sockaddr*>(&address), &size) == 0;
}

Result<GSocket*> listening_socket(GSocketFamily family, std::uint16_t port)
{
    g_autoptr(GError) error = nullptr;
    g_autoptr(GSocket) socket = g_socket_new(family, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, &error);
    g_autoptr(GInetAddress) loopback = g_inet_address_new_loopback(family);
    g_autoptr(GSocketAddress) address = g_inet_socket_address_new(loopback, port);
    if (socket) {
        // A connection that finds the queue full is dropped, and its peer tries again only a second later.
        g_socket_set_listen_backlog(socket, SOMAXCONN);
        if (g_socket_bind(socket, address, TRUE, &error) && g_socket_listen(socket, &error))
            return std::exchange(socket, nullptr);
    }
    return fail(error->message);
}

} // namespace

Connections::Connections(std::function<void(GSocket*)> serve)
    : m_serve(std::move(serve))
    , m_most(room_for_connections())
    , m_ticker(g_timeout_add_seconds(1, on_tick, this))
{}

Connections::~Connections()
{
    stop();
    for (const auto timer : {m_resting, m_waking}) {
        if (timer != 0)
            g_source_remove(timer);
    }
    g_source_remove(m_ticker);
    for (const auto& [socket, held] : m_held)
        g_object_weak_unref(G_OBJECT(socket), on_gone, this);
    for (auto* socket : m_listening)
        g_object_unref(socket);
}

Result<std::uint16_t> Connections::listen(std::uint16_t port)
{
    std::optional<std::string> failure;
    for (const auto family : {G_SOCKET_FAMILY_IPV4, G_SOCKET_FAMILY_IPV6}) {
        const auto socket = listening_socket(family, port);
        if (!socket) {
            failure = failure.value_or(socket.error().text);
            continue;
        }
        m_listening.push_back(*socket);
        g_autoptr(GSocketAddress) bound = g_socket_get_local_address(*socket, nullptr);
        port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
    }
    if (m_listening.empty())
        return fail(failure.value_or("no loopback address"));
    return port;
}

void Connections::start()
{
    if (!m_watches.empty())
        return;
    for (auto* listening : m_listening) {
        auto* watch = g_socket_create_source(listening, G_IO_IN, nullptr);
        g_source_set_callback(watch, G_SOURCE_FUNC(on_waiting), this, nullptr);
        g_source_attach(watch, nullptr);
        m_watches.push_back(watch);
    }
}

void Connections::stop()
{
    for (auto* watch : std::exchange(m_watches, {})) {
        g_source_destroy(watch);
        g_source_unref(watch);
    }
}

void Connections::mark_arrived(GSocket* socket)
{
    if (const auto held = m_held.find(socket); held != m_held.end())
        m_waiting.erase(held->second.number);
}

gboolean Connections::on_waiting(GSocket* listening, GIOCondition, gpointer pointer)
{
    auto& self = *static_cast<Connections*>(pointer);
    for (int taken = 0; taken < most_per_wake; ++taken) {
        if (!self.has_room()) {
            self.wait_for_room();
            return G_SOURCE_REMOVE;
        }
        const int file = ::accept4(g_socket_get_fd(listening), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (file >= 0) {
            self.take(file);
        } else if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
            self.rest();
            return G_SOURCE_REMOVE;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            break;
        } // any other failure was that connection's alone
    }
    return G_SOURCE_CONTINUE;
}

/// Those let go close in the next turn of the main loop; letting go of a few at a time keeps the room from
/// emptying for a moment's flood.
bool Connections::has_room()
{
    const auto at_once = std::max<std::size_t>(m_most / 16, 1);
    const auto latest = g_get_monotonic_time() - grace_us;
    while (m_held.size() >= m_most && m_leaving < at_once && !m_waiting.empty() &&
           m_waiting.begin()->second.since_us <= latest)
        let_go(m_waiting.begin());
    return m_held.size() < m_most;
}

/// The room opens when a connection goes, or else when the oldest one waiting may be made way for.
void Connections::wait_for_room()
{
    m_is_full = true;
    stop();
    if (m_leaving == 0 && !m_waiting.empty() && m_waking == 0) {
        const auto due_ms = (m_waiting.begin()->second.since_us + grace_us - g_get_monotonic_time()) / 1000 + 1;
        m_waking = g_timeout_add(static_cast<guint>(std::max<std::int64_t>(due_ms, 1)), on_woken, this);
    }
}

void Connections::take_again()
{
    m_is_full = false;
    if (m_waking != 0)
        g_source_remove(std::exchange(m_waking, 0));
    if (m_resting == 0)
        start();
}

gboolean Connections::on_woken(gpointer pointer)
{
    auto& self = *static_cast<Connections*>(pointer);
    self.m_waking = 0;
    self.take_again();
    return G_SOURCE_REMOVE;
}

void Connections::take(int file)
{
    if (!has_peer(file)) {
        ::close(file);
        return;
    }
    g_autoptr(GError) error = nullptr;
    g_autoptr(GSocket) socket = g_socket_new_from_fd(file, &error); // closes the file when it fails
    if (!socket)
        return;
    const auto number = ++m_arrivals;
    m_held.emplace(socket, Held{number});
    m_waiting.emplace(number, Waiting{socket, g_get_monotonic_time()});
    g_object_weak_ref(G_OBJECT(socket), on_gone, this);
    m_serve(socket);
}

/// Whoever serves the connection closes it once it reads the end.
void Connections::let_go(std::map<std::uint64_t, Waiting>::iterator waiting)
{
    auto* const socket = waiting->second.socket;
    g_socket_shutdown(socket, TRUE, TRUE, nullptr);
    m_held.at(socket).is_leaving = true;
    ++m_leaving;
    m_waiting.erase(waiting);
}

void Connections::on_gone(gpointer pointer, GObject* socket)
{
    auto& self = *static_cast<Connections*>(pointer);
    const auto held = self.m_held.find(reinterpret_cast<GSocket*>(socket));
    if (held == self.m_held.end())
        return;
    if (held->second.is_leaving)
        --self.m_leaving;
    self.m_waiting.erase(held->second.number);
    self.m_held.erase(held);
    if (self.m_is_full && self.m_held.size() < self.m_most)
        self.take_again();
}

void Connections::rest()
{
    if (const auto now = g_get_monotonic_time(); !m_warned_us || now - *m_warned_us >= warning_interval_us) {
        m_warned_us = now;
        server_log.warn("out of open files with {} connections: taking none for a moment", m_held.size());
    }
    stop();
    m_resting = g_timeout_add(rest_ms, on_rested, this);
}

gboolean Connections::on_rested(gpointer pointer)
{
    auto& self = *static_cast<Connections*>(pointer);
    self.m_resting = 0;
    if (!self.m_is_full)
        self.start();
    return G_SOURCE_REMOVE;
}

gboolean Connections::on_tick(gpointer pointer)
{
    auto& self = *static_cast<Connections*>(pointer);
    const auto oldest = g_get_monotonic_time() - arrival_seconds * G_USEC_PER_SEC;
    while (!self.m_waiting.empty() && self.m_waiting.begin()->second.since_us < oldest)
        self.let_go(self.m_waiting.begin());
    if (self.m_is_full) // looks again, should a connection that closes be slow to go
        self.take_again();
    return G_SOURCE_CONTINUE;
}

} // namespace tavix::server
