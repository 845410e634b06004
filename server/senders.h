#pragma once

#include "server/call.h"

#include <optional>

namespace tavix::server {

/// What a request's headers say of where it comes from.
struct Sender {
    std::string_view host;         ///< The Host header.
    std::string_view origin;       ///< The Origin header; empty without one, as from the program itself.
    std::string_view content_type; ///< Of the body.
    bool has_body = false;
};

/// Why the server does not answer a request, if it does not. The person's browser reaches loopback too, so the
/// server answers only under its own names (no page can rebind a name of its own to it), takes only JSON bodies
/// (which a page cannot send without asking first) and only from the program's pages or its own.
std::optional<Refusal> refusal_for(const Sender& sender, std::string_view public_url);

} // namespace tavix::server
