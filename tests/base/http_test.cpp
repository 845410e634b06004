#include "base/http.h"
#include "support/silent_port.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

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
    const Client client{.timeout = 300ms};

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

} // namespace
} // namespace tavix::http
