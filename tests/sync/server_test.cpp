#include "support/rig.h"
#include "support/web_server.h"
#include "sync/server.h"

#include <gmock/gmock.h>

namespace tavix::sync {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

class ServerRequests : public testing::Test {
protected:
    ServerRequests() { ::setenv("TAVIX_SERVER", server.url("").c_str(), 1); }
    ~ServerRequests() override { ::unsetenv("TAVIX_SERVER"); }

    test::Rig rig;
    test::WebServer server;
};

TEST_F(ServerRequests, FollowNoRedirect)
{
    server.serve("/api/sync", {.status = 307, .headers = {{"Location", server.url("/elsewhere")}}});
    const auto failure = post_sync_message(rig.store(), "token", "").error();
    EXPECT_EQ(failure.text, "the server answered 307");
    EXPECT_EQ(failure.status, 307);
    EXPECT_EQ(test::must(pass_through(rig.store(), {.url = server.url("/api/sync")})).first, 307);
    EXPECT_THAT(server.take_requests(), testing::Each(StartsWith("POST /api/sync ")));
}

TEST_F(ServerRequests, NameTheDeviceOnlyForThePages)
{
    (void)post_sync_message(rig.store(), "token", "");
    test::must(pass_through(rig.store(), {.url = server.url("/api/signin"), .device_name = "Zoë's PC"}));
    EXPECT_THAT(
        server.take_requests(),
        ElementsAre(AllOf(HasSubstr("Authorization: Bearer token\r\n"), Not(HasSubstr("X-Tavix-Device"))),
                    AllOf(HasSubstr("X-Tavix-Device: Zo%C3%AB%27s%20PC\r\n"), Not(HasSubstr("Authorization")))));
}

TEST_F(ServerRequests, SendAnEmptyDeviceNameAndNoTypeForAnEmptyBody)
{
    test::must(pass_through(rig.store(), {.url = server.url("/api/signin")}));
    post_sign_out(rig.store(), "token");
    EXPECT_THAT(server.take_requests(), ElementsAre(HasSubstr("X-Tavix-Device:\r\n"), Not(HasSubstr("Content-Type"))));
}

} // namespace
} // namespace tavix::sync
