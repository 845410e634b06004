#pragma once

#include "server/call.h"
#include "server/items/sync_request.h"

namespace tavix::server {

/// Whether each document has the shape that every device can read. One that has not would stop them all.
bool has_readable_documents(const SyncRequest& request);

using LabelIds = std::set<std::int64_t>;

/// The labels of the sender's account.
LabelIds stored_label_ids(Call& call);

/// Stores the request's documents that win, and gives by name those that the sender should take.
json::Object exchange_documents(Call& call, const SyncRequest& request);

} // namespace tavix::server
