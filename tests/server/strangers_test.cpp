#include "base/http.h"
#include "server/accounts/key_asks.h"
#include "server/guesses.h"
#include "server/storage/database.h"
#include "server_rig.h"
#include "support/sync_server.h"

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
    /// A sender as it tells of itself, with the device key that a server gave it and its token.
    struct Sender {
        std::string name;
        std::string key = {};
        std::string agent = "Tavix/1.0 (Linux)";
        std::string token = {};
    };

    struct Sent {
        Answer answer;
        std::int64_t turn;
    };

    /// Sends a request as the program would, which keeps the device key that the answer gives.
    Sent from(Sender& sender, std::string_view route, const json::Value& body, std::int64_t turn = 0)
    {
        const auto handled = server->handle({.path = fmt::format("/api/{}", route),
                                             .token = sender.token,
                                             .device = {sender.name, sender.agent, sender.key},
                                             .body = json::to_text(body),
                                             .turn = turn});
        if (!handled.device_key.empty())
            sender.key = handled.device_key;
        return {{handled.response.status, value(handled.response.body)}, handled.turn};
    }

    Sent from(Sender&& sender, std::string_view route, const json::Value& body, std::int64_t turn = 0)
    {
        return from(sender, route, body, turn);
    }

    static json::Object password(std::string_view email, std::string_view password)
    {
        return {{"email", email}, {"key", verifier(password)}, {"keys", keys()}};
    }

    static json::Value keys() { return value(R"({"kid":"kid","wrapped":"w","rwrapped":"r","recovery":"proof"})"); }

    Answer sign_in_from(Sender& sender, std::string_view email, std::string_view secret)
    {
        return from(sender, "signin", password(email, secret)).answer;
    }

    /// Makes the account from the sender, with the code that the server mails, which signs the sender in.
    void sign_up_from(Sender& sender, std::string_view email)
    {
        auto body = password(email, "right");
        ASSERT_EQ(from(sender, "signup", body).answer.status, Status::Ok);
        body["verify"] = mailed(RE2(R"(\b(\d{6})\b)"));
        const auto made = from(sender, "signup", body).answer;
        ASSERT_EQ(made.status, Status::Ok);
        sender.token = made.body["token"].text();
    }

    /// The mails that went, which a program that sends them takes: not those only written, under hidden names.
    std::vector<files::Path> sent_mails() const
    {
        std::vector<files::Path> sent;
        for (const auto& entry : std::filesystem::directory_iterator(mail)) {
            if (!entry.path().filename().string().starts_with('.'))
                sent.push_back(entry.path());
        }
        return sent;
    }

    /// The code of the mail sent last, which is then read.
    std::string mailed(const RE2& shape)
    {
        std::string code;
        for (const auto& sent : sent_mails()) {
            RE2::PartialMatch(test::must(files::read(sent)), shape, &code);
            std::filesystem::remove(sent);
        }
        return code;
    }

    /// All that the mails sent since the last reading say, which are then read.
    std::string mailed_text()
    {
        std::string text;
        for (const auto& sent : sent_mails()) {
            text += test::must(files::read(sent));
            std::filesystem::remove(sent);
        }
        return text;
    }

    /// What sets a new password by `route`: the recovery code, or else a reset code that the operator hands out.
    static json::Object new_password(Service& on, std::string_view route, std::string_view email)
    {
        json::Object body{{"email", email}, {"key", verifier("new")}};
        if (route == "recover") {
            body["proof"] = "proof";
            body["keys"] = value(R"({"kid":"kid","wrapped":"w2","rwrapped":"r2","recovery":"proof2"})");
        } else {
            body["code"] = test::must(on.reset_code(email));
        }
        return body;
    }

    std::string mailed_reset_code()
    {
        return mailed(RE2(R"(\b([2-9A-HJ-NP-Z]{4}-[2-9A-HJ-NP-Z]{4}-[2-9A-HJ-NP-Z]{4})\b)"));
    }

    /// Wrong sign-ins at addresses that have no account, each under a new name: more than the guesses keep.
    void flood()
    {
        for (int junk = 0; junk <= static_cast<int>(kept); ++junk)
            from(Sender{fmt::format("junk {}", junk)}, "signin", password(fmt::format("{}@example.net", junk), "x"));
    }

    /// Turns two-step sign-in on, and gives the secret.
    std::string turn_on_two_step(Sender& device)
    {
        const auto secret =
            std::string(from(device, "twostep", json::Object{{"do", "setup"}, {"key", verifier("right")}})
                            .answer.body["secret"]
                            .text());
        EXPECT_EQ(from(device, "twostep", json::Object{{"do", "on"}, {"code", code(secret)}}).answer.status,
                  Status::Ok);
        return secret;
    }

    /// The next code of the app, which the server has not seen yet.
    std::string code(std::string_view secret)
    {
        clock.advance(30s);
        return authenticator_code(secret, clock.now_ms());
    }

    static files::Path made(files::Path folder)
    {
        std::filesystem::create_directories(folder);
        return folder;
    }

    /// A small memory of guesses, which a flood overfills sooner.
    static constexpr std::size_t kept = 1'000;

    files::Path mail = made(folder.path() / "mail");
    Service mailing{
        {.data = folder.path() / "mailing", .mail = mail, .public_url = "http://localhost:1", .guess_memory = kept},
        clock};
    Service* server = &service;
};

