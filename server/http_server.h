#pragma once

#include "base/result.h"

#include <cstdint>
#include <functional>

namespace tavix::server {

class Service;

/// Serves HTTP and the live connections on loopback until SIGINT or SIGTERM. Port 0 picks a free one;
/// `on_listening` hears which, before the first request.
Result<void> serve(Service& service, std::uint16_t port, const std::function<void(std::uint16_t)>& on_listening);

} // namespace tavix::server
