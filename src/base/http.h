#pragma once

#include "base/clock.h"

#include <chrono>
#include <cstddef>
#include <expected>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

/// Blocking HTTP and HTTPS requests, on libcurl with the system's certificates.
namespace tavix::http {

struct Header {
    std::string name;
    std::string value;
};

struct Proxy {
    std::string url;
    std::optional<std::string> user; ///< With a user, Basic credentials are sent.
    std::string password;
};

/// Redirects lead only to http and https, at most ten in a row, and lose Authorization at another origin.
enum class Redirects { Follow, Refuse };

struct Request {
    std::string url;
    std::vector<Header> headers;
    std::optional<std::string> body; ///< With a body the request is a POST, without one a GET.
    Redirects redirects = Redirects::Follow;
    std::size_t largest_answer = 256 * 1024 * 1024; ///< In bytes, after unpacking.
};

struct Response {
    int status = 0;
    std::vector<Header> headers; ///< Of the last answer; names in lower case.
    std::string body;
    /// The address that the one asked for has moved to for good: every redirect on the way was permanent (301, 308).
    std::optional<std::string> moved_to;

    bool is_success() const { return status >= 200 && status < 300; }
    std::optional<std::string> header(std::string_view lower_case_name) const;
};

/// Why no answer came. The text never holds the address, which may be a secret.
struct Failure {
    /// `NotWeb`: a redirect led to an address of a scheme that is never followed, such as file: or ftp:.
    /// `BrokeOff`: the connection was made and then reset or closed, with no answer, while sending the request or
    /// waiting for the answer; unlike `NoConnection`, the server may well have taken the request.
    enum class Kind { TimedOut, NoConnection, BrokeOff, Certificate, Tls, TooLarge, EndlessRedirects, NotWeb, Other };

    Kind kind;
    std::string text;
    /// A successful answer had begun, and its body did not arrive whole.
    bool in_body = false;
    /// The server took the connection and was sent the request: a time-out then means it was slow to answer, not
    /// out of reach.
    bool reached = false;
    /// The status of an answer that had begun, 0 before one did.
    int status = 0;
    /// What the proxy answered when it refused to open the way to an https address, 0 when it didn't refuse.
    int proxy_status = 0;
    /// Of a certificate that wasn't verified: its authority is trusted, but its dates don't make it valid now, by
    /// this PC's clock.
    bool out_of_date = false;
};

struct Client {
    /// What the time-out bounds: the whole request, body included; or each silence in it, connecting and any
    /// stretch in which no byte moves either way, so that a large body over a slow line takes as long as it needs.
    enum class Limit { Whole, Silence };

    std::chrono::milliseconds timeout;
    std::optional<Proxy> proxy; ///< Without one, the environment's proxy applies, except to loopback.
    Limit limit = Limit::Whole;

    /// Any status is an answer; only the lack of one is a failure.
    std::expected<Response, Failure> send(const Request& request) const;
};

/// The moment in a `Date` header, written as the standard prefers ("Sun, 06 Nov 1994 08:49:37 GMT"); none for
/// any other form.
std::optional<Instant> parse_http_date(std::string_view text);

/// Makes the calling thread's requests, now and later, fail soon after a stop is requested.
void give_up_on(std::stop_token stop);

/// For tests: the authorities in this PEM file are trusted, in place of the system's, by every request made after
/// this; none restores the system's.
void trust_in_place_of_the_systems(std::optional<std::string> certificates_file);

} // namespace tavix::http
