#include "base/base64.h"
#include "base/crypto.h"
#include "base/http.h"
#include "base/json.h"
#include "base/url.h"
#include "server/sharing/calendar_labels.h"
#include "support/listening.h"
#include "support/loopback.h"
#include "support/paths.h"
#include "support/results.h"
#include "support/sync_server.h"
#include "support/temp_folder.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <thread>

namespace tavix::test {
namespace {

using namespace std::chrono_literals;
using testing::Each;
using testing::HasSubstr;
using testing::Not;

/// Under the address sanitizer a process keeps what it frees aside for a while and maps a shadow of what it holds,
/// so its peak memory says nothing of what it held itself.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool peak_tells_what_is_held = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool peak_tells_what_is_held = false;
#else
constexpr bool peak_tells_what_is_held = true;
#endif
#else
constexpr bool peak_tells_what_is_held = true;
#endif

/// Talks HTTP by hand to the server, on loopback.
class FrontDoor : public ::testing::Test {
protected:
    FrontDoor() = default;
    explicit FrontDoor(std::size_t open_files)
        : server(open_files)
    {}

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

    int status_of(std::string_view sent) const
    {
        const int socket = connect_to_server();
        const auto status = test::status_of(socket, sent);
        ::close(socket);
        return status;
    }

    /// The owner's request, as the program sends it.
    int owner_status() const { return status_of(request(host + "Content-Type: application/json\r\n")); }

    std::size_t open_files() const { return test::open_files(server.process()); }

    /// The most bytes of memory that the server has held at once.
    std::size_t peak_memory() const
    {
        std::ifstream status(fmt::format("/proc/{}/status", server.process()));
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("VmHWM:"))
                return std::stoul(line.substr(6)) * 1024;
        }
        ADD_FAILURE() << "no peak memory";
        return 0;
    }

    /// A WebSocket's handshake at the live address with this token, these further headers, and what follows.
    std::string handshake(std::string_view token, std::string_view headers = "", std::string_view after = "") const
    {
        return fmt::format("GET /api/live HTTP/1.1\r\n{}Upgrade: websocket\r\nConnection: Upgrade\r\n"
                           "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
                           "Sec-WebSocket-Protocol: tavix, {}\r\n{}\r\n{}",
                           host, token, headers, after);
    }

    /// Opens a WebSocket to the live address with this token.
    int open_live(std::string_view token) const
    {
        const int socket = connect_to_server();
        EXPECT_EQ(test::status_of(socket, handshake(token)), 101);
        return socket;
    }

    /// Waits up to five seconds for the server to hold no more open files than this.
    std::size_t open_files_settled_at(std::size_t most) const
    {
        auto left = open_files();
        for (int wait = 0; wait < 50 && left > most; ++wait, left = open_files())
            std::this_thread::sleep_for(100ms);
        return left;
    }

    /// Posts to a route as the signed-in device with this token does.
    void post_as(const std::string& token, std::string_view route, std::string body) const
    {
        const auto answer = must(http::Client{60s}.send({
            .url = fmt::format("{}/api/{}", server.url(), route),
            .headers = {{"Content-Type", "application/json"}, {"Authorization", "Bearer " + token}},
            .body = std::move(body),
        }));
        EXPECT_EQ(answer.status, 200) << route << ": " << answer.body;
    }

    /// Gives the account's label 1 events with notes of 1 MB, twenty to a sync.
    void add_large_events(const std::string& token, int count) const
    {
        const std::string note(1'000'000, 'n');
        for (int first = 0; first < count; first += 20) {
            std::string items;
            for (int item = first; item < std::min(first + 20, count); ++item)
                items += fmt::format(R"({}{{"Id":"e{}","Updated":1,"Data":{{"Title":"t","Description":"{}",)"
                                     R"("Due":"2027-01-20T09:00:00","Label":1}}}})",
                                     item == first ? "" : ",", item, note);
            post_as(token, "sync", fmt::format(R"({{"Version":0,"Key":"kid","Items":[{}]}})", items));
        }
    }

    /// Shares the account's label 1 and turns its calendar address on, and gives the address's path.
    std::string share_calendar(const std::string& token) const
    {
        post_as(token, "share", R"({"do":"share","id":"SSSSSSSSSSSSSSSSSSSSSS","label":1,"public":true,"mode":"view",
            "key":"k","kid":"k","link":"l","meta":{"Name":"n"}})");
        const std::string secret(16, 'c');
        const auto address_key =
            crypto::Key::from_bytes(crypto::sha256(std::string(server::calendar_labels::key) + secret)).value();
        post_as(token, "share",
                fmt::format(R"({{"do":"ics","id":"SSSSSSSSSSSSSSSSSSSSSS","ics":"{}","wrapped":"{}","link":"l"}})",
                            base64::encode(crypto::sha256(std::string(server::calendar_labels::id) + secret)),
                            base64::encode(address_key.seal(crypto::Key::random().bytes()))));
        return fmt::format("/api/ics/{}/{}.ics", token.substr(0, token.find('.')), base64::encode_url(secret));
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
        EXPECT_EQ(owner_status(), 200);
    EXPECT_LE(open_files_settled_at(before), before);
}