TEST_F(Strangers, AChangeToWhatGuardsTheAccountAsksForTheSecondStep)
{
    struct Case {
        std::string_view route;
        std::string_view second; ///< "code", "wrong", "recovery" or nothing
        Status status;
        bool changes;
    };
    const Case cases[] = {
        {"reset", "", Status::Ok, false},
        {"reset", "wrong", Status::Forbidden, false},
        {"reset", "code", Status::Ok, true},
        {"newpassword", "", Status::Forbidden, false},
        {"newpassword", "wrong", Status::Forbidden, false},
        {"newpassword", "code", Status::Ok, true},
        {"newpassword", "recovery", Status::Ok, true},
        {"twostep", "", Status::Forbidden, false},
        {"twostep", "wrong", Status::Forbidden, false},
        {"twostep", "code", Status::Ok, true},
        {"twostep", "recovery", Status::Ok, true},
        {"delete", "", Status::Forbidden, false},
        {"delete", "wrong", Status::Forbidden, false},
        {"delete", "code", Status::Ok, true},
        {"delete", "recovery", Status::Ok, true},
    };
    for (int index = 0; const auto& [route, second, status, changes] : cases) {
        SCOPED_TRACE(fmt::format("{} with {}", route, second.empty() ? "nothing" : second));
        const auto email = fmt::format("ann{}@example.org", index++);
        const auto ann = sign_up(email);
        Sender device{"", "", "", ann.token};
        const auto secret = turn_on_two_step(device);

        // As a thief would send it who holds the token and reads the mailbox.
        json::Object body{{"key", verifier(route == "reset" || route == "newpassword" ? "new" : "right")}};
        if (route == "reset")
            body["email"] = email;
        if (route == "reset" || route == "newpassword")
            body["code"] = test::must(service.reset_code(email));
        if (route == "twostep")
            body["do"] = "off";
        if (second == "recovery")
            body["proof"] = "proof";
        else if (!second.empty())
            body["twostep"] = second == "code" ? code(secret) : "000000";
        const auto answer = post(route, body, route == "reset" ? Client{} : ann);

        EXPECT_EQ(answer.status, status) << answer.error();
        EXPECT_EQ(answer.body["twostep"] == true, route == "reset" && second.empty());
        const auto password = changes && route != "twostep" ? (route == "delete" ? "none" : "new") : "right";
        EXPECT_EQ(try_sign_in(email, password).status, route == "delete" && changes ? Status::Forbidden : Status::Ok);
        if (route == "twostep") {
            EXPECT_EQ(post("profile", json::Object{}, ann).body["twostep"] == true, !changes);
        }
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
        const auto body = new_password(service, route, email);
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

// A device may be away while new passwords are set again and again, a minute apart, from another.
TEST_F(Strangers, ADeviceKeepsTheNewestNotesOfNewPasswordsThatItHasYetToRead)
{
    constexpr auto email = "ann@example.org";
    const auto away = sign_up(email);
    const auto resetting = sign_in(email);
    const auto first = clock.now_ms();
    for (int reset = 0; reset < 30; ++reset) {
        ASSERT_EQ(post("newpassword", new_password(service, "newpassword", email), resetting).status, Status::Ok);
        clock.advance(1min);
    }
    std::vector<std::int64_t> times;
    const auto read = post("keyask", json::Object{{"do", "get"}}, away);
    for (const auto& note : *read.body["notes"].as_array())
        times.push_back(note["at"].as_int().value());
    ASSERT_EQ(std::ssize(times), most_reset_notes);
    EXPECT_EQ(std::ranges::min(times), first + (30 - most_reset_notes) * 60'000);
    EXPECT_EQ(std::ranges::max(times), first + 29 * 60'000);
}

TEST_F(Strangers, TheMailAfterANewPasswordTellsWhichDevicesStaySignedIn)
{
    server = &mailing;
    struct Case {
        std::string_view route;
        std::string_view says;
        std::string_view never; ///< Advice that the new password has already made moot.
    };
    const Case cases[] = {
        {"reset", "every device was signed out", "Sign out the devices you don't know"},
        {"recover", "every device was signed out", "Sign out the devices you don't know"},
        {"newpassword", "Your other devices stay signed in", "every device was signed out"},
    };
    for (int index = 0; const auto& [route, says, never] : cases) {
        SCOPED_TRACE(route);
        const auto email = fmt::format("mailed{}@example.org", index++);
        Sender device{"home"};
        sign_up_from(device, email);
        (void)mailed_text();
        const auto body = new_password(mailing, route, email);
        const auto answer = from(device, route, body).answer;
        ASSERT_EQ(answer.status, Status::Ok) << answer.error();
        const auto text = mailed_text();
        EXPECT_TRUE(text.contains(says)) << text;
        EXPECT_FALSE(text.contains(never)) << text;
    }
}

TEST_F(Strangers, TheOwnersDeviceAndAFreshCodeGetInWhateverAStrangerSends)
{
    server = &mailing;
    struct Case {
        std::string_view attack;
        bool names_itself_as_owner; ///< The stranger sends the owner's device name and agent, and a key of its own.
        bool floods;
    };
    const Case cases[] = {
        {"wrong tries, each under a new name", false, false},
        {"wrong tries under the owner's name and agent", true, false},
        {"a flood, then wrong tries under new names", false, true},
        {"a flood, then wrong tries under the owner's name", true, true},
    };
    for (int index = 0; const auto& [attack, names_itself_as_owner, floods] : cases) {
        SCOPED_TRACE(attack);
        const auto email = fmt::format("ann{}@example.org", index++);
        Sender home{"home"};
        sign_up_from(home, email);
        const auto strangers_try = [&](std::string_view route, const json::Object& body) {
            if (floods)
                flood();
            for (int guess = 0; guess < 12; ++guess) {
                Sender stranger{names_itself_as_owner ? "home" : fmt::format("stranger {}", guess),
                                names_itself_as_owner ? "AAAAAAAAAAAAAAAAAAAAAA.made-up" : ""};
                from(stranger, route, body);
            }
        };

        strangers_try("signin", password(email, "wrong"));
        EXPECT_EQ(sign_in_from(home, email, "right").status, Status::Ok);
        // The counts stand: a stranger's next try waits for a turn that is far off.
        Sender stranger{"stranger"};
        EXPECT_EQ(sign_in_from(stranger, email, "right").status, Status::TooOften);

        // A new device of the owner asks for a code, at which strangers then guess.
        Sender laptop{"laptop"};
        ASSERT_EQ(from(laptop, "resetcode", json::Object{{"email", email}}).answer.status, Status::Ok);
        const auto code = mailed_reset_code();
        ASSERT_FALSE(code.empty());
        strangers_try("reset", {{"email", email}, {"code", "2222-2222-2222"}, {"key", verifier("new")}});
        EXPECT_EQ(from(laptop, "reset", json::Object{{"email", email}, {"code", code}, {"key", verifier("new")}})
                      .answer.status,
                  Status::Ok);

        // A device that was given a session before gets past strangers' wrong recovery codes.
        const auto recovery = [&](std::string_view proof) {
            return json::Object{{"email", email}, {"proof", proof}, {"key", verifier("newer")}, {"keys", keys()}};
        };
        strangers_try("recover", recovery("wrong"));
        EXPECT_EQ(from(home, "recover", recovery("proof")).answer.status, Status::Ok);
        EXPECT_EQ(from(Sender{"someone new"}, "recover", recovery("proof")).answer.status, Status::TooOften);
    }
}

// The operator's command runs beside the server, on its data, and reaches none of the counts that the server keeps.
TEST_F(Strangers, AResetCodeFromTheOperatorGetsInWhateverStrangersTriedBefore)
{
    server = &mailing;
    constexpr auto email = "ann@example.org";
    Sender home{"home"};
    sign_up_from(home, email);
    const auto reset = [&](std::string_view code) {
        return json::Object{{"email", email}, {"code", code}, {"key", verifier("new")}};
    };
    const auto strangers_try = [&] {
        for (int guess = 0; guess < 12; ++guess)
            from(Sender{fmt::format("stranger {}", guess)}, "reset", reset("2222-2222-2222"));
    };
    strangers_try();

    Service operators_command{{.data = folder.path() / "mailing", .public_url = "http://localhost:1"}, clock};
    const auto code = test::must(operators_command.reset_code(email));
    EXPECT_EQ(from(Sender{"new laptop"}, "reset", reset(code)).answer.status, Status::Ok);

    // Tries at the operator's code count as any others do.
    const auto next = test::must(operators_command.reset_code(email));
    strangers_try();
    EXPECT_EQ(from(Sender{"new laptop"}, "reset", reset(next)).answer.status, Status::TooOften);
}

TEST_F(Strangers, CheckedGuessesUnderAFloodStayAtTheQuietPace)
{
    enum class Flood { None, Junk, NewCodes };
    /// Bursts of twelve guesses, each under a new name, half a minute apart for five minutes, with the flood before
    /// each; counts the guesses that were checked or given a turn.
    server = &mailing;
    int accounts = 0;
    const auto checked = [&](std::string_view secret, Flood flood) {
        const auto email = fmt::format("ann{}@example.org", accounts++);
        Sender ann{"home"};
        sign_up_from(ann, email);
        auto body = password(email, "wrong");
        if (secret == "two-step code") {
            turn_on_two_step(ann);
            body = password(email, "right");
            body["twostep"] = "000000";
        } else if (secret == "reset code") {
            body = {{"email", email}, {"code", "2222-2222-2222"}, {"key", verifier("new")}};
        }
        const auto route = secret == "reset code" ? "reset" : "signin";
        int count = 0;
        for (int burst = 0; burst < 10; ++burst) {
            if (flood == Flood::Junk)
                this->flood();
            if (flood == Flood::NewCodes) {
                from(Sender{fmt::format("asker {}", burst)}, "resetcode", json::Object{{"email", email}});
                mailed_reset_code();
            }
            for (int guess = 0; guess < 12; ++guess) {
                const auto sent = from(Sender{fmt::format("eve {} {}", burst, guess)}, route, body);
                count += sent.answer.status == Status::Forbidden || sent.turn != 0;
            }
            clock.advance(30s);
        }
        return count;
    };
    for (const auto* secret : {"password", "two-step code", "reset code"}) {
        SCOPED_TRACE(secret);
        const auto quiet = checked(secret, Flood::None);
        EXPECT_LE(quiet, Guesses::paced_after + 6);
        for (const auto flood : {Flood::Junk, Flood::NewCodes}) {
            SCOPED_TRACE(static_cast<int>(flood));
            EXPECT_LE(checked(secret, flood), quiet);
        }
    }
}

TEST_F(Strangers, AFloodOfMadeUpAddressesTellsNoAccountFromAnAddressWithout)
{
    server = &mailing;
    Sender ann{"ann"};
    sign_up_from(ann, "ann@example.org");
    int floods = 0;
    const auto asks_after_a_flood = [&](std::string_view email, std::string_view route, int asks) {
        const auto ask = [&](std::string_view at) {
            if (route == "resetcode")
                clock.advance(61s); // past the pause between two codes
            return from(Sender{fmt::format("stranger {}", at)}, route, password(at, "wrong")).answer;
        };
        for (int asked = 0; asked < asks; ++asked)
            ask(email);
        ++floods;
        for (int junk = 0; junk <= static_cast<int>(kept); ++junk) {
            from(Sender{fmt::format("junk {}", junk)}, route,
                 password(fmt::format("{}.{}@example.net", floods, junk), "x"));
        }
        mailed_text();
        return ask(email);
    };
    struct Case {
        std::string_view route;
        int asks; ///< Enough that the next one is held back.
    };
    for (const auto& [route, asks] : {Case{"signin", Guesses::paced_after + 1}, Case{"resetcode", 5}}) {
        SCOPED_TRACE(route);
        const auto at_account = asks_after_a_flood("ann@example.org", route, asks);
        const auto at_stranger = asks_after_a_flood("nobody@example.org", route, asks);
        EXPECT_EQ(at_account.status, Status::TooOften) << at_account.error();
        EXPECT_EQ(at_stranger.status, Status::TooOften) << at_stranger.error();
        EXPECT_EQ(at_stranger.error(), at_account.error());
        clock.advance(2h);
    }
}

TEST_F(Strangers, StrangersTakeTurnsAndAKnownDeviceSkipsThem)
{
    server = &mailing;
    constexpr auto email = "ann@example.org";
    Sender home{"home"};
    sign_up_from(home, email);

    // Many strangers together get a try a minute at most, and a device that signed in before skips the queue.
    int checked = 0;
    for (int stranger = 0; stranger < 100; ++stranger) {
        const auto sent = from(Sender{fmt::format("stranger {}", stranger)}, "signin", password(email, "wrong"));
        checked += sent.answer.status == Status::Forbidden;
        EXPECT_EQ(sent.turn, 0);
    }
    EXPECT_LE(checked, Guesses::paced_after + 1);
    EXPECT_EQ(sign_in_from(home, email, "right").status, Status::Ok);
    Sender phone{"new phone"};
    EXPECT_EQ(sign_in_from(phone, email, "right").status, Status::TooOften);

    // Close to its turn, a try waits for it instead.
    clock.advance(50s);
    const auto waiting = from(phone, "signin", password(email, "right"));
    EXPECT_EQ(waiting.answer.status, Status::TooOften);
    ASSERT_GT(waiting.turn, clock.now_ms());
    clock.advance(std::chrono::milliseconds(waiting.turn - clock.now_ms()));
    EXPECT_EQ(from(phone, "signin", password(email, "right"), waiting.turn).answer.status, Status::Ok);

    // A known device that guesses shuts only itself out.
    for (int guess = 0; guess < Guesses::most_per_device; ++guess)
        EXPECT_EQ(sign_in_from(home, email, "wrong").status, Status::Forbidden);
    EXPECT_EQ(sign_in_from(home, email, "right").status, Status::TooOften);
    EXPECT_EQ(sign_in_from(phone, email, "right").status, Status::Ok);
}

// A request that checks two secrets, a password and then a two-step code, may wait for its turn at the first: once
// that turn has come, the second is still checked only at its own turn.
TEST_F(Strangers, ATurnAtOneSecretChecksNoOtherSecretOutOfItsTurn)
{
    server = &mailing;
    constexpr auto email = "ann@example.org";
    Sender home{"home"};
    sign_up_from(home, email);
    const auto secret = turn_on_two_step(home);
    const auto wrong_code = [&] {
        auto wrong = authenticator_code(secret, clock.now_ms());
        wrong[0] = wrong[0] == '0' ? '1' : '0';
        return wrong;
    };
    auto with_code = password(email, "right");
    // Strangers' wrong passwords pace the password, and the home device's wrong codes the two-step code.
    for (int guess = 0; guess < Guesses::paced_after; ++guess) {
        from(Sender{fmt::format("stranger {}", guess)}, "signin", password(email, "wrong"));
        with_code["twostep"] = wrong_code();
        ASSERT_EQ(from(home, "signin", with_code).answer.status, Status::Forbidden);
    }

    // Someone who has the password and reads the mailbox guesses codes by signing in and by resetting.
    Sender eve{"eve"};
    ASSERT_EQ(from(eve, "resetcode", json::Object{{"email", email}}).answer.status, Status::Ok);
    json::Object reset{{"email", email}, {"code", mailed_reset_code()}, {"key", verifier("new")}};
    const auto checked = [](const Sent& sent) { return sent.answer.status == Status::Forbidden; };
    with_code["twostep"] = wrong_code();
    ASSERT_TRUE(checked(from(eve, "signin", with_code))); // the turns of both are taken
    clock.advance(45s);
    const auto waiting = from(eve, "signin", with_code);
    ASSERT_GT(waiting.turn, clock.now_ms()); // the password's next turn is near
    clock.advance(std::chrono::milliseconds(waiting.turn - clock.now_ms()));

    with_code["twostep"] = reset["twostep"] = wrong_code();
    const auto at_its_turn = from(eve, "signin", with_code, waiting.turn);
    const auto by_reset = from(eve, "reset", reset);
    EXPECT_EQ(checked(at_its_turn) + checked(by_reset), 1) << at_its_turn.answer.error() << by_reset.answer.error();

    // The owner's new phone that waits for the password's turn has its code checked then, once the code's turn has
    // come too.
    const auto waited_sign_in = [&](Sender phone) {
        with_code["twostep"] = authenticator_code(secret, clock.now_ms());
        const auto waiting = from(phone, "signin", with_code);
        EXPECT_GT(waiting.turn, clock.now_ms());
        clock.advance(std::chrono::milliseconds(waiting.turn - clock.now_ms()));
        const auto answer = from(phone, "signin", with_code, waiting.turn).answer;
        EXPECT_NE(answer.status, Status::Forbidden) << answer.error();
        return answer;
    };
    clock.advance(45s);
    EXPECT_EQ(waited_sign_in(Sender{"new phone"}).status, Status::Ok);

    // It waits for no second turn, which would keep it past what a program waits for an answer.
    clock.advance(2min);
    ASSERT_TRUE(checked(from(eve, "signin", password(email, "wrong"))));
    clock.advance(10s);
    reset["twostep"] = wrong_code();
    ASSERT_TRUE(checked(from(eve, "reset", reset)));
    clock.advance(35s);
    EXPECT_EQ(waited_sign_in(Sender{"new laptop"}).status, Status::TooOften);
}

TEST_F(Strangers, OnlyAKeyThatThisServerGaveMakesADeviceKnown)
{
    server = &mailing;
    constexpr auto email = "ann@example.org";
    Sender home{"home"};
    sign_up_from(home, email);
    test::TempFolder other_folder;
    Service other{{.data = other_folder.path(), .public_url = "http://localhost:1"}, clock};
    const auto elsewhere =
        other.handle({.path = "/api/signup", .body = json::to_text(password("bob@example.org", "right"))}).device_key;
    ASSERT_FALSE(elsewhere.empty());

    struct Case {
        std::string_view key;
        bool is_known;
    };
    const auto home_key = home.key;
    const auto altered = home_key.substr(0, home_key.size() - 1) + (home_key.back() == 'A' ? "B" : "A");
    const Case cases[] = {
        {"", false}, {"AAAAAAAAAAAAAAAAAAAAAA.made-up", false}, {elsewhere, false}, {altered, false}, {home_key, true},
    };
    for (const auto& [key, is_known] : cases) {
        SCOPED_TRACE(key);
        clock.advance(10min); // the counts of the case before are over
        for (int stranger = 0; stranger < 12; ++stranger)
            from(Sender{fmt::format("stranger {}", stranger)}, "signin", password(email, "wrong"));
        Sender device{"home", std::string(key)};
        EXPECT_EQ(sign_in_from(device, email, "right").status, is_known ? Status::Ok : Status::TooOften);

        // Without strangers, an old device, or one that shows another server's key, signs in and is given one.
        clock.advance(10min);
        Sender quiet{"home", std::string(key)};
        EXPECT_EQ(sign_in_from(quiet, email, "right").status, Status::Ok);
        EXPECT_EQ(quiet.key != key, !is_known);
    }

    // The server keeps only the keys' hashes.
    std::string bytes;
    for (const auto& file : std::filesystem::directory_iterator(folder.path() / "mailing")) {
        if (file.is_regular_file())
            bytes += test::must(files::read(file));
    }
    ASSERT_TRUE(bytes.contains(email));
    EXPECT_FALSE(bytes.contains(home_key.substr(0, 22)));
}

// A device that the person signed out from another, say a laptop that was stolen, is no longer theirs: it keeps none
// of what a known device may do until it signs in again. So too one that signed in before the server kept which key
// did, once it has been heard from with its key since.
TEST_F(Strangers, ADeviceSignedOutFromAnotherIsAStrangerUntilItSignsInAgain)
{
    server = &mailing;
    for (const bool signed_in_before : {false, true}) {
        SCOPED_TRACE(signed_in_before ? "signed in before keys were kept" : "");
        const auto email = signed_in_before ? "bea@example.org" : "ann@example.org";
        Sender home{"home"};
        sign_up_from(home, email);
        Sender laptop{"laptop"};
        const auto signed_in = sign_in_from(laptop, email, "right");
        ASSERT_EQ(signed_in.status, Status::Ok);
        if (signed_in_before) {
            Database(folder.path() / "mailing" / "tavix.db").run("UPDATE sessions SET key_hash = ''");
            laptop.token = signed_in.body["token"].text();
            clock.advance(1min);
            ASSERT_EQ(from(laptop, "profile", json::Object{}).answer.status, Status::Ok);
            laptop.token.clear();
        }
        const auto devices = from(home, "sessions", json::Object{{"do", "list"}}).answer.body;
        for (const auto& device : *devices.as_array()) {
            if (device["name"] == "laptop") {
                ASSERT_EQ(from(home, "sessions", json::Object{{"do", "out"}, {"id", device["id"]}}).answer.status,
                          Status::Ok);
            }
        }
        const auto strangers_try = [&] {
            for (int stranger = 0; stranger < 12; ++stranger)
                from(Sender{fmt::format("stranger {}", stranger)}, "signin", password(email, "wrong"));
        };

        // It has the person mailed no more reset codes than a stranger could, each of which replaces the last.
        clock.advance(1h); // the sign-up's code counts no more
        int mailed = 0;
        for (int minute = 0; minute < 60; ++minute, clock.advance(1min))
            mailed += from(laptop, "resetcode", json::Object{{"email", email}}).answer.status == Status::Ok;
        EXPECT_EQ(mailed, 5);

        // It takes its turn among strangers, while the devices still signed in skip them.
        strangers_try();
        EXPECT_EQ(sign_in_from(laptop, email, "right").status, Status::TooOften);
        EXPECT_EQ(sign_in_from(home, email, "right").status, Status::Ok);

        // Signed in again, it is the account's once more.
        clock.advance(10min);
        EXPECT_EQ(sign_in_from(laptop, email, "right").status, Status::Ok);
        strangers_try();
        EXPECT_EQ(sign_in_from(laptop, email, "right").status, Status::Ok);
    }
}

// A device holds one session of an account, the newest it signed in with: an older one is left behind, say by a
// sign-in whose answer never came. Signing out the one it holds makes it a stranger though the other lasts; signing
// out the one it left keeps it known.
TEST_F(Strangers, ADeviceIsKnownByTheNewestSessionThatItSignedInWith)
{
    server = &mailing;
    for (const bool newest : {true, false}) {
        SCOPED_TRACE(newest ? "the newest signed out" : "the older signed out");
        const auto email = newest ? "ann@example.org" : "bea@example.org";
        Sender home{"home"};
        sign_up_from(home, email);
        Sender laptop{"laptop"};
        ASSERT_EQ(sign_in_from(laptop, email, "right").status, Status::Ok); // its answer is lost
        clock.advance(1s);
        ASSERT_EQ(sign_in_from(laptop, email, "right").status, Status::Ok);
        json::Value chosen;
        const auto devices = from(home, "sessions", json::Object{{"do", "list"}}).answer.body;
        for (const auto& device : *devices.as_array()) {
            const bool later = chosen.is_null() || device["made"].as_int() > chosen["made"].as_int();
            if (device["name"] == "laptop" && (chosen.is_null() || later == newest))
                chosen = device;
        }
        ASSERT_EQ(from(home, "sessions", json::Object{{"do", "out"}, {"id", chosen["id"]}}).answer.status, Status::Ok);

        for (int stranger = 0; stranger < 12; ++stranger)
            from(Sender{fmt::format("stranger {}", stranger)}, "signin", password(email, "wrong"));
        EXPECT_EQ(sign_in_from(laptop, email, "right").status, newest ? Status::TooOften : Status::Ok);
    }
}

TEST_F(Strangers, SignUpsOfMadeUpAddressesCostNoMoreMailsOrAccountsThanTheLimit)
{
    for (const bool mails : {true, false}) {
        SCOPED_TRACE(mails ? "a server that mails codes" : "a server that sends no mail");
        Service three{{.data = folder.path() / (mails ? "mails" : "no mail"),
                       .mail = mails ? std::optional(mail) : std::nullopt,
                       .public_url = "http://localhost:1",
                       .sign_ups = 3},
                      clock};
        server = &three;
        const auto sign_up = [&](std::string_view email) {
            return from(Sender{"new"}, "signup", password(email, "right")).answer;
        };
        const auto mailed_or_made = [&] {
            return mails ? std::ranges::distance(std::filesystem::directory_iterator(mail))
                         : Database(folder.path() / "no mail" / "tavix.db").number("SELECT count(*) FROM accounts");
        };

        for (const auto* email : {"a@example.net", "b@example.net", "c@example.net"})
            EXPECT_EQ(sign_up(email).status, Status::Ok);
        const auto refused = sign_up("d@example.net");
        EXPECT_EQ(refused.status, Status::TooOften);
        EXPECT_EQ(refused.error(), "Too many sign-ups just now: try again in a few minutes.");
        // A code sent again is a mail too.
        clock.advance(1min);
        EXPECT_NE(sign_up("a@example.net").status, Status::Ok);
        EXPECT_EQ(mailed_or_made(), 3);

        // Ten minutes on, the address that was refused signs up.
        clock.advance(10min);
        mailed_text();
        Sender someone{"someone"};
        if (mails)
            sign_up_from(someone, "d@example.net");
        else
            someone.token = sign_up("d@example.net").body["token"].text();
        EXPECT_FALSE(someone.token.empty());
    }
}

// Whoever signs up an address asks for its code, the owner of the mailbox or not: asking again from a new device
// must not give a stranger fresh tries at each new code.
TEST_F(Strangers, AskingForNewSignUpCodesDoesNotSpeedUpGuessingThem)
{
    server = &mailing;
    auto body = password("ben@example.org", "right");
    int checked = 0;
    int codes = 0;
    std::string last_code;
    for (int minute = 0; minute < 10; ++minute, clock.advance(1min)) {
        Sender stranger{"stranger"};
        body.erase("verify");
        if (from(stranger, "signup", body).answer.status == Status::Ok) {
            last_code = mailed(RE2(R"(\b(\d{6})\b)"));
            ++codes;
        }
        body["verify"] = last_code == "000000" ? "111111" : "000000";
        for (int guess = 0; guess < 12; ++guess)
            checked += from(stranger, "signup", body).answer.status == Status::Forbidden;
    }
    EXPECT_GE(codes, 5);
    EXPECT_LE(checked, 2 * Guesses::paced_after);

    // The one who reads the mail still gets in, with the last code that it holds.
    Sender ben{"ben"};
    body["verify"] = last_code;
    EXPECT_EQ(from(ben, "signup", body).answer.status, Status::Ok);
}

TEST_F(Strangers, ResetCodesForAddressesWithoutAnAccountAreAnsweredAlikeAndNotKept)
{
    server = &mailing;
    Sender home{"home"};
    sign_up_from(home, "ann@example.org");
    mailed_text();
    const auto codes = [&] {
        return Database(folder.path() / "mailing" / "tavix.db").number("SELECT count(*) FROM codes");
    };
    const auto ask = [&](Sender& sender, std::string_view email) {
        return from(sender, "resetcode", json::Object{{"email", email}}).answer;
    };

    for (const auto* email : {"ann@example.org", "nobody@example.org"}) {
        SCOPED_TRACE(email);
        Sender stranger{"stranger"};
        const auto first = ask(stranger, email);
        EXPECT_EQ(first.status, Status::Ok);
        EXPECT_EQ(first.body, value("{}"));
        EXPECT_FALSE(stranger.key.empty());
        const auto again = ask(stranger, email);
        EXPECT_EQ(again.status, Status::TooOften);
        EXPECT_EQ(again.error(), "A code was sent a moment ago: wait a minute before asking for another.");
    }
    Sender stranger{"stranger"};
    for (int made_up = 0; made_up < 50; ++made_up)
        ask(stranger, fmt::format("{}@example.net", made_up));
    const auto owners_code = mailed_reset_code();

    clock.advance(1min);
    EXPECT_EQ(ask(stranger, "nobody@example.org").status, Status::Ok);
    clock.advance(1min);
    EXPECT_EQ(ask(stranger, "nobody@example.org").status, Status::Ok);
    EXPECT_EQ(codes(), 2); // the owner's, which works for its hour, and the last one's pause
    EXPECT_EQ(
        from(home, "reset", json::Object{{"email", "ann@example.org"}, {"code", owners_code}, {"key", verifier("new")}})
            .answer.status,
        Status::Ok);
}

// The answer to a reset code tells nobody whether the address has an account, in its time too: the server takes the
// same steps for one without, writing its mail as well, which it then throws away. So mail that can't be written is
// refused alike.
TEST_F(Strangers, AResetCodeTakesTheSameStepsForAnAddressWithoutAnAccount)
{
    server = &mailing;
    Sender home{"home"};
    sign_up_from(home, "ann@example.org");
    mailed_text();
    const auto emails = {"ann@example.org", "nobody@example.org"};
    const auto ask = [&](std::string_view email) {
        return from(Sender{"stranger"}, "resetcode", json::Object{{"email", email}}).answer;
    };

    const auto files = [&] { return std::distance(std::filesystem::directory_iterator(mail), {}); };
    for (const auto* email : emails)
        EXPECT_EQ(ask(email).status, Status::Ok) << email;
    EXPECT_EQ(files(), 2);
    while (mailing.sweep_rehearsals(100)) {
    }
    EXPECT_EQ(files(), 1) << "only the account's mail stays";
    EXPECT_THAT(mailed_text(), ::testing::HasSubstr("To: ann@example.org\n"));

    std::filesystem::remove_all(mail);
    test::must(files::write(mail, "a file where the mail folder should be"));
    clock.advance(1min);
    for (const auto* email : emails) {
        SCOPED_TRACE(email);
        const auto refused = ask(email);
        EXPECT_EQ(refused.status, Status::Failed);
        EXPECT_EQ(refused.error(), "Couldn't send the email: try again in a few minutes.");
    }
}

// A wrong try at an address's secrets takes the same steps whether or not the address has an account, so its time
// tells nothing of which (a wrong reset code took some 24 of 340 microseconds longer at an account's address).
TEST_F(Strangers, AWrongTryTakesTheSameStepsForAnAddressWithoutAnAccount)
{
    server = &mailing;
    Sender home{"home"};
    sign_up_from(home, "ann@example.org");
    mailed_text();
    Sender stranger{"stranger"};
    Sender keyed{"keyed"};
    from(keyed, "resetcode", json::Object{{"email", "someone@example.net"}}); // gives it a device key
    ASSERT_FALSE(keyed.key.empty());

    struct Case {
        std::string_view route;
        json::Object body;
    };
    const Case cases[] = {
        {"signin", {{"key", verifier("wrong")}}},
        {"reset", {{"code", "ABC DEF GHJ"}, {"key", verifier("new")}}},
        {"recover", {{"proof", "wrong"}}},
        {"recover", {{"proof", "wrong"}, {"key", verifier("new")}, {"keys", keys()}}},
    };
    for (const auto& [route, body] : cases) {
        for (auto* sender : {&stranger, &keyed}) {
            SCOPED_TRACE(fmt::format("{} {}", route, sender->name));
            std::vector<std::uint64_t> steps;
            for (const auto* email : {"ann@example.org", "nobody@example.org"}) {
                auto sent = body;
                sent["email"] = email;
                const auto before = mailing.statements_run();
                EXPECT_EQ(from(*sender, route, sent).answer.status, Status::Forbidden) << email;
                steps.push_back(mailing.statements_run() - before);
            }
            EXPECT_EQ(steps.at(0), steps.at(1));
        }
    }
    EXPECT_TRUE(stranger.key.empty());
}

// Anyone may ask for a code for any address, once a minute each time: a stranger doing so all day would have the
// server mail that person 1,440 codes a day.
TEST_F(Strangers, NoStrangerHasOneAddressMailedMoreThanAFewCodesAnHour)
{
    server = &mailing;
    Sender home{"home"};
    sign_up_from(home, "ann@example.org");
    mailed_text();
    const auto mails = [&] { return sent_mails().size(); };

    struct Case {
        const char* what;
        const char* route;
        const char* email;
        std::size_t mailed; // in two hours of asking
    };
    for (const auto& [what, route, email, mailed] : {
             Case{"a sign-up code for an address without an account", "signup", "ben@example.org", 10},
             Case{"a reset code for an account", "resetcode", "ann@example.org", 10},
             Case{"a reset code for an address without an account", "resetcode", "nobody@example.org", 0},
         }) {
        SCOPED_TRACE(what);
        mailed_text();
        std::vector<Status> statuses;
        for (int minute = 0; minute < 120; ++minute) {
            auto body = std::string_view(route) == "signup" ? password(email, "right") : json::Object{};
            body["email"] = email;
            const auto answer = from(Sender{fmt::format("stranger {}", minute)}, route, body).answer;
            statuses.push_back(answer.status);
            if (answer.status == Status::TooOften) {
                EXPECT_EQ(answer.error(),
                          "Several codes were sent to this address in the last hour: try again in an hour.");
            }
            clock.advance(1min);
        }
        EXPECT_EQ(mails(), mailed);
        // Answered alike whether the address has an account or not: five a window, then refused till it ends.
        EXPECT_EQ(std::ranges::count(statuses, Status::Ok), 10);
        EXPECT_EQ(statuses[4], Status::Ok);
        EXPECT_EQ(statuses[5], Status::TooOften);
        EXPECT_EQ(statuses[59], Status::TooOften);
        EXPECT_EQ(statuses[60], Status::Ok);
    }

    // The owner's own device still gets a code that works, however many a stranger had mailed.
    for (int minute = 0; minute < 5; ++minute) {
        from(Sender{"stranger"}, "resetcode", json::Object{{"email", "ann@example.org"}});
        clock.advance(1min);
    }
    mailed_text();
    home.token.clear();
    ASSERT_EQ(from(home, "resetcode", json::Object{{"email", "ann@example.org"}}).answer.status, Status::Ok);
    EXPECT_EQ(from(home, "reset",
                   json::Object{{"email", "ann@example.org"}, {"code", mailed_reset_code()}, {"key", verifier("new")}})
                  .answer.status,
              Status::Ok);
}

TEST(OverTheWire, AStrangerWhoSendsTheOwnersNameAndAgentDoesNotShutTheOwnerOut)
{
    struct Case {
        std::string_view attack;
        std::string_view key; ///< What the stranger sends as its device key.
    };
    for (const auto& [attack, key] : {Case{"the owner's name and agent", ""},
                                      Case{"and a key of its own making", "AAAAAAAAAAAAAAAAAAAAAA.made-up"}}) {
        SCOPED_TRACE(attack);
        test::SyncServer server;
        (void)server.sign_in(); // makes the account
        const auto sign_in = [&](std::string_view password, std::string_view device_key) {
            std::vector<http::Header> headers{{"Content-Type", "application/json"},
                                              {"X-Tavix-Device", "home"},
                                              {"User-Agent", "Tavix/1.0"},
                                              {"X-Tavix-System", "Linux"}};
            if (!device_key.empty())
                headers.push_back({"X-Tavix-Key", std::string(device_key)});
            const json::Object body{
                {"email", "ann@example.com"},
                {"key", base64::encode(std::string(32, password[0]))},
                {"keys", json::Object{{"kid", "kid"}, {"wrapped", "w"}, {"rwrapped", "r"}, {"recovery", "r"}}}};
            return test::must(http::Client{std::chrono::seconds{30}}.send(
                {.url = server.url() + "/api/signin", .headers = std::move(headers), .body = json::to_text(body)}));
        };
        const auto owners = sign_in("p", "");
        ASSERT_EQ(owners.status, 200);
        const auto owners_key = owners.header("x-tavix-key").value_or("");
        ASSERT_FALSE(owners_key.empty());

        for (int guess = 0; guess < 12; ++guess)
            EXPECT_NE(sign_in("x", key).status, 200);
        EXPECT_EQ(sign_in("p", owners_key).status, 200);
        EXPECT_EQ(sign_in("p", key).status, 429);
    }
}

// A try held for its turn holds its connection: strangers who time their tries at many addresses must not hold them
// all.
TEST(Guesses, HoldsFewTriesForTheirTurnsAtOnce)
{
    constexpr std::int64_t minute = 60'000;
    constexpr int secrets = 2 * static_cast<int>(Guesses::most_waiting);
    Guesses guesses;
    const auto secret = [](int number) { return Guesses::Secret{fmt::format("password {}@example.org", number)}; };
    for (int number = 0; number < secrets; ++number) {
        for (int guess = 0; guess < Guesses::paced_after; ++guess)
            guesses.add_wrong(secret(number), {}, 0);
        ASSERT_TRUE(std::holds_alternative<Guesses::Check>(guesses.admit(secret(number), {}, 0)));
    }
    const auto held_at = [&](std::int64_t now) {
        std::size_t held = 0;
        for (int number = 0; number < secrets; ++number)
            held += std::holds_alternative<Guesses::Wait>(guesses.admit(secret(number), {}, now));
        return held;
    };
    EXPECT_EQ(held_at(minute - 10'000), Guesses::most_waiting);
    // Once their turns have come, others may be held.
    EXPECT_EQ(held_at(2 * minute - 10'000), Guesses::most_waiting);
}

TEST(Guesses, MakeRoomForNewSubjectsWithoutLoweringAnyCount)
{
    constexpr std::size_t kept = 1'000;
    Guesses guesses(kept);
    const Guesses::Secret owners{"password ann@example.org"};
    for (int guess = 0; guess < Guesses::paced_after; ++guess)
        guesses.add_wrong(owners, {}, 0);
    const auto made_up = [](int subject) { return Guesses::Secret{fmt::format("password {}@example.net", subject)}; };
    for (int subject = 0; subject < 3 * static_cast<int>(kept); ++subject)
        guesses.add_wrong(made_up(subject), {}, 0);
    EXPECT_LE(guesses.size(), kept + 1);
    EXPECT_TRUE(std::holds_alternative<Guesses::Check>(guesses.admit(owners, {}, 0)));
    EXPECT_TRUE(std::holds_alternative<Guesses::Refuse>(guesses.admit(owners, {}, 0))); // the next turn is far off

    // Once every subject held is paced, one that made way starts where they stood, and all decay alike.
    for (int subject = 0; subject < 2 * static_cast<int>(kept); ++subject) {
        for (int guess = 0; guess < Guesses::paced_after; ++guess)
            guesses.add_wrong(made_up(subject), {}, 1);
        guesses.admit(made_up(subject), {}, 1);
    }
    EXPECT_LE(guesses.size(), kept + 1);
    EXPECT_TRUE(std::holds_alternative<Guesses::Refuse>(guesses.admit(made_up(0), {}, 2)));
    EXPECT_TRUE(std::holds_alternative<Guesses::Refuse>(guesses.admit({"password new@example.net"}, {}, 2)));
    EXPECT_TRUE(std::holds_alternative<Guesses::Check>(guesses.admit(made_up(0), {}, Guesses::window_ms + 2)));
    EXPECT_EQ(guesses.count("mails new@example.net", 2), 0);
}

// Making room goes through the whole table, so each time it leaves room for a tenth more: a flood whose counts run
// out one at a time would otherwise have every new subject go through it.
TEST(Guesses, MakingRoomLeavesRoomForATenth)
{
    constexpr std::size_t kept = 100;
    Guesses guesses(kept);
    for (int subject = 0; subject < static_cast<int>(kept); ++subject)
        guesses.add_wrong({fmt::format("password {}@example.net", subject)}, {}, subject);
    guesses.add_wrong({"password new@example.net"}, {}, Guesses::window_ms); // the first has just run out
    EXPECT_LE(guesses.size(), kept - kept / 10 + 1);
}

// What made way counts for as long as each of those counts would have, and no longer: a count that ran out is not
// kept up by another that made way later, with fewer tries and a window still open.
TEST(Guesses, SubjectsThatMadeWayCountOnlyWhileTheirWindowsLast)
{
    constexpr std::int64_t minute = 60'000;
    constexpr std::size_t kept = 10;
    Guesses guesses(kept);
    const auto subject = [](std::string_view name) {
        return Guesses::Secret{fmt::format("password {}@example.net", name)};
    };
    const auto is_paced = [&](const Guesses::Secret& secret, std::int64_t now) {
        return !std::holds_alternative<Guesses::Check>(guesses.admit(secret, {}, now)) ||
               !std::holds_alternative<Guesses::Check>(guesses.admit(secret, {}, now));
    };
    const auto add_wrong = [&](const Guesses::Secret& secret, int tries, std::int64_t now) {
        for (int guess = 0; guess < tries; ++guess)
            guesses.add_wrong(secret, {}, now);
    };
    for (int heavy = 0; heavy < static_cast<int>(kept) - 1; ++heavy)
        add_wrong(subject(fmt::format("heavy{}", heavy)), Guesses::paced_after, 0);
    add_wrong(subject("light"), 1, 9 * minute); // makes way first, its window open until minute 19
    add_wrong(subject("later"), Guesses::paced_after, 9 * minute);
    add_wrong(subject("last"), 1, 9 * minute); // a heavy one, paced until minute 10, makes way

    EXPECT_TRUE(is_paced(subject("new"), 9 * minute + 1));
    EXPECT_FALSE(is_paced(subject("newer"), 12 * minute));
    EXPECT_FALSE(is_paced(subject("last"), 20 * minute));

    // A subject that the table lacks holds, at each time, the most that one which made way still holds then.
    for (int many = 0; many < static_cast<int>(kept) - 1; ++many) {
        for (int ask = 0; ask < 5; ++ask)
            guesses.add(fmt::format("many {}", many), 0);
    }
    guesses.add("one", 9 * minute);
    for (int ask = 0; ask < 5; ++ask)
        guesses.add("five", 9 * minute);
    guesses.add("six", 9 * minute);
    for (const auto& [at, held] : {std::pair{9 * minute + 1, 5}, {12 * minute, 1}, {19 * minute, 0}})
        EXPECT_EQ(guesses.count("new", at), held) << at;
}

} // namespace
} // namespace tavix::server
