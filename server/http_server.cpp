#include "server/http_server.h"

#include "base/text.h"
#include "base/utf8.h"
#include "server/connections.h"
#include "server/live_connections.h"
#include "server/metered_input.h"
#include "server/senders.h"
#include "server/service.h"

#include <glib-unix.h>
#include <libsoup/soup.h>

#include <condition_variable>
#include <csignal>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace tavix::server {

namespace {

constexpr auto live_path = "/api/live";
constexpr auto device_key_header = "X-Tavix-Key";
constexpr std::size_t longest_device_text = 120;
constexpr auto page_policy = "default-src 'self'; img-src 'self' data:; frame-ancestors 'none'";

/// A connection that neither sends nor takes anything for this long is closed, the rest of a request included.
constexpr guint idle_seconds = 30;
/// A live connection hears a ping this often, and is closed when its answers stop for longer.
constexpr guint live_ping_seconds = 30;
constexpr guint live_idle_seconds = 3 * live_ping_seconds;

/// The bytes of large bodies that all connections together may hold while they come, and likewise of large answers
/// while they go: each request may bring one as large as its path takes and ask for an answer as large as an
/// account's items, and a signed-in device could otherwise send or read thousands at once, slowly, until memory
/// runs out.
constexpr std::size_t most_held_beyond_common = 256 * 1024 * 1024;

constexpr auto busy = "The server is busy: try again in a minute.";

struct Waiting;

/// How many answers send each kept body (Response::kept).
using KeptSenders = std::map<const std::string*, std::size_t>;

struct Front {
    Service& service;
    Connections& connections;
    LiveConnections live;
    /// Builds calendar addresses away from the requests (Service::build_calendar).
    class CalendarBuilder* builder = nullptr;
    /// The requests that wait for the build of a share's calendar, tried again once it is kept.
    std::multimap<std::string, Waiting*> awaiting_builds;
    /// What the bodies and answers held hold beyond Service::common_body. Shared with the messages, which may
    /// outlive this.
    std::shared_ptr<std::size_t> held_bodies = std::make_shared<std::size_t>(0);
    std::shared_ptr<std::size_t> held_answers = std::make_shared<std::size_t>(0);
    /// The kept bodies that count in `held_answers`, each once however many answers send it.
    std::shared_ptr<KeptSenders> sending_kept = std::make_shared<KeptSenders>();
};

/// What one message's body or answer holds beyond Service::common_body, counted in a total until it goes.
struct HeldBytes {
    std::shared_ptr<std::size_t> total;
    std::size_t beyond = 0;

    void count(std::size_t now_beyond)
    {
        *total = *total - beyond + now_beyond;
        beyond = now_beyond;
    }

    static void release(gpointer held)
    {
        const std::unique_ptr<HeldBytes> bytes(static_cast<HeldBytes*>(held));
        bytes->count(0);
    }

    static std::size_t beyond_common(std::size_t length)
    {
        return length > Service::common_body ? length - Service::common_body : 0;
    }
};

/// One more answer that sends a kept body (Response::kept), which is held once however many send it.
struct SendingKept {
    std::shared_ptr<std::size_t> total;
    std::shared_ptr<KeptSenders> sending;
    std::shared_ptr<const std::string> body; ///< Keeps its address for no other while it is counted.

    SendingKept(std::shared_ptr<std::size_t> held, std::shared_ptr<KeptSenders> counts,
                std::shared_ptr<const std::string> kept)
        : total(std::move(held))
        , sending(std::move(counts))
        , body(std::move(kept))
    {
        if ((*sending)[body.get()]++ == 0)
            *total += HeldBytes::beyond_common(body->size());
    }

