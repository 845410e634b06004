#pragma once

#include "server/items/item_exchange.h"

namespace tavix::server {

/// The items due, up to the latest version whose items and those of every version before fit in one answer. However
/// much the account holds (the members of a shared label may put any amount into the owner's), a device then gets it
/// all in a few syncs, where an answer too large for the room of large answers, or with more values than the program
/// reads, would have been refused at every sync for good. Each part ends at a version, and so takes all of a
/// request's changes or none, and the first part takes at least a version; the sender is told to fetch the next.
ItemAnswer answer_in_part(Call& call, const Account& account, std::int64_t heard, json::Array due);

} // namespace tavix::server
