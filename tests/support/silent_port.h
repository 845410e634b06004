#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>
#include <thread>

namespace tavix::test {

/// A socket bound to a free port of loopback.
inline int bound_socket()
{
    const int made = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{.sin_family = AF_INET, .sin_port = 0, .sin_addr = {htonl(INADDR_LOOPBACK)}, .sin_zero = {}};
    ::bind(made, reinterpret_cast<sockaddr*>(&address), sizeof address);
    return made;
}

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

    /// Takes each request whole, its body included, and hangs up without a word: with a reset, or closing as usual.
    std::jthread hang_up_after_each_request(bool reset) const
    {
        return std::jthread([this, reset](std::stop_token stop) {
            while (!stop.stop_requested()) {
                const int connection = next_connection(std::chrono::milliseconds(50));
                if (connection < 0)
                    continue;
                std::string request;
                const auto whole = [&] {
                    const auto head = request.find("\r\n\r\n");
                    const auto length = request.find("Content-Length: ");
                    return head != std::string::npos &&
                           (length == std::string::npos ||
                            request.size() >= head + 4 + std::stoul(request.substr(length + 16)));
                };
                char piece[4096];
                for (ssize_t got = 1; got > 0 && !whole();) {
                    got = ::read(connection, piece, sizeof piece);
                    request.append(piece, got > 0 ? static_cast<std::size_t>(got) : 0);
                }
                if (reset) {
                    const linger abort{.l_onoff = 1, .l_linger = 0};
                    ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
                }
                ::close(connection);
            }
        });
    }

    int socket = bound_socket();
    int port = 0;
};

/// A port of loopback that refuses every connection, as one does where the server is down. It stays bound while
/// this lives, so no other program can take it and answer there.
struct RefusingPort {
    RefusingPort()
    {
        sockaddr_in address{};
        socklen_t size = sizeof address;
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
    }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    ~RefusingPort() { ::close(socket); }

    int socket = bound_socket();
    int port = 0;
};

} // namespace tavix::test
