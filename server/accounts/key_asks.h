#pragma once

#include "server/call.h"

/// Device approval. A locked device asks, another one answers, and the server only relays their public
/// values and the sealed key. Each value can be given once, by its own side, in the protocol's order.
namespace tavix::server {

/// Whether another device's ask, or the note of a reset, waits for the sender.
bool is_asked(Call& call);

/// Leaves each other device of the account a note that the sender reset its password.
void note_reset(Call& call, const std::string& account);

} // namespace tavix::server
