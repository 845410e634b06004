/*
 * Answers requests against the database, each in one transaction, and tells the caller what to do
 * next. handle makes a Call and passes it to get or post; what a handler leaves in the Call
 * (signals, a device key, a time to wait until, a calendar job) goes out in Handled. A calendar
 * that is not kept takes three steps: handle gives a job, build_calendar reads it on a connection
 * of its own, and keep_calendar stores the outcome and answers the fetch.
 */
#include "server/service.h"

#include "base/text.h"
#include "embedded/guest_page.h"
#include "server/accounts/accounts.h"
#include "server/accounts/codes.h"
#include "server/accounts/key_asks.h"
#include "server/accounts/mail.h"
#include "server/accounts/sessions.h"
#include "server/storage/schema.h"

namespace tavix::server {

namespace {

constexpr std::string_view api = "/api/";
constexpr std::size_t megabyte = 1024 * 1024;

/// The key for the few secrets that the server itself must read, kept apart from the database.
crypto::Key load_server_key(const files::Path& folder)
{
    const auto path = folder / "server.key";
    const auto stored = files::read_if_exists(path);
    // A failed read must not pass for a missing file, nor a damaged key below: a new key would
    // replace the stored one, and what was sealed with that could no longer be opened.
    if (!stored)
        throw StorageFailure(stored.error().text);
    if (*stored) {
        if (const auto key = crypto::Key::from_bytes(**stored))
            return *key;
        throw StorageFailure(path.string() + " is damaged");
    }
    const auto key = crypto::Key::random();
    if (const auto written = files::replace(path, key.bytes()); !written)
        throw StorageFailure(written.error().text);
    return key;
}

Response response_of(const Refusal& refusal)
{
    return {json::Object{{"error", refusal.text}}, refusal.status};
}

Reply not_found()
{
    return refuse("Not found.", Status::NotFound);
}

Reply guest_file(std::string_view name)
{
    const auto bytes = embedded::guest_page().find(name);
    if (!bytes)
        return not_found();
    const auto* type = name.ends_with(".js")    ? "text/javascript; charset=utf-8"
                       : name.ends_with(".css") ? "text/css; charset=utf-8"
                                                : "text/html; charset=utf-8";
    return Response(type, std::string(*bytes));
}

Reply get(Call& call, std::string_view path)
{
    if (path == "/invite")
        return guest_file("index.html");
    if (path == "/invite/texts.json")
        return guest_texts();
    const auto steps = text::split(path, '/');
    // The leading slash gives an empty first step: "/invite/a.js" splits into "", "invite" and
    // "a.js", so the name is steps[2]. The feeds below have five steps for the same reason.
    if (steps.size() == 3 && path.starts_with("/invite/"))
        return guest_file(steps[2]);
    if (steps.size() == 5 && path.starts_with("/api/ics/"))
        return calendar_feed(call, steps[3], steps[4]);
    if (steps.size() == 5 && path.starts_with("/api/export/"))
        return download_export(call, steps[3], steps[4]);
    return not_found();
}

} // namespace

// m_config is declared first, so the members after it read the config from there, as the parameter
// has been moved from. An unreadable or damaged key throws before the database is opened.
Service::Service(Config config, const Clock& clock)
    : m_config(std::move(config))
    , m_clock(clock)
    , m_key(load_server_key(m_config.data))
    , m_database(m_config.data / "tavix.db")
    , m_guesses(m_config.guess_memory)
    , m_rehearsals(m_config.mail.value_or(files::Path()))
{
    prepare_tables(m_database);
    // merge keeps the entry already there, so a path that two groups name goes to the earlier
    // group.
    for (const auto group :
         {sign_in_routes, reset_routes, key_routes, profile_routes, session_routes, two_step_routes, passkey_routes,
          key_ask_routes, sync_routes, owner_routes, member_routes, invitation_routes, export_routes})
        m_routes.merge(group());
}

std::size_t Service::largest_body(std::string_view path)
{
    return path == "/api/sync" ? 128 * megabyte : path == "/api/export" ? 2 * megabyte : common_body;
}

Response Service::too_large(std::string_view path)
{
    if (path == "/api/export")
        return response_of({Status::TooLarge, "Too much to export at once (over 1.5 MB)."});
    return {json::Object{}, Status::TooLarge};
}

// The clock is read once for each call, so expiry, waiting times and the handler all go by the
// same moment.
Call Service::new_call(Device device)
{
    return {m_database, m_config, m_key, m_guesses, m_calendars, m_clock.now_ms(), std::move(device)};
}

// TRY returns a refusal before the commit, and an exception skips it too, so neither keeps any
// change, not even what forget_expired removed. An exception's text goes only to the log; the
// sender gets a general answer.
template <typename T>
Outcome<T> Service::transact(Call& call, const std::function<Outcome<T>()>& work)
{
    try {
        Transaction transaction(m_database);
        forget_expired(m_database, call.now);
        auto result = TRY(work());
        transaction.commit();
        return result;
    } catch (const std::exception& failure) {
        server_log.error("a request failed: {}", failure.what());
        return refuse("The server failed; try again.", Status::Failed);
    }
}

Reply Service::post(Call& call, const Request& request) const
{
    if (!request.path.starts_with(api))
        return not_found();
    const auto path = request.path.substr(api.size());

    // The sender is checked before a body that may be large is parsed. Routes with a "do" all take a token.
    auto route = m_routes.find(path);
    // A path not found yet counts as SignedIn. That covers the "path/do" routes, whose full name
    // is known only once the body is parsed, and an unknown path is refused for its token before
    // it is called not found.
    const auto access = route == m_routes.end() ? Access::SignedIn : route->second.access;
    // With Either, a token that fails to authenticate refuses the request; it does not fall back
    // to an anonymous one.
    if (access == Access::SignedIn || (access == Access::Either && !request.token.empty()))
        call.session = TRY(authenticate(call, request.token));

    // A body that does not read whole is refused, rather than taken as empty: a change sent so would be answered
    // as done, and a route's "do" as its plain read.
    if (!request.body.empty()) {
        auto body = json::from_text<json::Value>(request.body, m_config.most_body_values);
        if (!body)
            return refuse("That request couldn't be read.");
        call.body = *std::move(body);
    }
    // The plain path wins. Only when it has no route does "do" count: path "a" with a "do" of "b"
    // looks up "a/b".
    if (route == m_routes.end())
        route = m_routes.find(fmt::format("{}/{}", path, call.text("do")));
    return route == m_routes.end() ? not_found() : route->second.handler(call);
}

Handled Service::handle(const Request& request)
{
    auto call = new_call(request.device);
    call.turn = request.turn;
    call.validators = request.validators;
    auto reply = transact<Response>(call, [&] {
        switch (request.method) {
        case Request::Method::Get: return get(call, request.path);
        case Request::Method::Post: return post(call, request);
        default: return not_found();
        }
    });
    // A handler that must wait sets wait_until and also refuses, so its transaction is not
    // committed and the request can be made again whole, with this turn in it. With now at 1000
    // and wait_until at 4000, wait_ms is 3000.
    if (call.wait_until != 0 && !reply)
        return {.response = response_of(reply.error()),
                .turn = call.wait_until,
                .wait_ms = call.wait_until - call.now,
                .awaited_build = std::move(call.awaited_build)};
    if (!reply)
        return {response_of(reply.error())};
    // Signals leave only with a committed answer. An empty sender excludes no session, so the one
    // that made the change is told as well.
    return {.response = *std::move(reply),
            .signals = std::move(call.signals),
            .sender = call.signals_sender ? "" : call.session.id,
            .device_key = std::move(call.given_key),
            .calendar_job = std::move(call.calendar_job)};
}

// Takes only the data folder from the service, not m_database or m_calendars, which belong to the
// service's thread. Exceptions are caught here because no transact surrounds this call.
Outcome<std::string> Service::build_calendar(const CalendarJob& job) const
{
    try {
        if (auto calendar = server::build_calendar(m_config.data / "tavix.db", job))
            return *std::move(calendar);
        return refuse("That calendar address isn't shared any more.", Status::NotFound);
    } catch (const std::exception& failure) {
        server_log.error("a calendar address could not be built: {}", failure.what());
        return refuse("The server failed; try again.", Status::Failed);
    }
}

// A job ends here whether or not it was built, so that m_calendars, where calendar_feed began it,
// learns the outcome. It changes m_calendars, so it belongs on the service's thread.
Response Service::keep_calendar(const CalendarJob& job, Outcome<std::string> body)
{
    if (!body) {
        m_calendars.fail(job.share);
        return response_of(body.error());
    }
    return server::keep_calendar(m_calendars, job, *std::move(body));
}

// Any refusal gives nothing, a storage failure as much as a bad token. The session is set before
// is_asked, which gets nothing but the call.
std::optional<Listener> Service::listener(std::string_view token)
{
    auto call = new_call();
    const auto found = transact<Listener>(call, [&]() -> Outcome<Listener> {
        call.session = TRY(authenticate(call, token));
        return Listener{call.session, is_asked(call)};
    });
    return found ? std::optional(*found) : std::nullopt;
}

// Without a mail folder the sweep was made with an empty path, so it is never stepped.
bool Service::sweep_rehearsals(std::size_t most)
{
    return m_config.mail && m_rehearsals.step(most);
}

Outcome<std::string> Service::reset_code(std::string_view email)
{
    auto call = new_call();
    return transact<std::string>(call, [&]() -> Outcome<std::string> {
        const auto account = find_account(call, normal_email(email));
        if (!account)
            return refuse("There's no account with that email.", Status::NotFound);
        // Uses the address as the account holds it, not as the operator typed it.
        return issue_reset_code(call, account->email, "");
    });
}

} // namespace tavix::server
