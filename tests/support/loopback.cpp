/*
 * Opens plain TCP connections to a server on loopback, reads the status out of its answers, and
 * counts a process's open files through /proc. The caller owns the socket that connect_to returns
 * and closes it; status_of only borrows it.
 */
#include "support/loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace tavix::test {

int connect_to(std::uint16_t port)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const timeval patience{.tv_sec = 10, .tv_usec = 0};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
    sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return socket;
    ::close(socket);
    return -1;
}

void reset_connection(std::uint16_t port)
{
    const int socket = connect_to(port);
    // Lingering switched on with a time of zero makes close send a reset in place of the usual
    // orderly end.
    const linger at_once{.l_onoff = 1, .l_linger = 0};
    ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &at_once, sizeof at_once);
    ::close(socket);
}

int status_of(int socket, std::string_view sent)
{
    if (::send(socket, sent.data(), sent.size(), MSG_NOSIGNAL) != std::ssize(sent))
        return 0;
    return status_of(socket);
}

int status_of(int socket)
{
    char answer[4096];
    const auto got = ::recv(socket, answer, sizeof answer, 0);
    // recv gives -1 on an error or once the ten seconds are over; clamped to 0, that becomes an
    // empty text and so status 0.
    const std::string_view text(answer, static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    // The prefix is nine characters long, so "HTTP/1.1 404 -" gives "404".
    return text.starts_with("HTTP/1.1 ") ? std::stoi(std::string(text.substr(9, 3))) : 0;
}

std::size_t open_files(pid_t process)
{
    const auto folder = std::filesystem::path("/proc") / std::to_string(process) / "fd";
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

} // namespace tavix::test
