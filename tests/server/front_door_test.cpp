#include "base/url.h"
#include "support/paths.h"
#include "support/sync_server.h"
#include "support/temp_folder.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <thread>

namespace tavix::test {
namespace {

using namespace std::chrono_literals;

/// Talks HTTP by hand to the server, on loopback.
class FrontDoor : public ::testing::Test {
protected:
    /// Gives -1 where nothing listens at the port.
    static int connect_to(std::uint16_t port)
    {
        const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
        if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            return socket;
        ::close(socket);
        return -1;
    }

    int connect_to_server() const
    {
        const int socket = connect_to(port);
        EXPECT_GE(socket, 0);
        return socket;
    }

    static std::string request(std::string_view headers, std::string_view body = "{}")
    {
        return fmt::format("POST /api/config HTTP/1.1\r\n{}Content-Length: {}\r\n\r\n{}", headers, body.size(), body);
    }

    /// Sends the request, and gives the status of the answer.
    static int status_of(int socket, std::string_view sent)
    {
        EXPECT_EQ(::send(socket, sent.data(), sent.size(), MSG_NOSIGNAL), std::ssize(sent));
        return status_of(socket);
    }

    static int status_of(int socket)
    {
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

/// A port that nothing listens at, as far as anyone can tell.
std::uint16_t free_port()
{
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{.sin_family = AF_INET, .sin_port = 0, .sin_addr = {htonl(INADDR_LOOPBACK)}};
    socklen_t size = sizeof address;
    EXPECT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), size), 0);
    EXPECT_EQ(::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size), 0);
    ::close(socket);
    return ntohs(address.sin_port);
}

/// Fills a pipe to the last byte, so that its next writer waits.
void fill(int pipe)
{
    ::fcntl(pipe, F_SETFL, O_NONBLOCK);
    const std::string filler(4096, '.');
    for (auto size = filler.size(); size > 0; size /= 2) {
        while (::write(pipe, filler.data(), size) > 0) {
        }
    }
    ::fcntl(pipe, F_SETFL, 0);
}

TEST_F(FrontDoor, AnswersTheConnectionsMadeBeforeItServes)
{
    // This server listens, then waits on its full output to say so: the connections wait for it meanwhile.
    const auto early = free_port();
    int output[2];
    ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
    fill(output[1]);
    const TempFolder data;
    const auto program = built_program("tavix-server");
    const auto process = ::fork();
    if (process == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::dup2(output[1], STDOUT_FILENO);
        ::execl(program.c_str(), program.c_str(), "--port", std::to_string(early).c_str(), "--data",
                data.path().c_str(), nullptr);
        ::_exit(EXIT_FAILURE);
    }
    ::close(output[1]);
    const auto stop = [&] {
        ::close(output[0]);
        ::kill(process, SIGKILL);
        ::waitpid(process, nullptr, 0);
    };

    std::vector<int> clients;
    for (int wait = 0; wait < 500 && clients.empty(); ++wait) {
        if (const int socket = connect_to(early); socket >= 0)
            clients.push_back(socket);
        else
            std::this_thread::sleep_for(10ms);
    }
    if (clients.empty())
        stop();
    ASSERT_FALSE(clients.empty()) << "the server did not listen";
    while (clients.size() < 5)
        clients.push_back(connect_to(early));
    const auto sent = request(fmt::format("Host: localhost:{}\r\nContent-Type: application/json\r\n", early));
    for (const int client : clients)
        EXPECT_EQ(::send(client, sent.data(), sent.size(), MSG_NOSIGNAL), std::ssize(sent));

    for (char byte = 0; ::read(output[0], &byte, 1) == 1 && byte != '\n';) {
    }
    for (const int client : clients) {
        EXPECT_EQ(status_of(client), 200);
        ::close(client);
    }
    stop();
}

} // namespace
} // namespace tavix::test
