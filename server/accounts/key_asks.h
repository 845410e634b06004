#pragma once

#include "server/call.h"

/// Device approval. A locked device asks, another one answers, and the server only relays their public
/// values and the sealed key. Each value can be given once, by its own side, in the protocol's order.
namespace tavix::server {

/// Whether another device's ask, or the note of a reset, waits for the sender.
bool is_asked(Call& call);

/// A device shows the newest three notes of resets that it has yet to read, so each keeps the newest few: a device that
/// is away while new passwords are set again and again elsewhere doesn't gather them without end.
inline constexpr std::int64_t most_reset_notes = 20;

/// Leaves each other device of the account a note that the sender reset its password.
void note_reset(Call& call, const std::string& account);

} // namespace tavix::server
