#pragma once

#include "server/accounts/accounts.h"
#include "server/items/sync_request.h"

namespace tavix::server {

/// What the sender should take of the account's items.
struct ItemAnswer {
    json::Array items;
    /// The version that these items bring the sender up to, when it is short of the account's: the rest was more
    /// than one answer holds (Config::largest_items_answer), and follows in the next.
    std::optional<std::int64_t> up_to;
};

/// Merges the request's items into the account, passes edits of shared items on to the other people, and
/// gives the items that the sender should take: those that changed since its version, and those of its own
/// that did not end up as it sent them.
ItemAnswer exchange_items(Call& call, const Account& account, const SyncRequest& request);

} // namespace tavix::server
