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
constexpr int most_per_wake = 16;
constexpr guint rest_ms = 100;
constexpr std::int64_t warning_interval_us = 60 * G_USEC_PER_SEC;

/// Leaves open files to the database, the log and the mail, and to the connections that were let go but are not
/// closed yet.
std::size_t room_for_connections()
{
    rlimit limit{};
    const rlim_t files = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 ? std::min<rlim_t>(limit.rlim_cur, 1 << 20) : 1024;
    const auto reserve = std::max<rlim_t>(files / 8, std::min<rlim_t>(files / 2, 100));
    return static_cast<std::size_t>(files - reserve);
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
    for (auto* watch : m_watches) {
        g_source_destroy(watch);
        g_source_unref(watch);
    }
    if (m_resting != 0)
        g_source_remove(m_resting);
    g_source_remove(m_ticker);
    for (const auto& [socket, number] : m_held)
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
    for (auto* listening : m_listening) {
        auto* watch = g_socket_create_source(listening, G_IO_IN, nullptr);
        g_source_set_callback(watch, G_SOURCE_FUNC(on_waiting), this, nullptr);
        g_source_attach(watch, nullptr);
        m_watches.push_back(watch);
    }
}

void Connections::mark_arrived(GSocket* socket)
{
    if (const auto held = m_held.find(socket); held != m_held.end())
        m_waiting.erase(held->second);
}

gboolean Connections::on_waiting(GSocket* listening, GIOCondition, gpointer pointer)
{
    auto& self = *static_cast<Connections*>(pointer);
    for (int taken = 0; taken < most_per_wake; ++taken) {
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

void Connections::take(int file)
{
    if (!has_peer(file) || !make_room()) {
        ::close(file);
        return;
    }
    g_autoptr(GError) error = nullptr;
    g_autoptr(GSocket) socket = g_socket_new_from_fd(file, &error); // closes the file when it fails
    if (!socket)
        return;
    const auto number = ++m_arrivals;
    m_held.emplace(socket, number);
    m_waiting.emplace(number, Waiting{socket, g_get_monotonic_time()});
    g_object_weak_ref(G_OBJECT(socket), on_gone, this);
    m_serve(socket);
}

bool Connections::make_room()
{
    if (m_held.size() < m_most)
        return true;
    if (m_waiting.empty())
        return false;
    let_go(m_waiting.begin());
    return true;
}

/// Whoever serves the connection closes it once it reads the end, soon after. It no longer counts meanwhile.
void Connections::let_go(std::map<std::uint64_t, Waiting>::iterator waiting)
{
    auto* const socket = waiting->second.socket;
    g_socket_shutdown(socket, TRUE, TRUE, nullptr);
    g_object_weak_unref(G_OBJECT(socket), on_gone, this);
    m_held.erase(socket);
    m_waiting.erase(waiting);
}

void Connections::on_gone(gpointer pointer, GObject* socket)
{
    auto& self = *static_cast<Connections*>(pointer);
    if (const auto held = self.m_held.find(reinterpret_cast<GSocket*>(socket)); held != self.m_held.end()) {
        self.m_waiting.erase(held->second);
        self.m_held.erase(held);
    }
}

void Connections::rest()
{
    if (const auto now = g_get_monotonic_time(); !m_warned_us || now - *m_warned_us >= warning_interval_us) {
        m_warned_us = now;
        server_log.warn("out of open files with {} connections: taking none for a moment", m_held.size());
    }
    for (auto* watch : std::exchange(m_watches, {})) {
        g_source_destroy(watch);
        g_source_unref(watch);
    }
    m_resting = g_timeout_add(rest_ms, on_rested, this);
}

gboolean Connections::on_rested(gpointer pointer)
{
    auto& self = *static_cast<Connections*>(pointer);
    self.m_resting = 0;
    self.start();
    return G_SOURCE_REMOVE;
}

gboolean Connections::on_tick(gpointer pointer)
{
    auto& self = *static_cast<Connections*>(pointer);
    const auto oldest = g_get_monotonic_time() - arrival_seconds * G_USEC_PER_SEC;
    while (!self.m_waiting.empty() && self.m_waiting.begin()->second.since_us < oldest)
        self.let_go(self.m_waiting.begin());
    return G_SOURCE_CONTINUE;
}

} // namespace tavix::server
