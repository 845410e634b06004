#include "base/url.h"
#include "support/sync_server.h"

#include <arpa/inet.h>
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

namespace tavix::test {
namespace {

using namespace std::chrono_literals;

/// Talks HTTP by hand to the server, on loopback.
class FrontDoor : public ::testing::Test {
protected:
    int connect_to_server() const
    {
        const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
        EXPECT_EQ(::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        return socket;
    }

    static std::string request(std::string_view headers, std::string_view body = "{}")
    {
        return fmt::format("POST /api/config HTTP/1.1\r\n{}Content-Length: {}\r\n\r\n{}", headers, body.size(), body);
    }

    /// Sends the request, and gives the status of the answer.
    int status_of(int socket, std::string_view sent) const
    {
        EXPECT_EQ(::send(socket, sent.data(), sent.size(), MSG_NOSIGNAL), std::ssize(sent));
        char answer[4096];
        const auto got = ::recv(socket, answer, sizeof answer, 0);
        const std::string_view text(answer, static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
        return text.starts_with("HTTP/1.1 ") ? std::stoi(std::string(text.substr(9, 3))) : 0;
    }

    int status_of(std::string_view sent) const
    {
        const int socket = connect_to_server();
        const auto status = status_of(socket, sent);
        ::close(socket);
        return status;
    }

    std::size_t open_files() const
    {
        const auto folder = std::filesystem::path("/proc") / std::to_string(server.process()) / "fd";
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
    }

    SyncServer server;
    std::uint16_t port = static_cast<std::uint16_t>(std::stoi(Url::parse(server.url())->port));
    std::string host = fmt::format("Host: localhost:{}\r\n", port);
};

TEST_F(FrontDoor, AnswersOnlyTheProgramAndItsOwnPages)
{
    struct Case {
        std::string_view what;
        std::string headers;
        std::string_view body;
        int status;
    };
    const Case cases[] = {
        {"the program", host + "Content-Type: application/json\r\n", "{}", 200},
        {"a body of no type", host, "", 200},
        {"the program's pages", host + "Origin: tavix://localhost\r\nContent-Type: application/json\r\n", "{}", 200},
        {"a page of its own",
         host + fmt::format("Origin: http://localhost:{}\r\n", port) +
             "Content-Type: application/json; charset=utf-8\r\n",
         "{}", 200},
        {"by IPv4", fmt::format("Host: 127.0.0.1:{}\r\nContent-Type: application/json\r\n", port), "{}", 200},
        {"a text/plain post", host + "Content-Type: text/plain\r\n", "{}", 415},
        {"a form post", host + "Content-Type: application/x-www-form-urlencoded\r\n", "a=1", 415},
        {"a body without a type", host, "{}", 415},
        {"another site", host + "Origin: https://evil.example\r\nContent-Type: application/json\r\n", "{}", 403},
        {"a sandboxed page", host + "Origin: null\r\nContent-Type: application/json\r\n", "{}", 403},
        {"a rebound name", fmt::format("Host: evil.example:{}\r\nContent-Type: application/json\r\n", port), "{}", 403},
        {"no host", "Content-Type: application/json\r\n", "{}", 400},
    };
    for (const auto& [what, headers, body, status] : cases)
        EXPECT_EQ(status_of(request(headers, body)), status) << what;
}

TEST_F(FrontDoor, LetsGoOfTheConnectionsThatClientsClosed)
{
    const auto before = open_files();
    for (int client = 0; client < 100; ++client)
        EXPECT_EQ(status_of(request(host + "Content-Type: application/json\r\n")), 200);

    auto left = open_files();
    for (int wait = 0; wait < 50 && left > before; ++wait, left = open_files())
        std::this_thread::sleep_for(100ms);
    EXPECT_LE(left, before);
}

} // namespace
} // namespace tavix::test
