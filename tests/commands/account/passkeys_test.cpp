/*
 * Checks that passkeys are created and read just for the server's own host, here localhost, with
 * requests built by `request_for`; for another site `passkey_forget` answers null instead of
 * failing.
 */
#include "support/results.h"
#include "support/rig.h"

#include <gmock/gmock.h>

namespace tavix::commands {
namespace {

using test::error_of;
using test::must;

std::string request_for(std::string_view site, std::string_view user_id = "[1,2]")
{
    // The user id goes in without quotes, as a JSON array, so a test can pass numbers that are no
    // bytes.
    return fmt::format(R"({{"req":{{"rp_id":"{}","rp_name":"Tavix","user_id":{},"user_name":"ann",)"
                       R"("user_display_name":"Ann","client_data":[],"exclude":[],"allow":[],"prf_input":[]}}}})",
                       site, user_id);
}

TEST(PasskeyCommands, ServeOnlyTheSiteOfTheServerInUse)
{
    test::Rig rig;
    rig.desktop().dialogs.pins = {"1234"};

    EXPECT_EQ(error_of(rig.call("passkey_create", request_for("bank.example"))), "SecurityError");
    EXPECT_EQ(error_of(rig.call("passkey_get", request_for("bank.example"))), "SecurityError");
    EXPECT_TRUE(must(rig.call("passkey_forget", R"({"rpId":"bank.example","userId":[1,2],"keep":[]})")).is_null());

    EXPECT_TRUE(must(rig.call("passkey_create", request_for("localhost")))["secret"].is_null());
    // Site and user id are those of the passkey just created and `keep` is empty, so one is
    // forgotten.
    EXPECT_EQ(json::to_text(must(rig.call("passkey_forget", R"({"rpId":"localhost","userId":[1,2],"keep":[]})"))), "1");
}

TEST(PasskeyCommands, RefuseNumbersThatAreNoBytes)
{
    test::Rig rig;
    EXPECT_THAT(error_of(rig.call("passkey_create", request_for("localhost", "[256]"))), testing::HasSubstr("invalid"));
}

} // namespace
} // namespace tavix::commands
