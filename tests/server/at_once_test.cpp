// Requests that reach the real server at the same instant, each on a connection of its own.

#include "base/base64.h"
#include "base/crypto.h"
#include "base/json.h"
#include "base/url.h"
#include "server/accounts/sessions.h"
#include "server/guesses.h"
#include "server/sharing/calendar_labels.h"
#include "server/storage/database.h"
#include "support/loopback.h"
#include "support/results.h"
#include "support/sync_server.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <span>
#include <thread>

namespace tavix::test {
namespace {

using namespace std::chrono_literals;

// Runs a real server and sends it requests over raw sockets, holding back the last byte of each so
// that the whole group completes together. A test builds its requests as text with `request`,
// `at_once` sends them and collects the answers in the same order, and `statuses` turns these into
// counts, since which request wins a race is not fixed but how many win is. `post` takes the same
// path with one request, for the steps between races. The tests share one account, made with
// `first_device`, so that device already counts toward whatever limit they meet.
class AtOnce : public ::testing::Test {
protected:
    // A status of 0 stands for no HTTP answer at all. The body is the parsed JSON or, where it
    // doesn't parse, the raw text as a JSON string.
    struct Answer {
        int status = 0;
        json::Value body;
    };

    // Taken from the server's url at each call, so a request made after the server was started
    // again uses the url it has then.
    std::uint16_t port() const { return static_cast<std::uint16_t>(std::stoi(Url::parse(server.url())->port)); }

    // Content-Length counts bytes of the serialized body and must match it exactly: the server has
    // to go on waiting while `at_once` holds back the last byte. Even an empty object gives two
    // bytes, so the byte held back belongs to the body and the headers arrive whole.
    std::string request(std::string_view route, const json::Value& body, std::string_view token = "") const
    {
        const auto text = json::to_text(body);
        const auto bearer = token.empty() ? std::string() : fmt::format("Authorization: Bearer {}\r\n", token);
        return fmt::format("POST /api/{} HTTP/1.1\r\nHost: localhost:{}\r\nContent-Type: application/json\r\n{}"
                           "Content-Length: {}\r\n\r\n{}",
                           route, port(), bearer, text.size(), text);
    }

    /// Sends each request but its last byte on a connection of its own, then all the last bytes together, and
    /// waits up to `patience` for each answer. A request that couldn't be sent, as to a server stopped meanwhile, has
    /// no answer (status 0), which the caller's checks tell.
    std::vector<Answer> at_once(const std::vector<std::string>& requests, std::chrono::seconds patience = 10s) const
    {
        std::vector<int> sockets;
        for (const auto& sent : requests) {
            sockets.push_back(connect_to(port()));
            // The limit holds for a single `recv` and starts afresh with the next one, so a server
            // that falls silent ends the read instead of hanging the test.
            const timeval waits{.tv_sec = patience.count(), .tv_usec = 0};
            ::setsockopt(sockets.back(), SOL_SOCKET, SO_RCVTIMEO, &waits, sizeof waits);
            ::send(sockets.back(), sent.data(), sent.size() - 1, MSG_NOSIGNAL);
        }
        // Gives the server time to take in everything but the last bytes, so that connecting and
        // sending the long part don't spread the requests out. A lone request has nothing to meet
        // and skips the wait.
        if (sockets.size() > 1)
            std::this_thread::sleep_for(200ms);
        for (std::size_t at = 0; at < sockets.size(); ++at)
            ::send(sockets[at], &requests[at].back(), 1, MSG_NOSIGNAL);
        std::vector<Answer> answers;
        // Reading one socket after another doesn't put the requests in turn: all of them are
        // complete by now, and an early answer waits in its socket's buffer. The answers keep the
        // order of the requests.
        for (const int socket : sockets) {
            answers.push_back(read_answer(socket));
            ::close(socket);
        }
        return answers;
    }

    Answer post(std::string_view route, const json::Value& body, std::string_view token = "") const
    {
        return at_once({request(route, body, token)}).front();
    }

