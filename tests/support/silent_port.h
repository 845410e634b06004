#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>

namespace tavix::test {

/// A listening socket on loopback that never answers. The kernel takes as many connections as the backlog allows,
/// for a server that never reads them.
struct SilentPort {
    explicit SilentPort(int backlog)
    {
        ::listen(socket, backlog);
        sockaddr_in address{};
        socklen_t size = sizeof address;
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
    }
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;
    ~SilentPort() { ::close(socket); }

    std::string url(std::string_view path = "/api/sync") const
    {
        return "http://127.0.0.1:" + std::to_string(port) + std::string(path);
    }

    /// The next connection that a client made, or -1 when none comes in that time.
    int next_connection(std::chrono::milliseconds patience) const
    {
        pollfd waiting{.fd = socket, .events = POLLIN, .revents = 0};
        return ::poll(&waiting, 1, static_cast<int>(patience.count())) == 1 ? ::accept(socket, nullptr, nullptr) : -1;
    }

    int socket = [] {
        const int made = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{.sin_family = AF_INET, .sin_port = 0, .sin_addr = {htonl(INADDR_LOOPBACK)}, .sin_zero = {}};
        ::bind(made, reinterpret_cast<sockaddr*>(&address), sizeof address);
        return made;
    }();
    int port = 0;
};

} // namespace tavix::test