// Each signed-in device may send a sync as large as 128 MB, as slowly as it likes: all that come at once together
// hold no more than the room for them, and the rest are told that the server is busy.
TEST_F(FrontDoor, HoldsLargeBodiesWithinTheirRoomAndTellsTheRestToComeBack)
{
    constexpr std::size_t megabyte = 1024 * 1024;
    constexpr std::size_t senders = 6;
    constexpr std::size_t room = 256 * megabyte;
    constexpr std::size_t length = 120 * megabyte;
    const auto token = server.sign_in();
    const std::string start = R"({"Version":0,"Key":"kid"})";
    std::vector<int> sockets;
    std::vector<bool> is_sending(senders, true);
    const auto send = [&](std::size_t sender, std::string_view bytes) {
        for (std::size_t sent = 0; is_sending[sender] && sent < bytes.size();) {
            const auto count = ::send(sockets[sender], bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            is_sending[sender] = count > 0; // a body that is refused is no longer read
            sent += count > 0 ? static_cast<std::size_t>(count) : 0;
        }
    };
    for (std::size_t sender = 0; sender < senders; ++sender) {
        sockets.push_back(connect_to_server());
        send(sender, fmt::format("POST /api/sync HTTP/1.1\r\n{}Content-Type: application/json\r\nAuthorization: "
                                 "Bearer {}\r\nContent-Length: {}\r\n\r\n{}",
                                 host, token, length, start));
    }
    // All of them at once, a megabyte at a time.
    const std::string blanks(megabyte, ' ');
    for (std::size_t round = 0, sent = start.size(); sent < length; ++round, sent += megabyte) {
        for (std::size_t sender = 0; sender < senders; ++sender)
            send(sender, std::string_view(blanks).substr(0, std::min(megabyte, length - sent)));
        if (round == 100) { // the room is full meanwhile, but not for small requests
            EXPECT_EQ(owner_status(), 200);
        }
    }
    std::vector<int> statuses;
    for (const int socket : sockets) {
        statuses.push_back(test::status_of(socket));
        ::close(socket);
    }
    EXPECT_THAT(statuses, testing::Contains(503));
    EXPECT_GE(std::ranges::count(statuses, 200), 2);

    // Besides the room, the one body that is being handled is read whole, and parsed.
    if (peak_tells_what_is_held) {
        EXPECT_LT(peak_memory(), room + 3 * length) << "the server held more than the room for large bodies";
    }
}

// Each signed-in device may ask for all of an account's items again and again, and read them as slowly as it likes:
// the answers held together stay within their room, and the rest are told that the server is busy.
/// Connections that each send a request and read no more of its answer than its status, with little room to take
/// it in, so that the rest of each answer waits in the server until they close.
struct SlowReaders {
    SlowReaders(std::uint16_t port, std::string_view sent, int count)
    {
        for (int reader = 0; reader < count; ++reader) {
            const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const int small = 4096;
            ::setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
            sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
            if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
                ADD_FAILURE() << "no connection";
            statuses.push_back(test::status_of(socket, sent));
            sockets.push_back(socket);
        }
    }
    SlowReaders(const SlowReaders&) = delete;
    SlowReaders& operator=(const SlowReaders&) = delete;
    ~SlowReaders()
    {
        for (const int socket : sockets)
            ::close(socket);
    }

    std::vector<int> sockets;
    std::vector<int> statuses;
};

TEST_F(FrontDoor, HoldsLargeAnswersWithinTheirRoomAndTellsTheRestToComeBack)
{
    constexpr std::size_t megabyte = 1024 * 1024;
    constexpr std::size_t room = 256 * megabyte;
    constexpr int readers = 70;
    const auto token = server.sign_in();
    const auto sync = [&](std::string_view items, const json::Value& version = 0) {
        const auto body = fmt::format(R"({{"Version":{},"Key":"kid","Items":[{}]}})", json::to_text(version), items);
        return fmt::format("POST /api/sync HTTP/1.1\r\n{}Content-Type: application/json\r\nAuthorization: Bearer "
                           "{}\r\nContent-Length: {}\r\n\r\n{}",
                           host, token, body.size(), body);
    };
    // Items that come to some 8 MB.
    std::string items;
    for (int item = 0; item < 5'500; ++item)
        items += fmt::format(R"({}{{"Id":"i{}","Updated":1,"Data":{{"Title":"{}"}}}})", item == 0 ? "" : ",", item,
                             std::string(1'500, 't'));
    const auto sent = must(http::Client{30s}.send({
        .url = server.url() + "/api/sync",
        .headers = {{"Content-Type", "application/json"}, {"Authorization", "Bearer " + token}},
        .body = fmt::format(R"({{"Version":0,"Key":"kid","Items":[{}]}})", items),
    }));
    ASSERT_EQ(sent.status, 200);
    // The sync of a device that has caught up, whose answer is small.
    const auto caught_up = sync("", must(json::parse(sent.body))["Version"]);

    const SlowReaders slow(port, sync(""), readers);
    EXPECT_EQ(owner_status(), 200);
    EXPECT_EQ(status_of(caught_up), 200) << "a small answer was held back by the large ones";
    const auto& statuses = slow.statuses;
    EXPECT_THAT(statuses, testing::Contains(503));
    EXPECT_GE(std::ranges::count(statuses, 200), 20);
    // Besides the room, the sync that sent the items, and the making of one answer.
    if (peak_tells_what_is_held) {
        EXPECT_LT(peak_memory(), room + 128 * megabyte) << "the server held more than the room for large answers";
    }
}

// A route that answers a small request with much is held to the same room, whatever it is: here the list of an
// account's shares, with which every change of them is answered.
TEST_F(FrontDoor, HoldsTheLargeAnswersOfEveryRouteWithinTheirRoom)
{
    constexpr std::size_t megabyte = 1024 * 1024;
    constexpr std::size_t room = 256 * megabyte;
    const auto token = server.sign_in();
    const auto share_request = [&](const json::Object& body) {
        return http::Request{
            .url = server.url() + "/api/share",
            .headers = {{"Content-Type", "application/json"}, {"Authorization", "Bearer " + token}},
            .body = json::to_text(body),
        };
    };
    // Forty labels shared with long sealed links make a list of some 10 MB.
    const http::Client client{30s};
    for (std::int64_t label = 1; label <= 40; ++label) {
        const auto shared = must(client.send(share_request({
            {"do", "share"},
            {"id", fmt::format("share{:017}", label)},
            {"label", label},
            {"mode", "view"},
            {"key", "k"},
            {"kid", "k"},
            {"link", std::string(250'000, 'l')},
            {"meta", json::Object{{"Name", "n"}, {"Color", "c"}}},
        })));
        ASSERT_EQ(shared.status, 200) << shared.body;
    }
    const auto list = share_request({{"do", "list"}});
    const auto sent = fmt::format("POST /api/share HTTP/1.1\r\n{}Content-Type: application/json\r\nAuthorization: "
                                  "Bearer {}\r\nContent-Length: {}\r\n\r\n{}",
                                  host, token, list.body->size(), *list.body);

    const SlowReaders slow(port, sent, 60);
    EXPECT_EQ(owner_status(), 200);
    EXPECT_THAT(slow.statuses, testing::Contains(503));
    EXPECT_GE(std::ranges::count(slow.statuses, 200), 15);
    if (peak_tells_what_is_held) {
        EXPECT_LT(peak_memory(), room + 128 * megabyte) << "the server held more than the room for large answers";
    }
}

TEST_F(FrontDoor, AnswersACalendarProgramThatHasTheCalendarAlreadyWithoutSendingItAgain)
{
    const auto token = server.sign_in();
    post_as(token, "sync", R"({"Version":0,"Key":"kid","Items":[{"Id":"e","Updated":1,
        "Data":{"Title":"Dentist","Due":"2027-01-20T09:00:00","Label":1}}]})");
    const auto path = share_calendar(token);

    const auto fetch = [&](std::vector<http::Header> headers = {}) {
        return must(http::Client{30s}.send({.url = server.url() + path, .headers = std::move(headers)}));
    };
    const auto first = fetch();
    ASSERT_EQ(first.status, 200);
    EXPECT_THAT(first.body, HasSubstr("SUMMARY:Dentist"));
    const auto etag = first.header("etag");
    ASSERT_TRUE(etag) << "no ETag for a calendar program to send back";
    EXPECT_EQ(first.header("cache-control"), "private, no-cache");
    const auto again = fetch({{"If-None-Match", *etag}});
    EXPECT_EQ(again.status, 304);
    EXPECT_EQ(again.body, "");
    EXPECT_EQ(fetch({{"If-Modified-Since", first.header("last-modified").value_or("")}}).status, 304);

    // A calendar program may ask for the headers alone, to see whether the address is there or has changed.
    const int socket = connect_to_server();
    const auto head = fmt::format("HEAD {} HTTP/1.1\r\n{}Connection: close\r\n\r\n", path, host);
    ASSERT_EQ(::send(socket, head.data(), head.size(), MSG_NOSIGNAL), static_cast<ssize_t>(head.size()));
    std::string answer;
    for (char bytes[4096]; const auto got = ::recv(socket, bytes, sizeof bytes, 0);) {
        if (got < 0)
            break;
        answer.append(bytes, static_cast<std::size_t>(got));
    }
    ::close(socket);
    EXPECT_THAT(answer, testing::StartsWith("HTTP/1.1 200"));
    EXPECT_THAT(answer, HasSubstr(fmt::format("ETag: {}\r\n", *etag)));
    EXPECT_THAT(answer, HasSubstr("Content-Type: text/calendar; charset=utf-8\r\n"));
    EXPECT_THAT(answer, testing::EndsWith("\r\n\r\n")) << "a body in answer to HEAD";
}

// A calendar address reads every item of its owner's, which the members of a shared label may have made large: a
// member who changed one and fetched the address every ten seconds held every other request for seconds each time,
// and a flood of fetches of what was kept held them too.
TEST_F(FrontDoor, AnswersOthersWhileACalendarAddressIsBuiltOrFetched)
{
    const auto token = server.sign_in();
    add_large_events(token, 160);
    const auto path = share_calendar(token);

    const auto started = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration built{};
    std::jthread fetch([&] {
        const auto fetched = must(http::Client{60s}.send({.url = server.url() + path}));
        built = std::chrono::steady_clock::now() - started;
        EXPECT_EQ(fetched.status, 200);
        EXPECT_THAT(fetched.body.substr(0, 4096), HasSubstr("SUMMARY:t"));
    });
    std::this_thread::sleep_for(100ms);
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(owner_status(), 200);
    const auto answered = std::chrono::steady_clock::now() - asked;
    fetch.join();
    EXPECT_LT(answered * 4, built) << "the owner's request waited for the calendar";

    // Whoever has the address may fetch what was kept as often as they like, reading none of it: each fetch, even
    // one told that the server is busy, copied the calendar twice among the requests.
    std::atomic<bool> flooding = true;
    std::vector<std::jthread> flood;
    const auto fetch_request = fmt::format("GET {} HTTP/1.1\r\n{}\r\n", path, host);
    for (int connection = 0; connection < 8; ++connection) {
        flood.emplace_back([&] {
            while (flooding) {
                const int socket = connect_to_server();
                EXPECT_THAT(test::status_of(socket, fetch_request), testing::AnyOf(200, 503));
                ::close(socket);
            }
        });
    }
    std::this_thread::sleep_for(300ms);
    std::chrono::steady_clock::duration longest{};
    for (int ask = 0; ask < 10; ++ask) {
        const auto again = std::chrono::steady_clock::now();
        EXPECT_EQ(owner_status(), 200);
        longest = std::max(longest, std::chrono::steady_clock::now() - again);
    }
    flooding = false;
    flood.clear();
    EXPECT_LT(longest * 4, built) << "the owner's request waited for the fetches of what was kept";
}

// Calendar programs that fetch one address together are answered once its build is done: the others waited for the
// whole pause after it, ten seconds, and those past the few that may wait were told that the server was busy.
TEST_F(FrontDoor, AnswersTheFetchesThatCameDuringABuildOnceItIsDone)
{
    const auto token = server.sign_in();
    add_large_events(token, 40);
    const auto path = share_calendar(token);

    const auto started = std::chrono::steady_clock::now();
    std::vector<std::chrono::steady_clock::duration> took(3);
    {
        std::vector<std::jthread> fetches;
        for (auto& time : took) {
            fetches.emplace_back([&] {
                EXPECT_EQ(must(http::Client{60s}.send({.url = server.url() + path})).status, 200);
                time = std::chrono::steady_clock::now() - started;
            });
            std::this_thread::sleep_for(20ms);
        }
    }
    EXPECT_LT(std::ranges::max(took), std::ranges::min(took) + 3s) << "the others waited for the pause";
}

// libsoup answers the ranges that a request asks for, each a copy of its part: a calendar address or an export link
// asked for "0-" a thousand times over was copied a thousand times, from one request of someone who has the address.
TEST_F(FrontDoor, SendsWhatItSendsWholeWhateverRangesAreAskedFor)
{
    const auto token = server.sign_in();
    add_large_events(token, 2);
    const auto path = share_calendar(token);
    const auto whole = must(http::Client{60s}.send({.url = server.url() + path}));
    ASSERT_EQ(whole.status, 200);
    for (const auto* range : {"bytes=0-,0-,0-", "bytes=0-10,20-30", "bytes=0-10", "bytes=-5"}) {
        const auto got = must(http::Client{60s}.send({.url = server.url() + path, .headers = {{"Range", range}}}));
        EXPECT_EQ(got.status, 200) << range;
        EXPECT_EQ(got.body.size(), whole.body.size()) << range;
    }
}

// A kept calendar is sent as it stands, so the fetches that read it together hold it once: counted for each, a
// public label's calendar of 20 MB read by a dozen calendar programs at once filled the room for large answers, and
// the rest of them and every device's large sync were told that the server was busy.
TEST_F(FrontDoor, HoldsAKeptCalendarOnceHoweverManyReadIt)
{
    const auto token = server.sign_in();
    add_large_events(token, 20);
    const auto path = share_calendar(token);
    ASSERT_EQ(must(http::Client{60s}.send({.url = server.url() + path})).status, 200);

    const SlowReaders slow(port, fmt::format("GET {} HTTP/1.1\r\n{}\r\n", path, host), 20);
    EXPECT_THAT(slow.statuses, testing::Each(200));
    post_as(token, "sync", R"({"Version":0,"Key":"kid"})"); // all 20 MB of the items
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
    int output[2];
    ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
    fill(output[1]);
    const TempFolder data;
    const auto program = built_program("tavix-server");
    const auto process = ::fork();
    if (process == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::dup2(output[1], STDOUT_FILENO);
        ::execl(program.c_str(), program.c_str(), "--port", "0", "--data", data.path().c_str(), nullptr);
        ::_exit(EXIT_FAILURE);
    }
    ::close(output[1]);
    const auto stop = [&] {
        ::close(output[0]);
        ::kill(process, SIGKILL);
        ::waitpid(process, nullptr, 0);
    };

    // The port it picked is found from its own listening socket, as it can't say it yet.
    std::vector<int> ports;
    for (int wait = 0; wait < 3000 && ports.empty(); ++wait) {
        ports = test::ports_listened_by(process);
        if (ports.empty())
            std::this_thread::sleep_for(10ms);
    }
    if (ports.empty())
        stop();
    ASSERT_FALSE(ports.empty()) << "the server did not listen";
    const auto early = static_cast<std::uint16_t>(ports.front());
    std::vector<int> clients;
    while (clients.size() < 5)
        clients.push_back(connect_to(early));
    const auto sent = request(fmt::format("Host: localhost:{}\r\nContent-Type: application/json\r\n", early));
    for (const int client : clients)
        EXPECT_EQ(::send(client, sent.data(), sent.size(), MSG_NOSIGNAL), std::ssize(sent));

    for (char byte = 0; ::read(output[0], &byte, 1) == 1 && byte != '\n';) {
    }
    for (const int client : clients) {
        EXPECT_EQ(test::status_of(client), 200);
        ::close(client);
    }
    stop();
}

TEST_F(FrontDoor, QueuesTheConnectionsThatComeWhileItIsBusy)
{
    // A stopped server takes no connection, so the ones that come wait in its queue.
    ASSERT_EQ(::kill(server.process(), SIGSTOP), 0);
    std::vector<pollfd> clients;
    for (int client = 0; client < 300; ++client) {
        const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
        (void)::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address); // finishes in the background
        clients.push_back({.fd = socket, .events = POLLOUT, .revents = 0});
    }
    // One that does not fit is dropped, and its first try again comes a second later.
    std::this_thread::sleep_for(500ms);
    ::poll(clients.data(), clients.size(), 0);
    ASSERT_EQ(::kill(server.process(), SIGCONT), 0);

    EXPECT_EQ(std::ranges::count(clients, POLLOUT, &pollfd::revents), std::ssize(clients));
    EXPECT_EQ(owner_status(), 200);
    for (const auto& client : clients)
        ::close(client.fd);
}

/// A server with a low limit of open files, which a flood reaches.
class Floods : public FrontDoor {
protected:
    static constexpr std::size_t open_file_limit = 512;

    Floods()
        : FrontDoor(open_file_limit)
    {}
};

TEST_F(Floods, LetGoOfWhatCannotBeServedAndLeaveTheOwnerAnswered)
{
    enum class Kind { Reset, Closed, HeldOpen };
    struct Case {
        std::string_view what;
        Kind kind;
        int count;
    };
    const Case cases[] = {
        {"reset right after connecting", Kind::Reset, 3'000},
        {"closed right after connecting", Kind::Closed, 3'000},
        {"held open without a word", Kind::HeldOpen, 3'000},
    };
    constexpr int flooders = 3;
    for (const auto& [what, kind, count] : cases) {
        SCOPED_TRACE(what);
        const auto before = open_files();
        std::atomic<int> flooding = flooders;
        std::vector<std::vector<int>> held(flooders);
        std::vector<std::jthread> threads;
        for (auto& kept : held) {
            threads.emplace_back([&, kind, count] {
                const auto deadline = std::chrono::steady_clock::now() + 30s; // when connecting stalls
                for (int made = 0; made < count / flooders && std::chrono::steady_clock::now() < deadline; ++made) {
                    if (kind == Kind::Reset)
                        reset_connection(port);
                    else if (const int socket = connect_to(port); kind == Kind::Closed)
                        ::close(socket);
                    else
                        kept.push_back(socket);
                }
                --flooding;
            });
        }
        std::vector<int> statuses;
        std::size_t most_open = 0;
        while (flooding > 0) {
            statuses.push_back(owner_status());
            most_open = std::max(most_open, open_files());
        }
        threads.clear();

        EXPECT_THAT(statuses, Each(200));
        EXPECT_LT(most_open, open_file_limit);
        for (const auto& kept : held)
            std::ranges::for_each(kept, ::close);
        EXPECT_LE(open_files_settled_at(before), before);
    }
    EXPECT_THAT(server.errors(), Not(HasSubstr("open files")));
}

/// Sends "ping" and reads the answer. The server has then taken in all that came before.
std::string ping(int socket)
{
    // A mask of zeros leaves the text as it is.
    constexpr std::string_view frame("\x81\x84\0\0\0\0ping", 10);
    EXPECT_EQ(::send(socket, frame.data(), frame.size(), MSG_NOSIGNAL), std::ssize(frame));
    char answer[16];
    const auto got = ::recv(socket, answer, sizeof answer, 0);
    return got > 2 ? std::string(answer + 2, static_cast<std::size_t>(got - 2)) : "";
}

/// Whether the server closed its side, or began to.
bool is_let_go(int socket)
{
    pollfd entry{.fd = socket, .events = POLLIN, .revents = 0};
    return ::poll(&entry, 1, 0) == 1;
}

TEST_F(FrontDoor, LetsADeviceAndAnAccountHoldFewLiveConnectionsTheOldestGoingFirst)
{
    struct Case {
        std::string_view what;
        std::vector<int> devices; ///< Which device opens each connection, in turn.
        std::vector<int> open;    ///< Which connections stay open.
    };
    const auto from = [](int first, int end) {
        std::vector<int> numbers(static_cast<std::size_t>(end - first));
        std::iota(numbers.begin(), numbers.end(), first);
        return numbers;
    };
    const auto twice = [](std::vector<int> numbers) {
        numbers.insert(numbers.end(), numbers.begin(), numbers.end());
        return numbers;
    };
    const Case cases[] = {
        {"one device, time and again", std::vector(50, 0), {48, 49}},
        {"one device beside others", {1, 2, 0, 0, 0, 0}, {0, 1, 4, 5}},
        {"every device, twice in turn", twice(from(0, 10)), from(10, 20)},
    };
    std::vector<std::string> tokens;
    for (const auto& [what, devices, open] : cases) {
        SCOPED_TRACE(what);
        const auto before = open_files();
        std::vector<int> sockets;
        for (const auto device : devices) {
            while (tokens.size() <= static_cast<std::size_t>(device))
                tokens.push_back(server.sign_in());
            sockets.push_back(open_live(tokens[static_cast<std::size_t>(device)]));
        }
        EXPECT_EQ(ping(sockets.back()), "pong");

        std::vector<int> left;
        for (int index = 0; index < std::ssize(sockets); ++index) {
            if (!is_let_go(sockets[static_cast<std::size_t>(index)]))
                left.push_back(index);
        }
        EXPECT_EQ(left, open);
        EXPECT_LE(open_files_settled_at(before + open.size()), before + open.size());
        std::ranges::for_each(sockets, ::close);
        EXPECT_LE(open_files_settled_at(before), before);
    }
}

/// What the server sends back over a WebSocket until it has been quiet for half a second.
std::string answers_to(int socket)
{
    pollfd entry{.fd = socket, .events = POLLIN, .revents = 0};
    std::string answers;
    for (char bytes[4096]; ::poll(&entry, 1, 500) == 1;) {
        const auto got = ::recv(socket, bytes, sizeof bytes, 0);
        if (got <= 0)
            break;
        answers.append(bytes, static_cast<std::size_t>(got));
    }
    return answers;
}

/// The frame repeated, as the stream of bytes of a client. A mask of zeros leaves the payload as it is.
std::string frames(std::string_view frame, int count)
{
    std::string bytes;
    for (int sent = 0; sent < count; ++sent)
        bytes += frame;
    return bytes;
}

// The program pings a quiet server every ten seconds at the most. A device that pings faster is answered once:
// each answer looks its token up.
TEST_F(FrontDoor, AnswersPingsOnALiveConnectionOnceInAWhile)
{
    const int socket = open_live(server.sign_in());
    EXPECT_EQ(ping(socket), "pong");
    const auto pings = frames(std::string_view("\x81\x84\0\0\0\0ping", 10), 100);
    ASSERT_EQ(::send(socket, pings.data(), pings.size(), MSG_NOSIGNAL), std::ssize(pings));
    EXPECT_EQ(owner_status(), 200);
    EXPECT_EQ(answers_to(socket).size() / std::string_view("\x81\x04pong").size(), 0) << "pongs after the first";
    EXPECT_FALSE(is_let_go(socket));
    ::close(socket);
}

// libsoup reads a WebSocket for as long as bytes wait in it, so a device that sent frames as fast as it could kept
// every other request waiting. The program sends a few bytes a minute: a live connection that sends many more is
// let go, and what it sent meanwhile is read in turns with the other connections.
TEST_F(FrontDoor, LetsGoOfALiveConnectionThatSendsMoreThanTheProgramDoes)
{
    const std::pair<std::string_view, std::string> floods[] = {
        {"text pings", frames(std::string_view("\x81\x84\0\0\0\0ping", 10), 4'000)},
        {"other text", frames(std::string_view("\x81\x84\0\0\0\0ring", 10), 4'000)},
        {"WebSocket pings", frames(std::string_view("\x89\x80\0\0\0\0", 6), 8'000)},
        {"a message that never ends",
         "\x01\x80" + std::string(4, '\0') + frames(std::string_view("\x00\x80\0\0\0\0", 6), 8'000)},
    };
    const auto token = server.sign_in();
    for (const auto& [what, flood] : floods) {
        SCOPED_TRACE(what);
        const int socket = open_live(token);
        ::fcntl(socket, F_SETFL, O_NONBLOCK);
        const auto sent = ::send(socket, flood.data(), flood.size(), MSG_NOSIGNAL);
        EXPECT_GT(sent, 0);
        EXPECT_EQ(owner_status(), 200);
        answers_to(socket);
        EXPECT_TRUE(is_let_go(socket));
        ::close(socket);
    }
}

/// What has come over a WebSocket so far, without waiting.
std::string arrived_at(int socket)
{
    std::string arrived;
    for (char bytes[4096];;) {
        const auto got = ::recv(socket, bytes, sizeof bytes, MSG_DONTWAIT);
        if (got <= 0)
            return arrived;
        arrived.append(bytes, static_cast<std::size_t>(got));
    }
}

/// Whether the server closed the connection once it had sent what it had been sending.
bool ends_after_its_frames(int socket)
{
    pollfd entry{.fd = socket, .events = POLLIN, .revents = 0};
    for (char bytes[65536]; ::poll(&entry, 1, 2'000) == 1;) {
        if (::recv(socket, bytes, sizeof bytes, 0) <= 0)
            return true;
    }
    return false;
}

// The program reads each frame as it comes. A device that never reads its live connection, answering the server's
// pings blind, would have every change of its account held for it, without end.
TEST_F(FrontDoor, LetsGoOfALiveConnectionThatLeavesWhatItIsSentUnread)
{
    const auto changer = server.sign_in();
    const auto listener = server.sign_in();
    // With the least room to receive, what the device leaves unread waits at the server.
    const auto open_small_live = [&] {
        const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
        constexpr int least_buffer = 0;
        ::setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &least_buffer, sizeof least_buffer);
        sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
        EXPECT_EQ(::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(test::status_of(socket, handshake(listener)), 101);
        return socket;
    };
    const int reading = open_small_live();
    const int unread = open_small_live();
    std::string heard;
    for (int change = 1; change <= 2'500; ++change) {
        const auto body = fmt::format(
            R"({{"Version":0,"Key":"kid","Items":[{{"Id":"i","Updated":{},"Data":{{"Title":"t"}}}}]}})", change);
        ASSERT_EQ(status_of(fmt::format("POST /api/sync HTTP/1.1\r\n{}Content-Type: application/json\r\n"
                                        "Authorization: Bearer {}\r\nContent-Length: {}\r\n\r\n{}",
                                        host, changer, body.size(), body)),
                  200);
        if (change % 100 == 0)
            heard += arrived_at(reading);
    }
    heard += answers_to(reading);
    EXPECT_FALSE(is_let_go(reading)) << "the device that reads was let go";
    EXPECT_THAT(heard, HasSubstr("changed"));
    EXPECT_TRUE(ends_after_its_frames(unread));
    ::close(reading);
    ::close(unread);
}

/// A frame of the client's with a mask of zeros, which leaves the payload as it is; no payload is as long as 126.
std::string frame(char first, std::string_view payload)
{
    return std::string{first, static_cast<char>(0x80 | payload.size())} + std::string(4, '\0') + std::string(payload);
}

// libsoup refuses a frame larger than the live connection's largest, but gathers a message sent in pieces whatever
// its size, and holds them all until the last: at the pace the program's allowance lets through, each connection
// could grow the server by 20 MB a day. A message that outgrows the largest frame is let go however it comes.
TEST_F(FrontDoor, LetsGoOfALiveMessageThatOutgrowsTheLargestFrameInPieces)
{
    const std::string piece(100, 'x');
    const auto pieces = frame('\x01', piece) + frames(frame('\x00', piece), 19) + frame('\x80', "");
    const auto pong = frame('\x8a', "");
    const struct Case {
        std::string_view what;
        std::string sent;
        bool is_let_go;
        std::optional<std::string_view> headers = {}; ///< Sent with the handshake, which then carries the frames.
    } cases[] = {
        {"2,000 bytes in pieces", pieces, true},
        {"the same sent with the handshake", pieces, true, ""},
        // Taken for the head's end, the line would have the next header read as a frame of 32 KB.
        {"the same after a header line of carriage returns", pieces, true, "\r\r\n8~~~: x\r\n"},
        {"pieces between pongs", frame('\x01', piece) + frames(pong + frame('\x00', piece), 19), true},
        {"a ping in two pieces", frame('\x01', "pi") + frame('\x80', "ng"), false},
        {"many small messages", frames(frame('\x81', piece), 30) + frame('\x81', "ping"), false},
    };
    const auto token = server.sign_in();
    for (const auto& [what, sent, is_let_go_, headers] : cases) {
        SCOPED_TRACE(what);
        int socket = -1;
        if (headers) {
            socket = connect_to_server();
            const auto bytes = handshake(token, *headers, sent);
            ASSERT_EQ(::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL), std::ssize(bytes));
        } else {
            socket = open_live(token);
            ASSERT_EQ(::send(socket, sent.data(), sent.size(), MSG_NOSIGNAL), std::ssize(sent));
        }
        const auto answers = answers_to(socket);
        EXPECT_EQ(is_let_go(socket), is_let_go_);
        if (!is_let_go_) {
            EXPECT_THAT(answers, HasSubstr("\x81\x04pong"));
        }
        ::close(socket);
    }
    // Past its head, a live connection's bytes are its frames alone: one that brought a body besides is refused.
    const int socket = connect_to_server();
    EXPECT_EQ(
        test::status_of(socket, handshake(token, "Content-Type: application/json\r\nContent-Length: 2\r\n", "{}")),
        400);
    ::close(socket);
}

// The program's messages are a few bytes long. Compressed, each byte of a live connection's could have the server
// inflate a kilobyte, and its allowance would be a thousand times as much: 20 devices sending a megabyte in each of
// their frames kept the owner waiting a second for every request.
TEST_F(FrontDoor, LetsNoLiveConnectionBeCompressed)
{
    const auto token = server.sign_in();
    const int socket = connect_to_server();
    const auto offer = handshake(token, "Sec-WebSocket-Extensions: permessage-deflate\r\n");
    ASSERT_EQ(::send(socket, offer.data(), offer.size(), MSG_NOSIGNAL), std::ssize(offer));
    const auto answer = answers_to(socket);
    EXPECT_THAT(answer, HasSubstr(" 101 "));
    EXPECT_THAT(answer, Not(HasSubstr("Sec-WebSocket-Extensions")));

    // "ping", deflated, with the bit that says so.
    const auto compressed_ping = frame('\xc1', "\x2a\xc8\xcc\x4b\x07\x00");
    ASSERT_EQ(::send(socket, compressed_ping.data(), compressed_ping.size(), MSG_NOSIGNAL),
              std::ssize(compressed_ping));
    EXPECT_THAT(answers_to(socket), Not(HasSubstr("pong")));
    EXPECT_TRUE(is_let_go(socket));
    ::close(socket);
}

} // namespace
} // namespace tavix::test