    static Answer read_answer(int socket)
    {
        std::string text;
        char buffer[4096];
        // Ends when the server closes the connection (0) or when the receive timeout or an error
        // comes (-1); what arrived until then is still parsed.
        for (ssize_t got = 0; (got = ::recv(socket, buffer, sizeof buffer, 0)) > 0;)
            text.append(buffer, static_cast<std::size_t>(got));
        if (!text.starts_with("HTTP/1.1 "))
            return {};
        const auto body = text.find("\r\n\r\n");
        // "HTTP/1.1 " is 9 characters long, so the three digits at 9 are the status. A body that
        // isn't JSON, such as a calendar, is kept as text, which lets the calendar test search it.
        return {std::stoi(text.substr(9, 3)), json::parse(text.substr(body + 4)).value_or(text.substr(body + 4))};
    }

    static std::map<int, int> statuses(const std::vector<Answer>& answers)
    {
        // A status that no answer had is missing from the map, so comparing with a whole expected
        // map also rules out any other status, 0 included.
        std::map<int, int> counts;
        for (const auto& answer : answers)
            ++counts[answer.status];
        return counts;
    }

    // Serves signing up and signing in alike. The `kid` is the same one that the tests send as
    // "Key" when they sync.
    static json::Object credentials(std::string_view email, std::string_view password)
    {
        return {{"email", email},
                {"key", base64::encode(password)},
                {"keys",
                 json::Object{{"kid", SyncServer::key_id}, {"wrapped", "w"}, {"rwrapped", "r"}, {"recovery", "r"}}}};
    }

