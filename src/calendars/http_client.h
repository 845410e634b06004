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

/// The address of a proxy as the user typed it, "host:port" or with "http://" or "https://" in front;
/// none for anything else.
std::optional<std::string> proxy_from_text(std::string_view typed);

} // namespace tavix::calendars
