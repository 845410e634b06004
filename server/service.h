#pragma once

#include "base/clock.h"
#include "server/accounts/mail.h"
#include "server/routes.h"

namespace tavix::server {

struct Request {
    enum class Method { Get, Post, Other };

    Method method = Method::Post;
    std::string_view path;
    std::string_view token; ///< Empty without one.
    Device device;
    std::string_view body;
    std::int64_t turn = 0; ///< The turn that the answer to an earlier try of this request gave.
    Validators validators;
};

/// An answered request, and whom to tell of its changes.
struct Handled {
    Response response;
    std::set<Signal> signals;
    std::string sender;       ///< The session that made the changes, which need not be told.
    std::int64_t turn = 0;    ///< When set, the request waits for its turn at a guess, and is then made again.
    std::int64_t wait_ms = 0; ///< How long from now that is.
    std::string device_key;   ///< Given to the sender with this answer, for it to send back from then on.
    /// When set, the answer is the calendar that this builds (Service::build_calendar), not `response`.
    std::optional<CalendarJob> calendar_job;
    /// A share whose calendar is being built: a request that waits is made again as soon as that is kept.
    std::string awaited_build;
};

/// A device that may hold a live connection.
struct Listener {
    Session session;
    bool is_asked = false; ///< An ask for the key, or the note of a reset, waits for it.
};

/// The sync service without its sockets. Each request is one transaction. For one thread.
class Service {
public:
    /// Opens or makes the data folder. Throws StorageFailure.
    Service(Config config, const Clock& clock);

    void set_public_url(std::string url) { m_config.public_url = std::move(url); }
    const std::string& public_url() const { return m_config.public_url; }

    /// How many statements the requests have run so far, and how many of them had to be prepared
    /// (Database::statements_run, Database::statements_prepared).
    std::uint64_t statements_run() const { return m_database.statements_run(); }
    std::uint64_t statements_prepared() const { return m_database.statements_prepared(); }

    /// The most bytes that a request to this path may bring.
    static std::size_t largest_body(std::string_view path);

    /// What a request to any path may bring; only a few paths take more.
    static constexpr std::size_t common_body = 256 * 1024;

    /// The answer to a request that brings more.
    static Response too_large(std::string_view path);

    Handled handle(const Request& request);

    /// The calendar of a job that a request left, read on a connection of its own: for any thread, while this
    /// one answers the rest. Refused when the address went meanwhile or the data could not be read.
    Outcome<std::string> build_calendar(const CalendarJob& job) const;

    /// Keeps what a job built, and gives the answer to its fetch; the refusal's when nothing was built.
    Response keep_calendar(const CalendarJob& job, Outcome<std::string> body);

    /// Nothing when the token signs no device in.
    std::optional<Listener> listener(std::string_view token);

    /// A reset code for the operator to pass on.
    Outcome<std::string> reset_code(std::string_view email);

    /// Throws away the mails that were only written, away from any request (see Delivery), looking at up to `most`
    /// files of the mail folder. Gives whether the sweep goes on, for the next call to take further.
    bool sweep_rehearsals(std::size_t most);

private:
    /// Runs `work` in a transaction that is committed unless it refuses.
    template <typename T>
    Outcome<T> transact(Call& call, const std::function<Outcome<T>()>& work);

    Call new_call(Device device = {});
    Reply post(Call& call, const Request& request) const;

    Config m_config;
    const Clock& m_clock;
    crypto::Key m_key;
    Database m_database;
    Guesses m_guesses;
    CalendarBuilds m_calendars;
    RehearsalSweep m_rehearsals;
    Routes m_routes;
};

} // namespace tavix::server