    /// The account's password, as the pages send it.
    const std::string password = std::string(32, 'p');
    // Declared before `first_device`, whose initializer signs in: members are made in this order,
    // and the server must be there first.
    SyncServer server;
    std::string first_device = server.sign_in(); // which makes the account
};

TEST_F(AtOnce, WrongGuessesAreEachCountedBeforeTheNextIsChecked)
{
    constexpr int guesses = 40;
    for (const auto* route : {"signin", "recover"}) {
        SCOPED_TRACE(route);
        std::vector<std::string> requests;
        for (int guess = 0; guess < guesses; ++guess) {
            // Pads the number to 32 digits, the length of the real password, so the guesses differ
            // from it in content and not in size.
            auto body = credentials(SyncServer::email, fmt::format("{:032}", guess));
            // The same body goes to both routes, so it carries a wrong proof beside the wrong
            // password.
            body["proof"] = fmt::format("wrong {}", guess);
            requests.push_back(request(route, body));
        }
        // Not const, because `counts[403]` adds a zero where that status never came. If all 40
        // guesses were checked before any was counted, all would be 403 and break the upper bound;
        // the sum then proves that none got in or went unanswered.
        auto counts = statuses(at_once(requests));
        EXPECT_LE(counts[403], server::Guesses::paced_after + 1); // the tenth wrong try paces the next
        EXPECT_EQ(counts[403] + counts[429], guesses);
    }
}

TEST_F(AtOnce, OfManyThatTakeOneThingExactlyOneGetsIt)
{
    // The free places among the account's devices.
    const auto sign_in = request("signin", credentials(SyncServer::email, password));
    // `first_device` holds one place already. With a limit of 10, 20 requests compete for 9
    // places: 9 are answered 200 and 11 get 409.
    const auto signed_in = at_once(std::vector(2 * server::most_devices, sign_in));
    EXPECT_EQ(statuses(signed_in),
              (std::map<int, int>{{200, server::most_devices - 1}, {409, server::most_devices + 1}}));
    std::vector<std::string> devices;
    for (const auto& answer : signed_in) {
        if (answer.status == 200)
            devices.emplace_back(answer.body["token"].text());
    }
    // The count above is an EXPECT and lets the test go on, while `front()` and `subspan(1)` below
    // need at least one device.
    ASSERT_FALSE(devices.empty());

    // An ask for the key, which one other device answers.
    const auto ask = post("keyask", json::Object{{"do", "ask"}, {"pledge", "p"}}, devices.front());
    ASSERT_EQ(ask.status, 200);
    std::vector<std::string> answers;
    // Leaves out the first device, which asked. With a limit of 10 that makes 8 answers at once,
    // of which one gets 200 and seven get 409.
    for (const auto& device : std::span(devices).subspan(1)) {
        answers.push_back(
            request("keyask", json::Object{{"do", "answer"}, {"id", ask.body["id"]}, {"b", "b"}, {"nb", "n"}}, device));
    }
    EXPECT_EQ(statuses(at_once(answers)), (std::map<int, int>{{200, 1}, {409, std::ssize(answers) - 1}}));

    // A ticket to take the place of a device.
    const auto full = post("signin", credentials(SyncServer::email, password)).body;
    ASSERT_FALSE(full["ticket"].is_null());
    const auto replace = json::Object{
        {"user", full["user"]}, {"ticket", full["ticket"]}, {"id", (*full["devices"].as_array())[1]["id"]}};
    // Ten copies of one request, all with the same ticket: the first to use it gets 200, and the
    // other nine find it spent.
    EXPECT_EQ(statuses(at_once(std::vector(10, request("replace", replace)))),
              (std::map<int, int>{{200, 1}, {403, 9}}));
}

// A calendar program fetches all of an owner's addresses together after a change. A few are built at once and the
// rest wait; one that finds, at its turn, that the owner's builds are used up again waits for the next.
TEST_F(AtOnce, CalendarAddressesFetchedTogetherAfterAChangeAllGetTheirCalendars)
{
    // One more than an owner may have built at once, so the last round of fetches is sure to leave
    // one waiting.
    constexpr int labels = server::CalendarBuilds::most_per_owner + 1;
    const auto owners = [&](std::string_view route, const std::string& body) {
        EXPECT_EQ(post(route, test::must(json::parse(body)), first_device).status, 200) << route << " " << body;
    };
    // Writes one item per label under the ids e1, e2 and so on. A second call sends the same ids
    // with a higher stamp and another title, which shows in a calendar whether it was built before
    // or after the change.
    const auto change = [&](int stamp, std::string_view title) {
        std::string items;
        for (int label = 1; label <= labels; ++label)
            items += fmt::format(R"({}{{"Id":"e{}","Updated":{},"Data":{{"Title":"{}","Due":"2027-01-20T09:00:00",)"
                                 R"("Label":{}}}}})",
                                 label == 1 ? "" : ",", label, stamp, title, label);
        owners("sync", fmt::format(R"({{"Version":0,"Key":"{}","Items":[{}]}})", SyncServer::key_id, items));
    };
    change(1, "before");
    std::vector<std::string> fetches;
    for (int label = 1; label <= labels; ++label) {
        const auto id = fmt::format("{:S>22}", label);
        owners("share", fmt::format(R"({{"do":"share","id":"{}","label":{},"public":true,"mode":"view","key":"k",)"
                                    R"("kid":"k","link":"l","meta":{{"Name":"n"}}}})",
                                    id, label));
        // A different letter for each label ('b' sixteen times for label 1), so no two addresses
        // share a secret.
        const auto secret = std::string(16, static_cast<char>('a' + label));
        const auto address_key =
            crypto::Key::from_bytes(crypto::sha256(std::string(server::calendar_labels::key) + secret)).value();
        // The secret itself isn't sent here: the server gets a hash made from it as the address's
        // id, and a key sealed under another hash of it. The fetched path carries the secret, from
        // which both can be worked out again.
        owners("share", fmt::format(R"({{"do":"ics","id":"{}","ics":"{}","wrapped":"{}","link":"l"}})", id,
                                    base64::encode(crypto::sha256(std::string(server::calendar_labels::id) + secret)),
                                    base64::encode(address_key.seal(crypto::Key::random().bytes()))));
        // The path names the owner by the part of the token before its first dot. A GET has no
        // body, so the byte that `at_once` holds back is the newline that ends the headers.
        fetches.push_back(fmt::format("GET /api/ics/{}/{}.ics HTTP/1.1\r\nHost: localhost:{}\r\n\r\n",
                                      first_device.substr(0, first_device.find('.')), base64::encode_url(secret),
                                      port()));
    }
    // The owner's last builds were the first few addresses, and then the items changed.
    EXPECT_EQ(statuses(at_once({fetches.begin(), fetches.end() - 1})), (std::map<int, int>{{200, labels - 1}}));
    // Must come between the two rounds: calendars built in the first say "before", so finding
    // "after" in the second shows that each was built anew.
    change(2, "after");
    for (const auto& fetched : at_once(fetches, 30s)) {
        EXPECT_EQ(fetched.status, 200);
        EXPECT_THAT(fetched.body.text(), ::testing::HasSubstr("SUMMARY:after"));
    }
}

TEST_F(AtOnce, AServerStoppedHardInTheMiddleOfWritesKeepsEachRequestWholeOrNotAtAll)
{
    std::mutex lock;
    std::vector<std::string> answered; // the accounts whose sign-up and first sync were answered
    std::atomic<bool> stopping = false;
    const auto make_accounts = [&](int writer) {
        // A writer ends by the flag or by the first answer other than 200, such as the 0 that a
        // killed server leaves.
        for (int made = 0; !stopping; ++made) {
            const auto email = fmt::format("writer{}-{}@example.org", writer, made);
            const auto account = post("signup", credentials(email, password));
            if (account.status != 200)
                return;
            json::Array items;
            for (int item = 0; item < 200; ++item)
                items.emplace_back(json::Object{
                    {"Id", fmt::format("i{}", item)}, {"Updated", 5}, {"Data", json::Object{{"Title", "t"}}}});
            const auto synced =
                post("sync", json::Object{{"Version", 0}, {"Key", SyncServer::key_id}, {"Items", std::move(items)}},
                     account.body["token"].text());
            if (synced.status != 200)
                return;
            // Noted after the sync was answered and not sooner, so the list holds just the
            // accounts whose 200 items the server has confirmed. The lock is needed because eight
            // writers share the list.
            const std::lock_guard guard(lock);
            answered.push_back(email);
        }
    };
    std::vector<std::jthread> writers;
    for (int writer = 0; writer < 8; ++writer)
        writers.emplace_back(make_accounts, writer);
    const auto has_answered = [&] {
        const std::lock_guard guard(lock);
        return !answered.empty();
    };
    // Waits up to 10 seconds for a first account, so that the check of answered accounts has
    // something to look at.
    for (int wait = 0; wait < 100 && !has_answered(); ++wait)
        std::this_thread::sleep_for(100ms);
    std::this_thread::sleep_for(300ms); // while more are under way
    // Killed before the flag is set, so that the writers are still sending when it happens.
    // Clearing the vector joins the threads, after which `answered` can be read without the lock.
    server.kill();
    stopping = true;
    writers.clear();
    ASSERT_FALSE(answered.empty());

    server::Database database(server.data() / "tavix.db");
    EXPECT_EQ(database.one<std::string>("PRAGMA integrity_check"), "ok");
    EXPECT_FALSE(database.one<std::string>("PRAGMA foreign_key_check"));
    EXPECT_EQ(database.number("SELECT count(*) FROM accounts WHERE kid = '' OR wrapped = '' OR rwrapped = ''"), 0);
    for (const auto& email : answered) {
        EXPECT_EQ(database.number("SELECT count(*) FROM items JOIN accounts ON items.account = accounts.id "
                                  "WHERE email = ?",
                                  email),
                  200)
            << email;
    }
    // Every account either has all its items or none: a sync that was cut off left nothing behind.
    EXPECT_EQ(database.number("SELECT count(*) FROM (SELECT count(*) AS n FROM items GROUP BY account) WHERE n != 200"),
              0);
    // The server must also start again from the files as the kill left them, and answer.
    server.start();
    EXPECT_EQ(post("config", json::Object{}).status, 200);
}

} // namespace
} // namespace tavix::test
