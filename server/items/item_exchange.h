#pragma once

#include "server/accounts/accounts.h"
#include "server/items/sync_request.h"

namespace tavix::server {

/// Merges the request's items into the account, passes edits of shared items on to the other people, and
/// gives the items that the sender should take: those that changed since its version, and those of its own
/// that did not end up as it sent them.
json::Array exchange_items(Call& call, const Account& account, const SyncRequest& request);

} // namespace tavix::server
