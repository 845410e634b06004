#include "base/http.h"
#include "support/silent_port.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace tavix::http {
namespace {

using namespace std::chrono_literals;

using test::SilentPort;

int connection_to(int port)
{
    const int made = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{.sin_family = AF_INET,
                        .sin_port = htons(static_cast<std::uint16_t>(port)),
                        .sin_addr = {htonl(INADDR_LOOPBACK)},
                        .sin_zero = {}};
    ::connect(made, reinterpret_cast<sockaddr*>(&address), sizeof address);
    return made;
}

TEST(HttpDate, ReadsTheStandardFormAndNothingElse)
{
    EXPECT_EQ(parse_http_date("Sun, 06 Nov 1994 08:49:37 GMT"), from_unix_ms(784111777000));
    EXPECT_EQ(parse_http_date("Thu, 29 Feb 2024 23:59:60 GMT"), from_unix_ms(1709251200000));
    for (const auto* other :
         {"Sunday, 06-Nov-94 08:49:37 GMT", "Sun Nov  6 08:49:37 1994", "Sun, 06 Nov 1994 08:49:37",
          "Sun, 31 Nov 1994 08:49:37 GMT", "Sun, 06 nov 1994 08:49:37 GMT", "Sun, 06 Nov 1994 24:00:00 GMT",
          "Sun, 06 Nov 1994 08:49:37 UTC", "", "Sun, 0x Nov 1994 08:49:37 GMT"})
        EXPECT_EQ(parse_http_date(other), std::nullopt) << other;
}

TEST(TimeOuts, TellAServerThatTookTheRequestFromOneThatNeverTookTheConnection)
{
    for (const auto limit : {Client::Limit::Whole, Client::Limit::Silence}) {
        SCOPED_TRACE(limit == Client::Limit::Whole ? "whole" : "silence");
        const Client client{.timeout = 300ms, .limit = limit};

        // The kernel takes the connection for a server that never reads it, nor answers.
        const SilentPort slow(16);
        const auto silence = client.send({.url = slow.url(), .body = "{}"});
        ASSERT_FALSE(silence);
        EXPECT_EQ(silence.error().kind, Failure::Kind::TimedOut);
        EXPECT_TRUE(silence.error().reached);

        // With its queue full, a server takes no further connection: the handshake gets no answer.
        const SilentPort full(0);
        const int queued = connection_to(full.port);
        const auto unreached = client.send({.url = full.url(), .body = "{}"});
        ::close(queued);
        ASSERT_FALSE(unreached);
        EXPECT_EQ(unreached.error().kind, Failure::Kind::TimedOut);
        EXPECT_FALSE(unreached.error().reached);
    }
}

/// Answers one request on `port` with a body of ten bytes, one every 200 ms, and stops after `bytes` of them.
std::jthread trickle(const SilentPort& port, std::size_t bytes)
{
    return std::jthread([&port, bytes](std::stop_token stop) {
        const int connection = port.next_connection(5s);
        char head[4096];
        (void)::read(connection, head, sizeof head);
        // The client may have given up and closed already, which a plain write would answer with SIGPIPE.
        const std::string start = "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n";
        (void)::send(connection, start.data(), start.size(), MSG_NOSIGNAL);
        for (std::size_t sent = 0; sent < bytes && !stop.stop_requested(); ++sent) {
            std::this_thread::sleep_for(200ms);
            (void)::send(connection, "x", 1, MSG_NOSIGNAL);
        }
        while (!stop.stop_requested())
            std::this_thread::sleep_for(50ms);
        ::close(connection);
    });
}

TEST(TimeOuts, BoundOnlyTheSilencesOfARequestThatMayTakeLong)
{
    for (const auto limit : {Client::Limit::Whole, Client::Limit::Silence}) {
        SCOPED_TRACE(limit == Client::Limit::Whole ? "whole" : "silence");
        const Client client{.timeout = 1s, .limit = limit};
        const SilentPort slow(16);
        const auto answer = trickle(slow, 10);
        const auto response = client.send({.url = slow.url()});
        if (limit == Client::Limit::Whole) {
            ASSERT_FALSE(response);
            EXPECT_EQ(response.error().kind, Failure::Kind::TimedOut);
        } else {
            ASSERT_TRUE(response) << response.error().text;
            EXPECT_EQ(response->body, std::string(10, 'x'));
        }
    }

    // An answer that stops coming, with its connection still open.
    const Client client{.timeout = 1s, .limit = Client::Limit::Silence};
    const SilentPort stalled(16);
    const auto answer = trickle(stalled, 3);
    const auto started = std::chrono::steady_clock::now();
    const auto response = client.send({.url = stalled.url()});
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error().kind, Failure::Kind::TimedOut);
    EXPECT_TRUE(response.error().in_body);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
}

} // namespace
} // namespace tavix::http
