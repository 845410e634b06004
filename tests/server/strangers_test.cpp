#include "server/guesses.h"
#include "server_rig.h"

#include <re2/re2.h>

#include <filesystem>

namespace tavix::server {
namespace {

using namespace std::chrono_literals;

/// The code that an authenticator app shows now for a secret in base32.
std::string authenticator_code(std::string_view secret, std::int64_t now_ms)
{
    std::string key;
    std::uint32_t bits = 0;
    int count = 0;
    for (const char symbol : secret) {
        bits =
            bits << 5 | static_cast<std::uint32_t>(std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZ234567").find(symbol));
        count += 5;
        if (count >= 8) {
            count -= 8;
            key += static_cast<char>(bits >> count);
        }
    }
    std::string counter;
    for (int shift = 56; shift >= 0; shift -= 8)
        counter += static_cast<char>((now_ms / 30'000) >> shift);
    const auto digest = crypto::hmac_sha1(key, counter);
    std::uint32_t number = 0;
    for (const char byte : digest.substr(digest.back() & 0x0F, 4))
        number = number << 8 | static_cast<unsigned char>(byte);
    return fmt::format("{:06}", (number & 0x7FFF'FFFF) % 1'000'000);
}

class Strangers : public ServerRig {
protected:
    struct Sent {
        Answer answer;
        std::int64_t turn;
    };

    Sent from(std::string_view client, std::string_view route, const json::Value& body, std::int64_t turn = 0)
    {
        const auto handled = service.handle(
            {.path = fmt::format("/api/{}", route), .client = client, .body = json::to_text(body), .turn = turn});
        return {{handled.response.status, value(handled.response.body)}, handled.turn};
    }

    Answer sign_in_from(std::string_view client, std::string_view email, std::string_view password)
    {
        return from(client, "signin", json::Object{{"email", email}, {"key", verifier(password)}}).answer;
    }

    /// Turns two-step sign-in on, and gives the secret.
    std::string turn_on_two_step(const Client& client)
    {
        const auto secret = std::string(
            post("twostep", json::Object{{"do", "setup"}, {"key", verifier("right")}}, client).body["secret"].text());
        EXPECT_EQ(post("twostep", json::Object{{"do", "on"}, {"code", code(secret)}}, client).status, Status::Ok);
        return secret;
    }

    /// The next code of the app, which the server has not seen yet.
    std::string code(std::string_view secret)
    {
        clock.advance(30s);
        return authenticator_code(secret, clock.now_ms());
    }
};

TEST_F(Strangers, AResetOrADeletionAsksForTheSecondStep)
{
    struct Case {
        std::string_view route;
        std::string_view second; ///< "code", "wrong", "recovery" or nothing
        Status status;
        bool signs_in;
    };
    const Case cases[] = {
        {"reset", "", Status::Ok, false},
        {"reset", "wrong", Status::Forbidden, false},
        {"reset", "code", Status::Ok, true},
        {"delete", "", Status::Forbidden, false},
        {"delete", "wrong", Status::Forbidden, false},
        {"delete", "code", Status::Ok, false},
        {"delete", "recovery", Status::Ok, false},
    };
    for (int index = 0; const auto& [route, second, status, signs_in] : cases) {
        SCOPED_TRACE(fmt::format("{} with {}", route, second.empty() ? "nothing" : second));
        const auto email = fmt::format("ann{}@example.org", index++);
        const auto ann = sign_up(email);
        const auto secret = turn_on_two_step(ann);

        json::Object body{{"key", verifier(route == "reset" ? "new" : "right")}};
        if (route == "reset") {
            body["email"] = email;
            body["code"] = test::must(service.reset_code(email));
        }
        if (second == "recovery")
            body["proof"] = "proof";
        else if (!second.empty())
            body["twostep"] = second == "code" ? code(secret) : "000000";
        const auto answer = post(route, body, route == "reset" ? Client{} : ann);

        EXPECT_EQ(answer.status, status) << answer.error();
        EXPECT_EQ(answer.body["token"].as_string() != nullptr, signs_in);
        EXPECT_EQ(answer.body["twostep"] == true, route == "reset" && second.empty());
        const bool is_unchanged = !signs_in && !(route == "delete" && status == Status::Ok);
        EXPECT_EQ(try_sign_in(email, "right").status, is_unchanged ? Status::Ok : Status::Forbidden);
    }
}

TEST_F(Strangers, AResetSignsEveryOtherDeviceOut)
{
    struct Case {
        std::string_view route;
        bool ends_others;
    };
    const Case cases[] = {{"reset", true}, {"recover", true}, {"newpassword", false}};
    for (int index = 0; const auto& [route, ends_others] : cases) {
        SCOPED_TRACE(route);
        const auto email = fmt::format("ann{}@example.org", index++);
        const auto stolen = sign_up(email);
        const auto kept = sign_in(email);
        json::Object body{{"email", email}, {"key", verifier("new")}};
        if (route == "recover") {
            body["proof"] = "proof";
            body["keys"] = value(R"({"kid":"kid","wrapped":"w2","rwrapped":"r2","recovery":"proof2"})");
        } else {
            body["code"] = test::must(service.reset_code(email));
        }
        const auto answer = post(route, body, route == "newpassword" ? kept : Client{});
        ASSERT_EQ(answer.status, Status::Ok) << answer.error();

        const auto expected = ends_others ? Status::SignedOut : Status::Ok;
        EXPECT_EQ(post("sessions", json::Object{{"do", "list"}}, stolen).status, expected);
        EXPECT_EQ(post("sync", json::Object{{"Version", 0}, {"Key", "kid"}}, stolen).status, expected);
        EXPECT_EQ(service.listener(stolen.token).has_value(), !ends_others);
        if (ends_others) {
            const Client fresh{std::string(answer.body["token"].text())};
            EXPECT_EQ(post("profile", json::Object{}, fresh).status, Status::Ok);
        }
    }
}

TEST_F(Strangers, WrongPasswordsShutOutTheGuesserButNotTheOwner)
{
    constexpr auto email = "ann@example.org";
    sign_up(email);
    ASSERT_EQ(sign_in_from("home", email, "right").status, Status::Ok);
    for (int guess = 0; guess < 10; ++guess)
        EXPECT_EQ(sign_in_from("eve", email, "wrong").status, Status::Forbidden);

    struct Case {
        std::string_view client;
        Status status;
    };
    for (const auto& [client, status] : {Case{"eve", Status::TooOften}, {"laptop", Status::Ok}, {"home", Status::Ok}}) {
        SCOPED_TRACE(client);
        EXPECT_EQ(sign_in_from(client, email, "right").status, status);
    }

    // Many strangers together get a try a minute at most, and a device that signed in before skips the queue.
    int checked = 0;
    for (int stranger = 0; stranger < 100; ++stranger) {
        const auto sent = from(fmt::format("stranger {}", stranger), "signin",
                               json::Object{{"email", email}, {"key", verifier("wrong")}});
        checked += sent.answer.status == Status::Forbidden;
        EXPECT_EQ(sent.turn, 0);
    }
    EXPECT_LE(checked, 1);
    EXPECT_EQ(sign_in_from("home", email, "right").status, Status::Ok);
    EXPECT_EQ(sign_in_from("new phone", email, "right").status, Status::TooOften);

    // Close to its turn, a try waits for it instead.
    clock.advance(50s);
    const auto waiting = from("new phone", "signin", json::Object{{"email", email}, {"key", verifier("right")}});
    EXPECT_EQ(waiting.answer.status, Status::TooOften);
    ASSERT_GT(waiting.turn, clock.now_ms());
    clock.advance(std::chrono::milliseconds(waiting.turn - clock.now_ms()));
    const auto turn =
        from("new phone", "signin", json::Object{{"email", email}, {"key", verifier("right")}}, waiting.turn);
    EXPECT_EQ(turn.answer.status, Status::Ok);

    // So does a fresh code from the mail, whoever guessed at the last.
    for (int stranger = 0; stranger < 30; ++stranger)
        from(fmt::format("stranger {}", stranger), "reset",
             json::Object{{"email", email}, {"code", "AAAA-BBBB-CCCC"}, {"key", verifier("new")}});
    const json::Object reset{
        {"email", email}, {"code", test::must(service.reset_code(email))}, {"key", verifier("new")}};
    EXPECT_EQ(from("laptop", "reset", reset).answer.status, Status::Ok);
}

TEST_F(Strangers, ADeviceThatWasGivenASessionSkipsTheQueueAtItsNextSignIn)
{
    constexpr auto email = "ann@example.org";
    const auto keys = value(R"({"kid":"kid","wrapped":"w","rwrapped":"r","recovery":"proof"})");
    ASSERT_EQ(from("home", "signup", json::Object{{"email", email}, {"key", verifier("right")}, {"keys", keys}})
                  .answer.status,
              Status::Ok);
    const json::Object reset{
        {"email", email}, {"code", test::must(service.reset_code(email))}, {"key", verifier("new")}};
    ASSERT_EQ(from("laptop", "reset", reset).answer.status, Status::Ok);

    // A stranger's wrong tries, and the next try from anyone new, take the turns of the next minute.
    for (int guess = 0; guess < 10; ++guess)
        from("eve", "signin", json::Object{{"email", email}, {"key", verifier("wrong")}});
    from("stranger", "signin", json::Object{{"email", email}, {"key", verifier("wrong")}});
    for (const auto* client : {"home", "laptop"}) {
        SCOPED_TRACE(client);
        EXPECT_EQ(sign_in_from(client, email, "new").status, Status::Ok);
    }
}

TEST_F(Strangers, AFreshCodeOrAKnownDeviceGetsPastAStrangersWrongCodes)
{
    constexpr auto email = "ann@example.org";
    const auto mail = folder.path() / "mail";
    std::filesystem::create_directories(mail);
    Service mailing{{.data = folder.path() / "mailing", .mail = mail, .public_url = "http://localhost:1"}, clock};
    const auto send = [&](std::string_view client, std::string_view route, const json::Object& body) {
        return mailing.handle({.path = fmt::format("/api/{}", route), .client = client, .body = json::to_text(body)})
            .response.status;
    };
    /// The code of the mail sent last, which is then read.
    const auto mailed = [&](const RE2& shape) {
        std::string code;
        for (const auto& sent : std::filesystem::directory_iterator(mail)) {
            RE2::PartialMatch(test::must(files::read(sent.path())), shape, &code);
            std::filesystem::remove(sent.path());
        }
        return code;
    };
    const auto keys = value(R"({"kid":"kid","wrapped":"w","rwrapped":"r","recovery":"proof"})");
    const json::Object sign_up{{"email", email}, {"key", verifier("right")}, {"keys", keys}};
    ASSERT_EQ(send("home", "signup", sign_up), Status::Ok);
    auto verified = sign_up;
    verified["verify"] = mailed(RE2(R"(\b(\d{6})\b)"));
    ASSERT_EQ(send("home", "signup", verified), Status::Ok);
    const auto strangers_try = [&](std::string_view route, const json::Object& body) {
        for (int guess = 0; guess < 11; ++guess)
            send(fmt::format("stranger {}", guess), route, body);
    };

    // The owner asks for a code from a new device; strangers then guess at it, each under a name of their own.
    ASSERT_EQ(send("laptop", "resetcode", {{"email", email}}), Status::Ok);
    const auto code = mailed(RE2(R"(\b([2-9A-HJ-NP-Z]{4}-[2-9A-HJ-NP-Z]{4}-[2-9A-HJ-NP-Z]{4})\b)"));
    ASSERT_FALSE(code.empty());
    strangers_try("reset", {{"email", email}, {"code", "2222-2222-2222"}, {"key", verifier("new")}});
    EXPECT_EQ(send("laptop", "reset", {{"email", email}, {"code", code}, {"key", verifier("new")}}), Status::Ok);

    // A device that was given a session before gets past strangers' wrong recovery codes.
    strangers_try("recover", {{"email", email}, {"proof", "wrong"}, {"key", verifier("newer")}, {"keys", keys}});
    EXPECT_EQ(
        send("home", "recover", {{"email", email}, {"proof", "proof"}, {"key", verifier("newer")}, {"keys", keys}}),
        Status::Ok);
    EXPECT_EQ(send("someone new", "recover",
                   {{"email", email}, {"proof", "proof"}, {"key", verifier("newest")}, {"keys", keys}}),
              Status::TooOften);
}

TEST(Guesses, KeepsABoundedNumberOfSubjects)
{
    Guesses guesses;
    for (int subject = 0; subject < 3 * static_cast<int>(Guesses::most_entries); ++subject)
        guesses.add_wrong(fmt::format("password {}@example.org", subject), "eve", 0);
    EXPECT_LE(guesses.size(), Guesses::most_entries);
    EXPECT_EQ(guesses.count(fmt::format("password {}@example.org", 3 * Guesses::most_entries - 1), 0), 1);
}

} // namespace
} // namespace tavix::server
