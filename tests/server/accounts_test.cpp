#include "server/accounts/sessions.h"
#include "server/storage/database.h"
#include "server_rig.h"

namespace tavix::server {
namespace {

using namespace std::chrono_literals;

constexpr auto email = "ann@example.org";

class Accounts : public ServerRig {
protected:
    Status status_of(const Client& client) { return post("profile", json::Object{}, client).status; }

    Client ann = sign_up(email);
};

TEST_F(Accounts, ANameIsCutBetweenWhatShowsAsOneCharacter)
{
    const std::string start(59, 'a');
    for (const auto& ending : {"👍🏽", "🇩🇪", "ते", "e\u0301"}) {
        const auto named = post("profile", json::Object{{"name", start + ending + "!"}}, ann);
        EXPECT_EQ(named.body["name"], start) << ending;
    }
}

// A body that is not whole JSON (cut short, not UTF-8, a bare control character, nested past reading) changes
// nothing, and says so: taken as empty, a name sent so was answered as if set, and a "do" as the route's plain read.
TEST_F(Accounts, ABodyThatIsNoJsonIsRefusedAndChangesNothing)
{
    post("profile", json::Object{{"name", "Ann"}}, ann);
    for (const auto* const body : {R"({"name":"Eve")", "{\"name\":\"\xff\"}", "{\"name\":\"a\x01\"}", "not json"}) {
        const auto response = service.handle({.path = "/api/profile", .token = ann.token, .body = body}).response;
        EXPECT_EQ(response.status, Status::BadRequest) << body;
        EXPECT_EQ(value(response.body)["error"], "That request couldn't be read.") << body;
    }
    const auto deep = std::string(100'000, '[');
    EXPECT_EQ(service.handle({.path = "/api/sessions", .token = ann.token, .body = deep}).response.status,
              Status::BadRequest);
    EXPECT_EQ(post("profile", json::Object{}, ann).body["name"], "Ann");
    EXPECT_EQ(service.handle({.path = "/api/profile", .token = ann.token, .body = ""}).response.status, Status::Ok)
        << "a body left out is an empty one";
}

TEST_F(Accounts, WrongPasswordsCloseTheDoorForAWhile)
{
    // The tries after the tenth take turns, a minute apart.
    for (int guess = 0; guess < 11; ++guess)
        EXPECT_EQ(try_sign_in(email, "wrong").error(), "That email and password don't match.");
    EXPECT_EQ(try_sign_in(" ANN@example.org").status, Status::TooOften);

    clock.advance(10min);
    EXPECT_EQ(try_sign_in(" ANN@example.org").status, Status::Ok);
}

// Sent again with the password it set, as after an answer that never came, a used code only signs in.
TEST_F(Accounts, AResetCodeWorksOnceAndForAnHour)
{
    const auto reset = [&](const std::string& code, const std::string& password = "new") {
        return post("reset", json::Object{{"email", email}, {"code", code}, {"key", verifier(password)}}).status;
    };
    const auto old_code = test::must(service.reset_code(email));
    clock.advance(1h);
    EXPECT_EQ(reset(old_code), Status::Forbidden);

    const auto code = test::must(service.reset_code(email));
    EXPECT_EQ(reset(code), Status::Ok);
    EXPECT_EQ(reset(code, "other"), Status::Forbidden);
    EXPECT_EQ(reset(code), Status::Ok);
    EXPECT_EQ(try_sign_in(email, "new").status, Status::Ok);
    EXPECT_NE(try_sign_in(email, "other").status, Status::Ok);
    clock.advance(1h);
    EXPECT_EQ(reset(code), Status::Forbidden);
}

// Sent again with the code it used and the password it set, a recovery is handed the key under that password, and
// its second step keeps the recovery code made then; any other password finds the code used.
TEST_F(Accounts, ARecoveryIsTakenAgainWithThePasswordItSetForAnHour)
{
    const auto recover = [&](const std::string& proof, const std::string& password, const std::string& made) {
        const auto keys = fmt::format(R"({{"kid":"kid","wrapped":"w","rwrapped":"r","recovery":"{}"}})", made);
        return post(
            "recover",
            json::Object{{"email", email}, {"proof", proof}, {"key", verifier(password)}, {"keys", value(keys)}});
    };
    const auto open = [&](const std::string& proof, const std::string& password) {
        return post("recover", json::Object{{"email", email}, {"proof", proof}, {"newkey", verifier(password)}});
    };
    EXPECT_EQ(open("proof", "").body["rwrapped"], "r");
    EXPECT_EQ(recover("proof", "new", "first").status, Status::Ok);

    for (const auto* other : {"", "other"})
        EXPECT_EQ(open("proof", other).status, Status::Forbidden) << other;
    EXPECT_EQ(recover("proof", "other", "mine").status, Status::Forbidden);
    EXPECT_EQ(open("proof", "new").body["wrapped"], "w");
    EXPECT_EQ(recover("proof", "new", "second").status, Status::Ok);
    EXPECT_EQ(open("first", "").status, Status::Forbidden);
    EXPECT_EQ(open("second", "").body["rwrapped"], "r");
    EXPECT_NE(try_sign_in(email, "other").status, Status::Ok);
    EXPECT_EQ(try_sign_in(email, "new").status, Status::Ok);

    clock.advance(1h);
    EXPECT_EQ(open("proof", "new").status, Status::Forbidden);
}

// A reset signs the devices in out, and they keep what they hold, as the devices of a deleted account do; one signed
// out from another before, perhaps the one that was stolen, still learns that when it comes back, and removes what it
// holds.
TEST_F(Accounts, AResetOrADeletionKeepsTheMarkOfADeviceSignedOutFromAnother)
{
    for (const std::string what : {"reset", "delete"}) {
        SCOPED_TRACE(what);
        const auto address = what + "@example.org";
        const auto own = sign_up(address);
        const auto stolen = sign_in(address);
        const auto kept = sign_in(address);
        const auto stolen_id = post("sessions", json::Object{{"do", "list"}}, stolen).body.at(0)["id"];
        ASSERT_EQ(post("sessions", json::Object{{"do", "out"}, {"id", stolen_id}}, own).status, Status::Ok);

        const auto body = what == "reset" ? json::Object{{"email", address},
                                                         {"code", test::must(service.reset_code(address))},
                                                         {"key", verifier("new")}}
                                          : json::Object{{"key", verifier("right")}};
        ASSERT_EQ(post(what, body, what == "delete" ? own : Client{"", 0}).status, Status::Ok);
        EXPECT_EQ(status_of(stolen), Status::SignedOutElsewhere);
        EXPECT_EQ(status_of(kept), Status::SignedOut);
        EXPECT_EQ(status_of(own), Status::SignedOut);
    }
}

TEST_F(Accounts, AtTheDeviceLimitATicketSignsOneOut)
{
    const auto own_id = post("sessions", json::Object{{"do", "list"}}, ann).body.at(0)["id"];
    for (int device = 1; device < 10; ++device)
        sign_in(email);
    const auto full = try_sign_in(email);
    ASSERT_EQ(full.status, Status::Conflict);

    const json::Object request{{"user", full.body["user"]}, {"ticket", full.body["ticket"]}, {"id", own_id}};
    EXPECT_EQ(status_of({std::string(post("replace", request).body["token"].text())}), Status::Ok);
    EXPECT_EQ(status_of(ann), Status::SignedOutElsewhere);
    EXPECT_EQ(post("replace", request).status, Status::Forbidden);
}

// A device signed out by a reset signs in again, but the answer never comes, and trying again it meets the device
// limit: the session that it signs out to make room is its own, and it is still the account's device, going on from
// the version that it was last given rather than sending everything again.
TEST_F(Accounts, ADeviceThatTakesThePlaceOfItsOwnSessionAtTheLimitStaysKnown)
{
    std::string key;
    const auto from_laptop = [&](std::string_view route, const json::Value& body, std::string_view token = "") {
        const auto handled = service.handle({.path = fmt::format("/api/{}", route),
                                             .token = token,
                                             .device = {"laptop", "Tavix/1.0 (Linux)", key},
                                             .body = json::to_text(body)});
        if (!handled.device_key.empty())
            key = handled.device_key;
        return Answer{handled.response.status, value(handled.response.body)};
    };
    const auto sign_in_laptop = [&](std::string_view password) {
        const auto keys = value(R"({"kid":"kid","wrapped":"w","rwrapped":"r","recovery":"proof"})");
        return from_laptop("signin", json::Object{{"email", email}, {"key", verifier(password)}, {"keys", keys}});
    };
    const auto sync_laptop = [&](const json::Value& version, std::string_view token) {
        return from_laptop("sync", json::Object{{"Version", version}, {"Key", "kid"}}, token);
    };

    const std::string first(sign_in_laptop("right").body["token"].text());
    send(ann, 1, R"("Data":{"Title":"a"})");
    const auto version = sync_laptop(0, first).body["Version"];
    ASSERT_GT(version.as_int(), 0);

    const auto code = test::must(service.reset_code(email));
    ASSERT_EQ(post("reset", json::Object{{"email", email}, {"code", code}, {"key", verifier("new")}}).status,
              Status::Ok);
    ASSERT_EQ(sign_in_laptop("new").status, Status::Ok); // its answer is lost
    for (int device = 2; device < most_devices; ++device)
        ASSERT_EQ(try_sign_in(email, "new").status, Status::Ok);

    const auto full = sign_in_laptop("new");
    ASSERT_EQ(full.status, Status::Conflict);
    std::string own;
    for (const auto& device : *full.body["devices"].as_array()) {
        if (device["name"] == "laptop")
            own = device["id"].text();
    }
    const auto replaced =
        from_laptop("replace", json::Object{{"user", full.body["user"]}, {"ticket", full.body["ticket"]}, {"id", own}});
    ASSERT_EQ(replaced.status, Status::Ok);
    EXPECT_EQ(sync_laptop(version, replaced.body["token"].text()).status, Status::Ok);
}

// An approval that a device signed out, from another or by itself, asked for or was giving can never end: another
// device is not asked to approve a device that the person has just signed out, nor held back by one that no longer
// may approve.
TEST_F(Accounts, ADeviceSignedOutTakesItsApprovalWithIt)
{
    for (const auto* const signed_out : {"asker", "approver"}) {
        for (const bool by_itself : {false, true}) {
            SCOPED_TRACE(fmt::format("{}{}", signed_out, by_itself ? " by itself" : ""));
            const auto asker = sign_in(email);
            const auto approver = sign_in(email);
            const auto ask = post("keyask", json::Object{{"do", "ask"}, {"pledge", "p"}}, asker).body["id"];
            const auto answer = [&](const Client& from) {
                return post("keyask", json::Object{{"do", "answer"}, {"id", ask}, {"b", "b"}, {"nb", "n"}}, from)
                    .status;
            };
            const bool is_asker = signed_out == std::string_view("asker");
            if (!is_asker) {
                ASSERT_EQ(answer(approver), Status::Ok);
            }

            const auto& leaving = is_asker ? asker : approver;
            if (by_itself) {
                ASSERT_EQ(post("signout", json::Object{}, leaving).status, Status::Ok);
            } else {
                const auto id = post("sessions", json::Object{{"do", "list"}}, leaving).body.at(0)["id"];
                ASSERT_EQ(post("sessions", json::Object{{"do", "out"}, {"id", id}}, ann).status, Status::Ok);
            }
            EXPECT_EQ(post("keyask", json::Object{{"do", "get"}}, ann).body["ask"], nullptr);
            EXPECT_EQ(answer(ann), Status::NotFound);
        }
    }
}

// Signing in and signing that device out again, round after round, keeps only the newest of what it leaves: the
// marks that tell a device it was signed out from another, and the devices that the account knows (those that
// signed themselves out; one signed out from another is known no more).
TEST_F(Accounts, KeepsTheNewestDevicesSignedOutAndKnownWhateverTheRounds)
{
    constexpr int rounds = 130;
    std::vector<Client> ended;
    for (int round = 0; round < rounds; ++round) {
        ended.push_back(sign_in(email));
        const auto here = post("sessions", json::Object{{"do", "list"}}, ended.back()).body.at(0)["id"];
        ASSERT_EQ(post("sessions", json::Object{{"do", "out"}, {"id", here}}, ann).status, Status::Ok);
        ASSERT_EQ(post("signout", json::Object{}, sign_in(email)).status, Status::Ok);
        clock.advance(1s);
    }
    for (int round = 0; round < rounds; ++round) {
        const auto told = round < rounds - most_ended_sessions ? Status::SignedOut : Status::SignedOutElsewhere;
        EXPECT_EQ(status_of(ended[round]), told) << round;
    }
    EXPECT_EQ(status_of(ann), Status::Ok);

    Database database(folder.path() / "tavix.db");
    EXPECT_EQ(database.number("SELECT count(*) FROM sessions"), most_ended_sessions + 1);
    EXPECT_EQ(database.number("SELECT count(*) FROM known_devices"), most_known_devices);
}

TEST_F(Accounts, ADeviceThatIsSilentForNinetyDaysIsSignedOut)
{
    const auto silent = sign_in(email);
    clock.advance(std::chrono::days(89));
    EXPECT_EQ(status_of(ann), Status::Ok);
    clock.advance(std::chrono::days(1));

    EXPECT_EQ(status_of(ann), Status::Ok);
    EXPECT_EQ(status_of(silent), Status::SignedOut);
}

TEST_F(Accounts, NoRouteReachesAnotherAccount)
{
    const auto eve = sign_up("eve@example.org");
    const auto session = post("sessions", json::Object{{"do", "list"}}, ann).body.at(0)["id"];
    const auto ask = post("keyask", value(R"({"do":"ask","pledge":"p"})"), ann).body["id"];
    const auto link = post(
        "export", json::Object{{"text", R"({"TavixExport":1})"}, {"hours", 1}, {"secret", std::string(32, 's')}}, ann);

    post("sessions", json::Object{{"do", "out"}, {"id", session}}, eve);
    post("keyask", json::Object{{"do", "cancel"}, {"id", ask}}, eve);
    EXPECT_EQ(post("exports", json::Object{{"delete", link.body["id"]}}, eve).body, json::Array{});
    EXPECT_EQ(post("keyask", json::Object{{"do", "get"}}, eve).body["ask"], nullptr);
    EXPECT_EQ(status_of({ann.account() + eve.token.substr(eve.account().size())}), Status::SignedOut);

    EXPECT_EQ(post("keyask", json::Object{{"do", "state"}, {"id", ask}}, ann).body, json::Object{});
    EXPECT_EQ(post("exports", json::Object{}, ann).body.at(0)["id"], link.body["id"]);
}

TEST_F(Accounts, TheFilesHoldNoSecretThatSignsIn)
{
    const auto code = test::must(service.reset_code(email));
    std::string bytes;
    for (const auto& file : std::filesystem::directory_iterator(folder.path()))
        bytes += test::must(files::read(file));

    ASSERT_TRUE(bytes.contains(email));
    for (const auto& secret : {verifier("right"), ann.token.substr(37), code.substr(0, 4) + code.substr(5, 4)})
        EXPECT_FALSE(bytes.contains(secret)) << secret;
}

TEST_F(Accounts, TheDataOfTheVersionBeforeDeviceKeysStillSignsIn)
{
    Database(folder.path() / "tavix.db")
        .script("DROP TABLE known_devices; DROP TABLE deleted_accounts; DROP TABLE ended_of_deleted; ALTER TABLE "
                "people DROP COLUMN offer; "
                "ALTER TABLE shares DROP COLUMN rekey_due; ALTER TABLE sessions DROP COLUMN key_hash; "
                "PRAGMA user_version = 1");
    Service reopened{{.data = folder.path(), .public_url = "http://localhost:1"}, clock};
    const auto keys = value(R"({"kid":"kid","wrapped":"w","rwrapped":"r","recovery":"proof"})");
    const auto handled = reopened.handle(
        {.path = "/api/signin",
         .body = json::to_text(json::Object{{"email", email}, {"key", verifier("right")}, {"keys", keys}})});
    EXPECT_EQ(handled.response.status, Status::Ok);
    EXPECT_FALSE(handled.device_key.empty());
}

// Each request sweeps these, and each sign-in lists the account's sessions: a stranger's thousands of codes or
// accounts must not make every request read them all.
TEST_F(Accounts, FindsWhatRunsOutAndAnAccountsSessionsWithoutReadingWholeTables)
{
    Database database(folder.path() / "tavix.db");
    struct Step {
        std::int64_t id, parent, unused;
        std::string detail;
    };
    const auto plan_of = [&](const std::string& sql) {
        std::string plan;
        for (const auto& step : database.all<Step>("EXPLAIN QUERY PLAN " + sql))
            plan += step.detail + "; ";
        return plan;
    };
    for (const auto* sql :
         {"DELETE FROM codes WHERE expires <= 0", "DELETE FROM sessions WHERE expires <= 0 AND NOT ended",
          "DELETE FROM known_devices WHERE seen <= 0", "DELETE FROM key_asks WHERE expires <= 0",
          "DELETE FROM invitations WHERE expires <= 0", "DELETE FROM exports WHERE expires <= 0",
          "DELETE FROM deleted_accounts WHERE expires <= 0", "DELETE FROM ended_of_deleted WHERE expires <= 0",
          "SELECT id FROM sessions WHERE account = 'a'"})
        EXPECT_THAT(plan_of(sql), ::testing::Not(::testing::HasSubstr("SCAN"))) << sql;
}

} // namespace
} // namespace tavix::server