    static void release(gpointer held)
    {
        const std::unique_ptr<SendingKept> kept(static_cast<SendingKept*>(held));
        const auto place = kept->sending->find(kept->body.get());
        if (--place->second == 0) {
            kept->sending->erase(place);
            *kept->total -= HeldBytes::beyond_common(kept->body->size());
        }
    }
};

constexpr auto held_body_key = "tavix-held-body";
constexpr auto held_answer_key = "tavix-held-answer";

std::string_view header(SoupServerMessage* message, const char* name)
{
    const auto* value = soup_message_headers_get_list(soup_server_message_get_request_headers(message), name);
    return value ? value : "";
}

std::string_view path_of(SoupServerMessage* message)
{
    return g_uri_get_path(soup_server_message_get_uri(message));
}

std::string_view bearer_token(SoupServerMessage* message)
{
    constexpr std::string_view scheme = "Bearer ";
    const auto value = header(message, "Authorization");
    return value.starts_with(scheme) ? value.substr(scheme.size()) : "";
}

/// A page cannot set headers on a WebSocket, so it offers its token as the second subprotocol.
std::string live_token(SoupServerMessage* message)
{
    const auto offered = text::split_once(header(message, "Sec-WebSocket-Protocol"), ',');
    return std::string(offered ? text::trim(offered->second) : "");
}

Device device_of(SoupServerMessage* message)
{
    const auto clean = [](std::string_view bytes) {
        return std::string(text::shortened(utf8::repaired(bytes), longest_device_text));
    };
    const std::unique_ptr<char, decltype(&g_free)> name(
        g_uri_unescape_string(std::string(header(message, "X-Tavix-Device")).c_str(), nullptr), g_free);
    // The program's agent, unlike a browser's, does not name its system.
    std::string agent(header(message, "User-Agent"));
    if (const auto system = header(message, "X-Tavix-System"); !system.empty())
        agent += fmt::format(" ({})", system);
    return {clean(name ? name.get() : ""), clean(agent), std::string(header(message, device_key_header))};
}

Request::Method method_of(SoupServerMessage* message)
{
    const std::string_view name = soup_server_message_get_method(message);
    // HEAD is answered as GET, and the body is left out on the way.
    if (name == "GET" || name == "HEAD")
        return Request::Method::Get;
    return name == "POST" ? Request::Method::Post : Request::Method::Other;
}

bool has_body(SoupServerMessage* message)
{
    auto* const headers = soup_server_message_get_request_headers(message);
    const auto encoding = soup_message_headers_get_encoding(headers);
    return encoding == SOUP_ENCODING_CHUNKED ||
           (encoding == SOUP_ENCODING_CONTENT_LENGTH && soup_message_headers_get_content_length(headers) > 0);
}

Request request_of(SoupServerMessage* message)
{
    const auto* const body = soup_server_message_get_request_body(message);
    return {
        .method = method_of(message),
        .path = path_of(message),
        .token = bearer_token(message),
        .device = device_of(message),
        .body = body->data ? std::string_view(body->data, static_cast<std::size_t>(body->length)) : "",
        .validators = {header(message, "If-None-Match"), header(message, "If-Modified-Since")},
    };
}

void respond(SoupServerMessage* message, const Response& response)
{
    // libsoup would answer the ranges that a request asks for, each a copy of its part however many overlap, so that
    // one short header could make of a kept calendar an answer many times its size. No peer asks for part of an
    // answer, so every answer goes whole.
    soup_message_headers_remove(soup_server_message_get_request_headers(message), "Range");
    auto* const headers = soup_server_message_get_response_headers(message);
    soup_message_headers_replace(headers, "Cache-Control", "no-store");
    soup_message_headers_replace(headers, "X-Content-Type-Options", "nosniff");
    soup_message_headers_replace(headers, "Content-Security-Policy", page_policy);
    if (path_of(message).starts_with("/api/export/")) // the one address that the program's pages fetch themselves
        soup_message_headers_replace(headers, "Access-Control-Allow-Origin", "*");
    for (const auto& [name, value] : response.headers)
        soup_message_headers_replace(headers, std::string(name).c_str(), value.c_str());
    soup_server_message_set_status(message, static_cast<guint>(response.status), nullptr);
    if (response.status == Status::NotModified)
        return;
    if (!response.kept) {
        soup_server_message_set_response(message, std::string(response.type).c_str(), SOUP_MEMORY_COPY,
                                         response.body.data(), response.body.size());
        return;
    }
    // A kept body goes as it stands, held for as long as libsoup sends it.
    soup_message_headers_replace(headers, "Content-Type", std::string(response.type).c_str());
    auto* const holder = new std::shared_ptr<const std::string>(response.kept);
    g_autoptr(GBytes) bytes = g_bytes_new_with_free_func(
        (*holder)->data(), (*holder)->size(),
        [](gpointer held) { delete static_cast<std::shared_ptr<const std::string>*>(held); }, holder);
    soup_message_body_append_bytes(soup_server_message_get_response_body(message), bytes);
}

/// Stops keeping a body that has outgrown its limit, or that the room for large bodies has no space for. A message
/// that has a status reaches no handler.
void on_chunk(SoupServerMessage* message, GBytes*, gpointer)
{
    auto* const body = soup_server_message_get_request_body(message);
    auto* const held = static_cast<HeldBytes*>(g_object_get_data(G_OBJECT(message), held_body_key));
    const auto length = static_cast<std::size_t>(body->length);
    const bool is_too_large = length > Service::largest_body(path_of(message));
    if (!is_too_large && held) {
        held->count(HeldBytes::beyond_common(length));
        if (*held->total <= most_held_beyond_common)
            return;
    } else if (!is_too_large) {
        return;
    }
    soup_message_body_set_accumulate(body, FALSE);
    soup_message_body_truncate(body);
    if (held)
        held->count(0);
    respond(message, is_too_large ? Service::too_large(path_of(message))
                                  : Response{json::Object{{"error", busy}}, Status::Busy});
}

void on_headers(SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer front_pointer)
{
    auto& front = *static_cast<Front*>(front_pointer);
    const Sender sender{header(message, "Host"), header(message, "Origin"), header(message, "Content-Type"),
                        has_body(message)};
    if (const auto refusal = refusal_for(sender, front.service.public_url())) {
        respond(message, {json::Object{{"error", refusal->text}}, refusal->status});
        return;
    }
    // A body may be large only from a signed-in device: one whose token is no good will be refused unread.
    if (Service::largest_body(path_of(message)) > Service::common_body) {
        if (front.service.listener(bearer_token(message)))
            g_object_set_data_full(G_OBJECT(message), held_body_key, new HeldBytes{front.held_bodies},
                                   HeldBytes::release);
        else
            soup_message_body_set_accumulate(soup_server_message_get_request_body(message), FALSE);
    }
    g_signal_connect(message, "got-chunk", G_CALLBACK(on_chunk), nullptr);
}

/// A request that waits for its turn at a guess, or for a calendar's build, meanwhile paused.
struct Waiting {
    Front& front;
    SoupServerMessage* message; ///< Holds a reference.
    std::int64_t turn;
    std::string build; ///< The share whose build it may be tried after, before its turn.
    guint timeout = 0; ///< The main loop's source that tries it at its turn.
};

gboolean resume(gpointer waiting);

/// Tries the requests that wait for the share's build again at once, now that it is kept.
void resume_awaiting(Front& front, const std::string& share)
{
    const auto [first, last] = front.awaiting_builds.equal_range(share);
    std::vector<Waiting*> awaiting;
    for (auto place = first; place != last; ++place)
        awaiting.push_back(place->second);
    for (auto* const waiting : awaiting) {
        g_source_remove(waiting->timeout);
        resume(waiting);
    }
}

/// Sends a request's answer, within the room for large ones, and tells the live connections of its changes.
void send(Front& front, SoupServerMessage* message, const Handled& handled)
{
    // Only an answer that needs room can find it full: the others go whatever large answers are held. Any route's
    // answer may need it, since what an account stores makes some small requests answer with much (its items, its
    // shares with their sealed links). A request that is told to come back was applied all the same, as when its
    // answer is lost on the way: a sync's next try takes what it still lacks.
    // A kept body that others send already takes no more room.
    const auto& kept = handled.response.kept;
    const auto beyond = HeldBytes::beyond_common(handled.response.content().size());
    const auto needed = kept && front.sending_kept->contains(kept.get()) ? 0 : beyond;
    if (needed > most_held_beyond_common - std::min(*front.held_answers, most_held_beyond_common)) {
        respond(message, {json::Object{{"error", busy}}, Status::Busy});
    } else {
        respond(message, handled.response);
        if (beyond > 0 && kept) {
            g_object_set_data_full(G_OBJECT(message), held_answer_key,
                                   new SendingKept(front.held_answers, front.sending_kept, kept), SendingKept::release);
        } else if (beyond > 0) {
            auto* const held = new HeldBytes{front.held_answers};
            held->count(beyond);
            g_object_set_data_full(G_OBJECT(message), held_answer_key, held, HeldBytes::release);
        }
    }
    if (!handled.device_key.empty())
        soup_message_headers_replace(soup_server_message_get_response_headers(message), device_key_header,
                                     handled.device_key.c_str());
    front.live.tell(handled);
}

/// A fetch of a calendar address whose calendar is being built, meanwhile paused.
struct Building {
    SoupServerMessage* message; ///< Holds a reference.
    CalendarJob job;
    Outcome<std::string> body;
};

/// Builds the calendars of addresses one after another on a thread of its own, which reads the database on a
/// connection of its own, and hands each back to the main loop to answer its fetch. One thread, so that the builds
/// hold no more memory at once than one did.
class CalendarBuilder {
public:
    explicit CalendarBuilder(Front& front)
        : m_front(front)
        , m_thread([this](const std::stop_token& stop) { run(stop); })
    {}

