#include "base/http.h"
#include "base/log.h"
#include "base/text.h"
#include "calendars/http_client.h"
#include "lib/engine.h"
#include "support/http_proxy.h"
#include "support/rig.h"
#include "support/silent_port.h"
#include "support/sync_server.h"
#include "support/web_server.h"
#include "sync/server.h"
#include "sync/syncer.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

namespace tavix::sync {
namespace {

using namespace std::chrono_literals;
using test::must;
using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

class ServerRequests : public testing::Test {
protected:
    // The variable belongs to the whole process, so the destructor takes it away again. A test
    // that points it elsewhere in its body needs no cleanup of its own.
    ServerRequests() { ::setenv("TAVIX_SERVER", server.url("").c_str(), 1); }
    ~ServerRequests() override { ::unsetenv("TAVIX_SERVER"); }

    test::Rig rig;
    test::WebServer server;
};

TEST_F(ServerRequests, FollowNoRedirectAndTakeAPageForTheNetworksOwn)
{
    // What a hotel's or a train's network answers before its sign-in page is passed.
    const http::Response pages[] = {
        {.status = 307, .headers = {{"Location", server.url("/elsewhere")}}},
        {.status = 302, .headers = {{"Location", "http://portal.example/login"}}, .body = "<html>Moved</html>"},
        {.status = 200, .body = "\r\n<!DOCTYPE html><html><body>Welcome aboard. Accept the terms.</body></html>"},
    };
    // One sign-in serves all three pages, so none of them may end it; the token is checked after
    // the loop.
    rig.sign_in();
    for (const auto& page : pages) {
        SCOPED_TRACE(page.status);
        server.serve("/api/sync", page);
        Syncer(rig.engine().sync_device(), rig.context().sync, rig.clock(), {}).tick();
        EXPECT_EQ(test::must(rig.call("settings"))["syncStatus"],
                  "Couldn't sync: a page of the network came in place of the server's answer: sign in to the "
                  "network, if it asks");
        const auto told = pass_through(rig.store(), {.url = server.url("/api/sync")});
        ASSERT_FALSE(told);
        EXPECT_EQ(told.error().text, "A page of the network came in place of the server's answer: sign in to the "
                                     "network if it asks, then try again.");
        // Covers the sync and the passed request alike. Had the 307 been followed, a request for
        // /elsewhere would stand in this list.
        EXPECT_THAT(server.take_requests(), testing::Each(StartsWith("POST /api/sync ")));
    }
    EXPECT_TRUE(rig.store().sync_state()->token);
}

TEST_F(ServerRequests, SayInPlainWordsThatTheAnswerBrokeOffOrCouldNotBeRead)
{
    // Both bodies are the same 22 bytes of unfinished JSON. The first answer promises 4000 bytes,
    // so the transfer itself is cut short; the second promises no more than it sends, so it
    // arrives whole and fails only when it is parsed.
    const struct {
        http::Response page;
        std::string_view shown;
        std::optional<std::string_view> told_the_pages;
    } cases[] = {
        {{.status = 200, .headers = {{"Content-Length", "4000"}}, .body = R"({"Version":3,"Items":[)"},
         "Couldn't sync: the server's answer broke off",
         "The server's answer broke off: try again."},
        {{.status = 200, .body = R"({"Version":3,"Items":[)"},
         "Couldn't sync: the server's answer couldn't be read",
         std::nullopt},
    };
    rig.sign_in();
    for (const auto& [page, shown, told_the_pages] : cases) {
        SCOPED_TRACE(shown);
        server.serve("/api/sync", page);
        Syncer(rig.engine().sync_device(), rig.context().sync, rig.clock(), {}).tick();
        EXPECT_EQ(test::must(rig.call("settings"))["syncStatus"], shown);
        // The pages read what fails as an answer themselves.
        const auto told = pass_through(rig.store(), {.url = server.url("/api/sync")});
        // Folds both results into one optional: an answer handed over counts as nullopt, which is
        // what the second case expects, and an error counts as its text.
        EXPECT_EQ(told ? std::nullopt : std::optional<std::string_view>(told.error().text), told_the_pages);
    }
}

TEST_F(ServerRequests, TellAConnectionThatBrokeAfterTheRequestWentOutFromAServerOutOfReach)
{
    rig.sign_in();
    // A reset reaches the client as an error of the socket and a close as an early end of the
    // stream. Both must lead to the same words.
    for (const bool reset : {true, false}) {
        SCOPED_TRACE(reset ? "reset" : "closed");
        const test::SilentPort port(16);
        // Kept in a variable through both requests of the round. It hides the fixture's `server`,
        // which takes no part in this test.
        const auto server = port.hang_up_after_each_request(reset);
        ::setenv("TAVIX_SERVER", port.url("").c_str(), 1);
        Syncer(rig.engine().sync_device(), rig.context().sync, rig.clock(), {}).tick();
        EXPECT_EQ(test::must(rig.call("settings"))["syncStatus"],
                  "Couldn't sync: the connection to the server broke off before its answer");
        const auto told = pass_through(rig.store(), {.url = port.url("/api/signin"), .body = "{}"});
        ASSERT_FALSE(told);
        EXPECT_EQ(told.error().text, "The connection to the server broke off before its answer: try again.");
    }
    // A broken connection says nothing about the account, so the sign-in outlasts both rounds.
    EXPECT_TRUE(rig.store().sync_state()->token);
}

TEST_F(ServerRequests, EndOrLockTheSignInOnlyWhenTheServerItselfSaysSo)
{
    // A proxy, a network's sign-in page or a gateway may answer in the server's place with any status.
    const std::string page = "<html><head><title>Unauthorized</title></head><body>Log in</body></html>";
    // The body decides, not the status: of the three answers with 401, just the one whose JSON has
    // an "error" text ends the sign-in. A JSON object with "message" instead, as a gateway may
    // send, doesn't count.
    const struct {
        int status;
        std::string body;
        bool ends;
    } cases[] = {
        {401, page, false},
        {410, page, false},
        {423, "Locked", false},
        {401, R"({"message":"Unauthorized"})", false},
        {401, R"({"error":"Sign in first."})", true},
    };
    for (const auto& [status, body, ends] : cases) {
        SCOPED_TRACE(fmt::format("{} {}", status, body));
        // A device for each case, because one that has lost its token would make the next case
        // meaningless.
        test::Rig device;
        device.sign_in();
        device.add(R"({"Title":"Dentist","Due":"2026-03-03T09:00:00"})");
        server.serve("/api/sync", {.status = status, .body = body});
        Syncer(device.engine().sync_device(), device.context().sync, device.clock(), {}).tick();

        const auto state = device.store().sync_state();
        EXPECT_EQ(state->token.has_value(), !ends);
        // The key and the item stay in every case: even where the server ends the sign-in, a 401
        // takes no more than the token.
        EXPECT_TRUE(state->key.has_value());
        EXPECT_EQ(device.store().lock_items().entries().size(), 1U);
        // How the status reads once the sign-in has ended is left to the next test, which covers
        // those texts.
        if (!ends) {
            EXPECT_EQ(test::must(device.call("settings"))["syncStatus"],
                      fmt::format("Couldn't sync: the server answered {}", status));
        }
    }
}

TEST_F(ServerRequests, SayWhatEndedOrHeldUpTheSyncingInTheLanguageShownNow)
{
    // A sign-out or a lock stops the syncing, so its text is still shown after the person chooses another language.
    const struct {
        int status;
        std::string body;
        std::string_view before; ///< In the language of the moment of the failure, English.
        std::string_view after;  ///< Once German is chosen.
        bool unsent = false;     ///< The device holds an item it hasn't sent.
    } cases[] = {
        {401, R"({"error":"Sign in first."})", "Signed out by the server: sign in again.",
         "Vom Server abgemeldet: Melde dich erneut an."},
        {401, R"({"error":"The account was deleted."})",
         "The account was deleted: this device keeps its reminders, events, labels and calendars. To sync them, sign "
         "in to another account or create one.",
         "Das Konto wurde gelöscht: Dieses Gerät behält seine Erinnerungen, Termine, Labels und Kalender. Um sie zu "
         "synchronisieren, melde dich bei einem anderen Konto an oder erstelle eines."},
        {410, R"({"error":"Signed out."})",
         "Signed out from another device: this device's reminders, events, labels and calendars are removed (your "
         "account keeps them).",
         "Von einem anderen Gerät aus abgemeldet: Die Erinnerungen, Termine, Labels und Kalender dieses Geräts wurden "
         "entfernt (dein Konto behält sie)."},
        {410, R"({"error":"Signed out."})",
         "Signed out from another device: this device's reminders, events, labels and calendars are removed. Your "
         "account keeps them, but changes made here that hadn't synced may not have reached it.",
         "Von einem anderen Gerät aus abgemeldet: Die Erinnerungen, Termine, Labels und Kalender dieses Geräts wurden "
         "entfernt. Dein Konto behält sie, aber Änderungen, die hier noch nicht synchronisiert waren, haben es "
         "vielleicht nicht erreicht.",
         true},
        {423, R"({"error":"The account's key changed."})",
         "Couldn't sync: The account's key changed on another device: unlock sync here.",
         "Synchronisierung fehlgeschlagen: Der Schlüssel des Kontos wurde auf einem anderen Gerät geändert: Entsperre "
         "die Synchronisierung hier."},
    };
    for (const auto& [status, body, before, after, unsent] : cases) {
        SCOPED_TRACE(before);
        test::Rig device;
        device.sign_in();
        // The same 410 answer is worded in two ways. An item still waiting to be sent brings the
        // longer text, which warns that changes may not have reached the account.
        if (unsent)
            device.add(R"({"Title":"Dentist","Due":"2026-03-03T09:00:00"})");
        server.serve("/api/sync", {.status = status, .body = body});
        Syncer(device.engine().sync_device(), device.context().sync, device.clock(), {}).tick();
        EXPECT_EQ(must(device.call("settings"))["syncStatus"], before);
        // No tick follows the change of language, so the second text can't come from a new
        // failure: it has to be made from a stored reason, not from words kept as they were first
        // shown.
        must(device.call("set_language", R"({"language":"de"})"));
        EXPECT_EQ(must(device.call("settings"))["syncStatus"], after);
    }
}

TEST_F(ServerRequests, SayThatTheServerIsBusyWhenItSaysSo)
{
    // The server's own words are English in each case that uses them, so the German and Japanese
    // texts show that the program recognizes the answer and words it itself.
    const auto busy = R"({"error":"The server is busy: try again in a minute."})";
    const struct {
        std::string language;
        std::string body;
        std::string_view shown;
    } cases[] = {
        {"en", busy, "Couldn't sync: the server is busy: try again in a minute"},
        {"de", busy,
         "Synchronisierung fehlgeschlagen: Der Server ist ausgelastet: Versuche es in einer Minute noch "
         "einmal"},
        {"ja", busy, "同期できませんでした：サーバーが混み合っています。1分ほどしてからもう一度お試しください"},
        // A gateway in the server's place says nothing of it.
        {"en", "<html><body>Service Unavailable</body></html>", "Couldn't sync: the server answered 503"},
    };
    for (const auto& [language, body, shown] : cases) {
        SCOPED_TRACE(shown);
        test::Rig device;
        device.sign_in();
        // Chosen before the failure here, while the test above changes the language after it.
        must(device.call("set_language", json::Object{{"language", language}}));
        server.serve("/api/sync", {.status = 503, .body = body});
        Syncer(device.engine().sync_device(), device.context().sync, device.clock(), {}).tick();
        EXPECT_EQ(must(device.call("settings"))["syncStatus"], shown);
    }
}

TEST_F(ServerRequests, SayWhenTheProxyInSettingsIsWhatStandsInTheWay)
{
    // One proxy lets requests through, one wants the user ann with the password pw-1, and one
    // permits tunnels to port 1 alone. An https request to the test server's port is therefore
    // turned down by the third, whatever the sign-in.
    const test::HttpProxy open;
    const test::HttpProxy guarded("ann pw-1");
    const test::HttpProxy strict("", "ConnectPort 1\n");
    constexpr std::string_view unreachable =
        "Couldn't reach the proxy in Settings: check its address and the connection.";
    constexpr std::string_view unusable = "The proxy in Settings isn't one Tavix can use: check its address.";
    constexpr std::string_view wants =
        "The proxy in Settings asks for a user name and password: give them under Proxy sign-in in Settings.";
    constexpr std::string_view refuses =
        "The proxy in Settings refused its user name and password: check them under Proxy sign-in in Settings.";
    const struct {
        std::string proxy;
        std::optional<std::string> user;
        // A plain http request is handed to the proxy whole, while https first asks it for a
        // tunnel with CONNECT. The proxy's refusal comes back at a different stage in each, so the
        // guarded proxy is tried with both.
        std::string scheme;
        std::string_view shown;
        std::string_view page; ///< What the pages are told, when the proxy is at fault.
    } cases[] = {
        {"127.0.0.1:1", {}, "http", "Couldn't sync: couldn't reach the proxy in Settings", unreachable},
        {"nowhere.invalid:3128", {}, "http", "Couldn't sync: couldn't reach the proxy in Settings", unreachable},
        {guarded.address(),
         {},
         "http",
         "Couldn't sync: the proxy in Settings asks for a user name and password",
         wants},
        {guarded.address(),
         {},
         "https",
         "Couldn't sync: the proxy in Settings asks for a user name and password",
         wants},
        {guarded.address(), "ann", "http", "Couldn't sync: the proxy in Settings refused its user name and password",
         refuses},
        {guarded.address(), "ann", "https", "Couldn't sync: the proxy in Settings refused its user name and password",
         refuses},
        {strict.address(),
         {},
         "https",
         "Couldn't sync: the proxy in Settings refused to let Tavix through to the server",
         "The proxy in Settings refused to let Tavix through to the server."},
        {open.address(), {}, "https", "Couldn't sync: couldn't reach the server", {}},
        // Typed by hand into the settings file, where nothing checks it: the server is never tried.
        {"exa mple:3128", {}, "http", "Couldn't sync: the proxy in Settings isn't one Tavix can use", unusable},
        {"127.0.0.1:99999", {}, "http", "Couldn't sync: the proxy in Settings isn't one Tavix can use", unusable},
        {"socks9://127.0.0.1:1080",
         {},
         "http",
         "Couldn't sync: the proxy in Settings isn't one Tavix can use",
         unusable},
    };
    rig.sign_in();
    for (const auto& [proxy, user, scheme, shown, page] : cases) {
        SCOPED_TRACE(fmt::format("{} {} {}", proxy, user.value_or("-"), scheme));
        ::setenv("TAVIX_SERVER", server.url("", scheme).c_str(), 1);
        // Written straight into the store, which lets the malformed addresses through to the code
        // that has to cope with them.
        test::must(rig.store().change_settings([&](store::Settings& settings) {
            settings.proxy = proxy;
            settings.proxy_user = user;
            // Set in every case, but it matters only beside a user name: with "ann" the guarded
            // proxy refuses it, since it expects pw-1, and without a user the expected text is
            // still that the proxy asks for a sign-in.
            settings.proxy_password = "wrong";
        }));
        Syncer(rig.engine().sync_device(), rig.context().sync, rig.clock(), {}).tick();
        EXPECT_EQ(test::must(rig.call("settings"))["syncStatus"], shown);
        // Trouble with a proxy leaves the person signed in, so the same rig can go through all the
        // cases.
        EXPECT_TRUE(rig.store().sync_state()->token);

        const auto told = pass_through(rig.store(), {.url = server.url("/api/signin", scheme)});
        ASSERT_FALSE(told);
        // `page` is empty only for the open proxy. That one does its part and the failure lies
        // beyond it, so the text must not put the blame on a proxy.
        if (!page.empty())
            EXPECT_EQ(told.error().text, page);
        else
            EXPECT_THAT(told.error().text, Not(HasSubstr("proxy")));
    }
}

TEST_F(ServerRequests, SayThatTheServersCertificateCouldNotBeVerified)
{
    const test::WebServer forged(test::WebServer::Tls::SelfSigned);
    const test::HttpProxy proxy;
    ::setenv("TAVIX_SERVER", forged.url("", "https").c_str(), 1);
    rig.sign_in();
    // The first round goes straight to the server and the second through a proxy. The certificate
    // is checked through the tunnel as well, so both must name the certificate and not the proxy.
    for (const auto& through : {std::optional<std::string>(), std::optional(proxy.address())}) {
        SCOPED_TRACE(through.value_or("no proxy"));
        test::must(rig.store().change_settings([&](store::Settings& settings) { settings.proxy = through; }));
        Syncer(rig.engine().sync_device(), rig.context().sync, rig.clock(), {}).tick();
        EXPECT_EQ(test::must(rig.call("settings"))["syncStatus"],
                  "Couldn't sync: couldn't verify the server's certificate: something on the network may stand in "
                  "its place");
        const auto told = pass_through(rig.store(), {.url = forged.url("/api/signin", "https")});
        ASSERT_FALSE(told);
        EXPECT_EQ(told.error().text,
                  "Couldn't verify the server's certificate: something on the network may stand in its place.");
    }
    // One from an authority trusted here, out of date by this PC's clock: most often the clock is what is wrong.
    const test::WebServer expired(test::WebServer::Tls::OutOfDate);
    // Trusts the issuer of this certificate while it lives, so that the date is the one thing left
    // to object to. Without it, the certificate could fail for its unknown issuer, as the
    // self-signed one does.
    const test::TrustOnly trust(expired);
    ::setenv("TAVIX_SERVER", expired.url("", "https").c_str(), 1);
    // The setting from the loop's second round still holds, so this sync and the passed request
    // below go through `proxy` too, which has to be running until then.
    Syncer(rig.engine().sync_device(), rig.context().sync, rig.clock(), {}).tick();
    EXPECT_EQ(
        test::must(rig.call("settings"))["syncStatus"],
        "Couldn't sync: couldn't verify the server's certificate: by this PC's clock it is out of date or not yet "
        "valid, so check the PC's date and time");
    const auto told = pass_through(rig.store(), {.url = expired.url("/api/signin", "https")});
    ASSERT_FALSE(told);
    EXPECT_EQ(told.error().text,
              "Couldn't verify the server's certificate: by this PC's clock it is out of date or not "
              "yet valid. Check the PC's date and time, then try again.");
}

// The port is part of an origin, so two servers on one machine are two origins. The chain goes
// from /feed to /moved on the first server, then to /feed on the second, which covers a redirect
// within the origin and one that leaves it.
TEST(Redirects, LeaveTheAuthorizationAtTheOriginThatWasGivenIt)
{
    test::Rig rig;
    test::WebServer first;
    test::WebServer second;
    first.serve("/feed", {.status = 302, .headers = {{"Location", first.url("/moved")}}});
    first.serve("/moved", {.status = 302, .headers = {{"Location", second.url("/feed")}}});
    second.serve("/feed", "BEGIN:VCALENDAR");

    const auto client = test::must(calendars::http_client(rig.store(), std::chrono::seconds(5)));
    const auto response = test::must(client.send({first.url("/feed"), {{"Authorization", "Basic c2VjcmV0"}}}));
    EXPECT_EQ(response.body, "BEGIN:VCALENDAR");
    // With the line end included, the header must arrive exactly as it was given, with nothing
    // added to its value.
    const auto authorized = HasSubstr("Authorization: Basic c2VjcmV0\r\n");
    // The first server is asked twice and gets the header both times; the second is asked once and
    // must not see it.
    EXPECT_THAT(first.take_requests(), ElementsAre(authorized, authorized));
    EXPECT_THAT(second.take_requests(), ElementsAre(Not(HasSubstr("Authorization"))));
}

TEST(SyncServer, RefusesBodiesOverTheirLimitAndStrangersSyncs)
{
    test::SyncServer server;
    const http::Client client{std::chrono::seconds(30)};
    // Posts `size` spaces and returns the status. Spaces alone are no JSON document, so a body
    // that passes the checks of size and token still fails when it is parsed.
    const auto status_of = [&](std::string route, std::string token, std::size_t size) {
        const http::Request request{server.url() + route,
                                    {{"Authorization", "Bearer " + token}, {"Content-Type", "application/json"}},
                                    std::string(size, ' ')};
        return test::must(client.send(request)).status;
    };

    // 300 KiB is too much for a sign-in, and that is answered without any valid token.
    EXPECT_EQ(status_of("/api/signin", "", 300 * 1024), 413);
    // The same 8 MiB gets two answers. With an unknown token it is 401, so the token is judged
    // before the body; with a real one it is 400, so the size is within the limit for a sync and
    // only the content is at fault.
    EXPECT_EQ(status_of("/api/sync", "nobody's", 8 * 1024 * 1024), 401);
    EXPECT_EQ(status_of("/api/sync", server.sign_in(), 8 * 1024 * 1024), 400);
}

TEST_F(ServerRequests, NameTheDeviceOnlyForThePages)
{
    (void)post_sync_message(rig.store(), "token", "");
    // The name is percent-encoded as UTF-8 to fit in a header: ë becomes %C3%AB, the apostrophe
    // %27 and the space %20.
    test::must(pass_through(rig.store(), {.url = server.url("/api/signin"), .device_name = "Zoë's PC"}));
    // In the order sent: the sync carries the token and no device name, the passed request the
    // name and no token.
    EXPECT_THAT(
        server.take_requests(),
        ElementsAre(AllOf(HasSubstr("Authorization: Bearer token\r\n"), Not(HasSubstr("X-Tavix-Device"))),
                    AllOf(HasSubstr("X-Tavix-Device: Zo%C3%AB%27s%20PC\r\n"), Not(HasSubstr("Authorization")))));
}

TEST_F(ServerRequests, SendAnEmptyDeviceNameAndNoTypeForAnEmptyBody)
{
    // No device name is given, yet the header is expected all the same, with nothing after its
    // colon.
    test::must(pass_through(rig.store(), {.url = server.url("/api/signin")}));
    post_sign_out(rig.store(), "token");
    EXPECT_THAT(server.take_requests(), ElementsAre(HasSubstr("X-Tavix-Device:\r\n"), Not(HasSubstr("Content-Type"))));
}

TEST_F(ServerRequests, KeepTheDeviceKeyThatTheServerGivesThroughASignOut)
{
    // The key comes in a header of the answer to a sign-in, and pass_through has to store it for
    // the requests after it.
    server.serve("/api/signin", {.status = 200, .headers = {{"X-Tavix-Key", "given.key"}}, .body = "{}"});
    test::must(pass_through(rig.store(), {.url = server.url("/api/signin")}));
    rig.sign_in();
    test::must(rig.call("sign_out"));
    (void)post_sync_message(rig.store(), "token", "");
    test::must(pass_through(rig.store(), {.url = server.url("/api/signin")}));

    const auto sends_key = HasSubstr("X-Tavix-Key: given.key\r\n");
    // Four requests in order: the first sign-in, which has no key to send yet, the sign-out, a
    // sync and a second sign-in. The last two come after the sign-out and still carry the key.
    // rig.sign_in() sends nothing, or the list would be longer.
    EXPECT_THAT(server.take_requests(), ElementsAre(Not(HasSubstr("X-Tavix-Key")), StartsWith("POST /api/signout "),
                                                    AllOf(StartsWith("POST /api/sync "), sends_key), sends_key));
    EXPECT_EQ(rig.store().sync_state()->device_key, "given.key");
}

TEST(FailedSyncs, AreLoggedOnceAnHourWhileTheyStayTheSame)
{
    std::vector<std::string> lines;
    // Keeps the text from "sync: " on, which cuts off whatever the log puts before it. The
    // listener refers to `lines`, so logging is started again without it before `lines` goes away.
    must(log::start({.listener = [&](std::string_view line) {
        if (line.contains("sync: "))
            lines.emplace_back(text::trim(line.substr(line.find("sync: "))));
    }}));
    test::Rig rig;
    rig.sign_in();
    std::string failure = "couldn't reach the server";
    // Reads `failure` by reference at each request, so assigning to it changes what the next
    // attempt meets.
    Syncer syncer(rig.engine().sync_device(), rig.context().sync, rig.clock(),
                  [&](const std::string&, std::string) -> Exchange { return std::unexpected(Failure{failure}); });
    const auto attempt = [&](int times) {
        for (int time = 0; time < times; ++time) {
            rig.clock().advance(15s);
            syncer.tick();
        }
    };
    // A day offline, an attempt every 15 seconds, and then the network answers with a page of its own.
    attempt(24 * 240);
    failure = "a page of the network came in place of the server's answer";
    // Two attempts, to show that the new failure is logged at once and its repeat isn't.
    attempt(2);
    must(log::start({}));

    // 240 attempts of 15 seconds make an hour: one is logged and 239 are counted. The first line
    // stands alone, each of the 23 hours after it writes the count and then the line again, and
    // the last 239 are written when the failure changes. With the new failure's line that makes 1
    // + 46 + 2 = 49 lines.
    std::vector<std::string> expected{"sync: couldn't reach the server"};
    for (int hour = 1; hour < 24; ++hour) {
        expected.emplace_back("sync: couldn't reach the server (239 more times)");
        expected.emplace_back("sync: couldn't reach the server");
    }
    expected.emplace_back("sync: couldn't reach the server (239 more times)");
    expected.emplace_back("sync: a page of the network came in place of the server's answer");
    EXPECT_EQ(lines, expected);
    // The store holds the latest failure, whether or not the log wrote a line for it.
    EXPECT_EQ(rig.store().sync_state()->error, failure);
}

TEST(FailedSyncs, TellWhatTheNetworkSaidOnlyWithTheLinesThatAreLogged)
{
    std::vector<std::string> lines;
    must(log::start({.listener = [&](std::string_view line) {
        if (line.contains("sync: "))
            lines.emplace_back(text::trim(line.substr(line.find("sync: "))));
    }}));
    // A port that refuses every connection: the server is down, or the PC offline.
    const test::RefusingPort closed;
    ::setenv("TAVIX_SERVER", fmt::format("http://127.0.0.1:{}", closed.port).c_str(), 1);
    {
        // The rig and its Syncer end with this block, before the address is taken back and the
        // listener is dropped.
        test::Rig rig;
        rig.sign_in();
        // Makes real requests, unlike the test above, because the words in brackets come from the
        // network code.
        Syncer syncer(rig.engine().sync_device(), rig.context().sync, rig.clock(), {});
        // Two hours of attempts, 480 in all. The second hour's 239 repeats are still being counted
        // when the loop ends, so no line tells of them.
        for (int time = 0; time < 2 * 240; ++time) {
            rig.clock().advance(15s);
            syncer.tick();
        }
    }
    ::unsetenv("TAVIX_SERVER");
    must(log::start({}));

    // The network's own words belong to the logged line, and the count of repeats follows them.
    const std::string line = "sync: couldn't reach the server (Couldn't connect to server)";
    EXPECT_THAT(lines, ElementsAre(line, line + " (239 more times)", line));
}

} // namespace
} // namespace tavix::sync
