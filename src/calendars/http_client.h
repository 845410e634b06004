#pragma once

#include "base/http.h"
#include "base/result.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace tavix::store {
class Store;
}

namespace tavix::calendars {

/// The client for one of the program's own requests, with the proxy that the settings name right now,
/// or else the system's. Fails when that proxy cannot be used.
Result<http::Client> http_client(store::Store& store, std::chrono::seconds timeout);

/// What stood between this device and the address that it asked.
enum class Obstacle {
    ProxyUnreachable,
    ProxyWantsSignIn,
    ProxyRefusedSignIn,
    /// It keeps to a list of addresses, or of ports, and the one asked isn't on it.
    ProxyRefusedAddress,
    UntrustedCertificate,
    /// Its authority is trusted, but by this PC's clock it has expired or is not valid yet: most often the clock is
    /// off.
    OutOfDateCertificate,
};

/// Whether an answer of this status came from the proxy of the client rather than from the address asked. Some
/// proxies answer a wrong password with 401, as a web site would: `is_servers_refusal` says that the answer gave
/// reasons of the site's own.
std::optional<Obstacle> obstacle(const http::Client& client, int status, bool is_servers_refusal);

/// What kept a request that got no answer from its address, when it was the proxy or the certificate.
std::optional<Obstacle> obstacle(const http::Client& client, const http::Failure& error);

/// The address of a proxy as the user typed it, "host:port" or with "http://" or "https://" in front;
/// none for anything else.
std::optional<std::string> proxy_from_text(std::string_view typed);

} // namespace tavix::calendars