    /// Lets the fetches that wait go unanswered: their connections close with the server.
    ~CalendarBuilder()
    {
        m_thread.request_stop();
        m_thread.join();
        if (m_hand_back != 0)
            g_source_remove(m_hand_back);
        for (auto& building : m_waiting)
            g_object_unref(building->message);
        for (auto& building : m_built)
            g_object_unref(building->message);
    }

    CalendarBuilder(const CalendarBuilder&) = delete;
    CalendarBuilder& operator=(const CalendarBuilder&) = delete;

    void push(std::unique_ptr<Building> building)
    {
        const std::lock_guard guard(m_lock);
        m_waiting.push_back(std::move(building));
        m_wake.notify_one();
    }

private:
    void run(const std::stop_token& stop)
    {
        std::unique_lock guard(m_lock);
        while (m_wake.wait(guard, stop, [&] { return !m_waiting.empty(); }) && !stop.stop_requested()) {
            auto building = std::move(m_waiting.front());
            m_waiting.pop_front();
            guard.unlock();
            building->body = m_front.service.build_calendar(building->job);
            guard.lock();
            m_built.push_back(std::move(building));
            if (m_hand_back == 0)
                m_hand_back = g_idle_add(hand_back, this);
        }
    }

    static gboolean hand_back(gpointer pointer)
    {
        auto& builder = *static_cast<CalendarBuilder*>(pointer);
        std::deque<std::unique_ptr<Building>> built;
        {
            const std::lock_guard guard(builder.m_lock);
            built.swap(builder.m_built);
            builder.m_hand_back = 0;
        }
        for (auto& building : built) {
            send(builder.m_front, building->message,
                 {.response = builder.m_front.service.keep_calendar(building->job, std::move(building->body))});
            soup_server_message_unpause(building->message);
            g_object_unref(building->message);
            resume_awaiting(builder.m_front, building->job.share);
        }
        return G_SOURCE_REMOVE;
    }

