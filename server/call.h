#pragma once

#include "base/crypto.h"
#include "base/json.h"
#include "base/log.h"
#include "server/calendar_builds.h"
#include "server/config.h"
#include "server/guesses.h"
#include "server/storage/database.h"

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace tavix::server {

inline constexpr log::Target server_log{"tavix_server"};

enum class Status {
    Ok = 200,
    NotModified = 304,
    BadRequest = 400,
    SignedOut = 401,
    Forbidden = 403,
    NotFound = 404,
    NotAllowed = 405,
    Conflict = 409,
    SignedOutElsewhere = 410,
    TooLarge = 413,
    WrongType = 415,
    Locked = 423,
    TooOften = 429,
    Failed = 500,
    Busy = 503,
};

/// Why a request is refused. The text is English; the pages have it in their translation table.
struct Refusal {
    Status status;
    std::string text;
};

template <typename T>
using Outcome = std::expected<T, Refusal>;

[[nodiscard]] inline std::unexpected<Refusal> refuse(std::string_view text, Status status = Status::BadRequest)
{
    return std::unexpected(Refusal{status, std::string(text)});
}

/// What a route answers when it does not refuse, and so keeps its changes.
struct Response {
    Response() = default;

    Response(const json::Object& answer, Status code = Status::Ok)
        : status(code)
        , body(json::to_text(answer))
    {}

    Response(const json::Array& answer)
        : body(json::to_text(answer))
    {}

    Response(std::string_view content_type, std::string content)
        : type(content_type)
        , body(std::move(content))
    {}

    /// What is sent: the body kept elsewhere, when there is one, or else `body`.
    std::string_view content() const { return kept ? std::string_view(*kept) : std::string_view(body); }

    Status status = Status::Ok;
    std::string_view type = "application/json";
    std::string body = "{}";
    /// A body kept for many answers (a calendar's, which may be large), sent as it stands rather than copied.
    std::shared_ptr<const std::string> kept;
    std::vector<std::pair<std::string_view, std::string>> headers; ///< Beside those that every answer has.
};

using Reply = Outcome<Response>;

/// What the request's headers say of the device that sent it.
struct Device {
    std::string name;
    std::string agent;
    std::string key; ///< The device key that this server gave it, if it sends one back.
};

/// What a GET's headers say of the copy that the sender already has.
struct Validators {
    std::string_view if_none_match;
    std::string_view if_modified_since;
};

/// A signed-in device.
struct Session {
    std::string id;
    std::string account;
};

/// A frame for the live connections of an account, sent once the request's changes are durable.
struct Signal {
    static constexpr std::string_view changed = "changed";
    static constexpr std::string_view key_ask = "keyask";

    std::string account;
    std::string_view frame;

    auto operator<=>(const Signal&) const = default;
};

/// One request, inside its transaction.
struct Call {
    Database& db;
    const Config& config;
    const crypto::Key& server_key;
    Guesses& guesses;
    CalendarBuilds& calendars;
    std::int64_t now;
    Device device;
    Validators validators;
    std::int64_t turn = 0; ///< The turn at guessing that an earlier try of this request was given.
    json::Value body;
    Session session; ///< Empty on a route that takes no token.
    std::set<Signal> signals;
    bool signals_sender = false;             ///< The sender, too, has something to fetch after this request.
    std::set<std::string> versioned;         ///< The accounts whose version this request has raised.
    std::int64_t wait_until = 0;             ///< Set when a guess must wait for its turn: try the request again then.
    std::string given_key;                   ///< A device key made for the sender, which the answer carries.
    std::optional<CalendarJob> calendar_job; ///< A calendar to build, whose answer replaces this one's.
    std::string awaited_build; ///< The share whose build goes on, which a request that waits may be tried after.

    /// A text of the body; empty when it is missing or no text.
    std::string_view text(std::string_view key) const { return body[key].text(); }
    bool flag(std::string_view key) const { return body[key] == true; }

    /// A name that a person typed: trimmed, and cut to the length that the pages allow.
    std::string name(std::string_view key) const;

    std::int64_t after(std::chrono::milliseconds span) const { return now + span.count(); }

    void signal(const std::string& account, std::string_view frame = Signal::changed)
    {
        signals.insert({account, frame});
    }

    /// The hash of the device key that the sender sent, when this server made it; empty otherwise. A device key
    /// tells the server that it has let this device in before, which its name and agent, told by itself, cannot.
    std::string device_key_hash() const;

    /// The same, first making the sender a key when it sent none that this server made.
    std::string own_device_key();

    /// Who tries a secret, as far as the server can tell: the session that sends it, or the device key, or nobody.
    std::string guesser() const;

    /// The same for one who asks for a code, first making the sender a device key when it has no session.
    std::string asker();

    /// Runs the test of a secret, unless too many tries at it have failed lately (Guesses). `is_known` when the
    /// secret's owner has let the sender in before.
    Outcome<void> guess(const Guesses::Secret& secret, bool is_known, const std::function<bool()>& is_right,
                        std::string_view if_wrong);
};

/// The stored form of a secret that is too long to be guessed from its hash.
inline std::string hash_of(std::string_view secret)
{
    return crypto::to_hex(crypto::sha256(secret));
}

/// A new unguessable text of 22 characters that can stand in an address.
std::string random_id();

/// Whether the text is exactly this many characters of the base64 alphabet for addresses.
bool is_id(std::string_view text, std::size_t length = 22);

} // namespace tavix::server