    Front& m_front;
    std::mutex m_lock;
    std::condition_variable_any m_wake;
    std::deque<std::unique_ptr<Building>> m_waiting; ///< Taken by the thread, oldest first.
    std::deque<std::unique_ptr<Building>> m_built;   ///< Handed back to the main loop.
    guint m_hand_back = 0;                           ///< The main loop's source that answers them, while one waits.
    std::jthread m_thread;
};

/// Answers the request, or gives false when it waits for its turn or its calendar, which the caller then pauses it
/// for. One that comes back at its turn may be told to wait for a later one: a calendar address, by then built
/// again for others.
bool answer(Front& front, SoupServerMessage* message, std::int64_t turn = 0)
{
    auto request = request_of(message);
    request.turn = turn;
    auto handled = front.service.handle(request);
    if (handled.turn != 0 && handled.turn != turn) {
        auto* const waiting =
            new Waiting{front, SOUP_SERVER_MESSAGE(g_object_ref(message)), handled.turn, handled.awaited_build};
        waiting->timeout =
            g_timeout_add(static_cast<guint>(std::max<std::int64_t>(handled.wait_ms, 1)), resume, waiting);
        if (!waiting->build.empty())
            front.awaiting_builds.emplace(waiting->build, waiting);
        return false;
    }
    if (handled.calendar_job) {
        front.builder->push(std::make_unique<Building>(
            Building{SOUP_SERVER_MESSAGE(g_object_ref(message)), *std::move(handled.calendar_job), {}}));
        return false;
    }
    send(front, message, handled);
    return true;
}

/// The request stays paused while it waits again.
gboolean resume(gpointer pointer)
{
    const std::unique_ptr<Waiting> waiting(static_cast<Waiting*>(pointer));
    auto& awaiting = waiting->front.awaiting_builds;
    for (auto [place, last] = awaiting.equal_range(waiting->build); place != last; ++place) {
        if (place->second == waiting.get()) {
            awaiting.erase(place);
            break;
        }
    }
    if (answer(waiting->front, waiting->message, waiting->turn))
        soup_server_message_unpause(waiting->message);
    g_object_unref(waiting->message);
    return G_SOURCE_REMOVE;
}

constexpr auto socket_key = "tavix-socket";

/// libsoup keeps no socket for a connection that it was handed, but it keeps the peer's address object that
/// came with it: that carries the socket.
GSocket* socket_of(SoupServerMessage* message)
{
    auto* const address = soup_server_message_get_remote_address(message);
    return address ? static_cast<GSocket*>(g_object_get_data(G_OBJECT(address), socket_key)) : nullptr;
}

/// Notes that the connection's request came whole, so that it is served.
void mark_arrived(Front& front, SoupServerMessage* message)
{
    if (auto* const socket = socket_of(message))
        front.connections.mark_arrived(socket);
}

void on_request(SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer front_pointer)
{
    auto& front = *static_cast<Front*>(front_pointer);
    mark_arrived(front, message);
    if (!answer(front, message))
        soup_server_message_pause(message);
}

/// Leaving the status unset lets the handshake go on. The connection's silences may then last longer, from
/// before it reads its first frame. Its bytes past the head are then its frames alone, which a body would hide
/// among.
void on_live_request(SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer front_pointer)
{
    auto& front = *static_cast<Front*>(front_pointer);
    mark_arrived(front, message);
    if (has_body(message))
        respond(message, {json::Object{}, Status::BadRequest});
    else if (!front.service.listener(live_token(message)))
        respond(message, {json::Object{{"error", "Sign in first."}}, Status::SignedOut});
    else if (auto* const socket = socket_of(message))
        g_socket_set_timeout(socket, live_idle_seconds);
}

void on_socket(SoupServer*, SoupServerMessage* message, const char*, SoupWebsocketConnection* socket, gpointer front)
{
    soup_websocket_connection_set_keepalive_interval(socket, live_ping_seconds);
    if (auto* const raw = socket_of(message)) {
        if (auto* const allowance = Allowance::of(raw))
            allowance->make_live(g_get_monotonic_time());
        static_cast<Front*>(front)->live.add(socket, raw, live_token(message));
    }
}

/// Hands a connection that was let in to libsoup, with a time limit on its silences: a peer that closed or went
/// away half-way then lets its socket go. libsoup answers one request on a connection it is handed and then closes
/// it; the connections of its own listeners stay open for more, but it never lets go of one whose peer closed
/// between two requests.
void hand_over(SoupServer* server, GSocket* socket)
{
    g_socket_set_timeout(socket, idle_seconds);
    g_autoptr(GSocketConnection) connection = g_socket_connection_factory_create_connection(socket);
    g_autoptr(GSocketAddress) local = g_socket_get_local_address(socket, nullptr);
    g_autoptr(GSocketAddress) remote = g_socket_get_remote_address(socket, nullptr);
    if (!local || !remote) // the peer went meanwhile; the socket closes with its last reference
        return;
    g_object_set_data_full(G_OBJECT(remote), socket_key, g_object_ref(socket), g_object_unref);
    g_autoptr(GError) error = nullptr;
    g_autoptr(GIOStream) stream = metered_stream(connection);
    if (!soup_server_accept_iostream(server, stream, local, remote, &error))
        server_log.error("a connection was dropped: {}", error->message);
}

/// The mails that were only written are thrown away once a minute, so that doing it tells nothing of which request
/// wrote them, and a few at a time, between requests: a flood of asks at made-up addresses leaves tens of thousands a
/// minute, and removing 60,000 at once kept every request waiting for most of a second (for several during the flood).
/// A step takes a few milliseconds, and the steps take away far more a second than the server can write.
constexpr guint rehearsal_sweep_seconds = 60;
constexpr guint rehearsal_step_ms = 10;
constexpr std::size_t rehearsals_a_step = 256;

struct RehearsalSweeper {
    Service& service;
    bool is_sweeping = false;
};

gboolean sweep_on(gpointer pointer)
{
    auto& sweeper = *static_cast<RehearsalSweeper*>(pointer);
    sweeper.is_sweeping = sweeper.service.sweep_rehearsals(rehearsals_a_step);
    return sweeper.is_sweeping ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

gboolean start_sweep(gpointer pointer)
{
    if (!static_cast<RehearsalSweeper*>(pointer)->is_sweeping && sweep_on(pointer) == G_SOURCE_CONTINUE)
        g_timeout_add(rehearsal_step_ms, sweep_on, pointer);
    return G_SOURCE_CONTINUE;
}

gboolean quit(gpointer loop)
{
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
}

} // namespace

Result<void> serve(Service& service, std::uint16_t port, const std::function<void(std::uint16_t)>& on_listening)
{
    g_autoptr(SoupServer) server = soup_server_new(nullptr, nullptr);
    Connections connections([&](GSocket* socket) { hand_over(server, socket); });
    // Live connections wait for news for hours: at most half the room is theirs, so that requests have the rest.
    Front front{service, connections, LiveConnections(service, connections.most() / 2)};
    CalendarBuilder builder(front);
    front.builder = &builder;
    g_autoptr(GMainLoop) loop = g_main_loop_new(nullptr, FALSE);

    // The program's messages are a few bytes long, and a compressed byte could inflate to a thousand: the live
    // connection's allowance and its largest message count what the server takes in, not what it inflates.
    soup_server_remove_websocket_extension(server, SOUP_TYPE_WEBSOCKET_EXTENSION_DEFLATE);
    const char* protocols[] = {"tavix", nullptr};
    for (const auto* path : {"/", live_path})
        soup_server_add_early_handler(server, path, on_headers, &front, nullptr);
    soup_server_add_handler(server, "/", on_request, &front, nullptr);
    soup_server_add_handler(server, live_path, on_live_request, &front, nullptr);
    soup_server_add_websocket_handler(server, live_path, nullptr, const_cast<char**>(protocols), on_socket, &front,
                                      nullptr);
    RehearsalSweeper sweeper{service};
    start_sweep(&sweeper);
    g_timeout_add_seconds(rehearsal_sweep_seconds, start_sweep, &sweeper);
    g_unix_signal_add(SIGINT, quit, loop);
    g_unix_signal_add(SIGTERM, quit, loop);

    count_turns();
    on_listening(TRY(connections.listen(port)));
    connections.start();
    g_main_loop_run(loop);
    return {};
}

} // namespace tavix::server
