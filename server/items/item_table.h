#pragma once

#include "server/call.h"
#include "server/items/stored_item.h"

#include <unordered_map>

/// The stored items. Every write raises the account's version and tells its devices.
namespace tavix::server {

std::int64_t version_of(Call& call, const std::string& account);

/// Counts one more change of the account's data, and gives the version that it belongs to.
std::int64_t next_version(Call& call, const std::string& account);

std::optional<StoredItem> find_item(Call& call, const std::string& account, std::string_view id);
void store_item(Call& call, const std::string& account, const StoredItem& item);

/// Items and markers written after this version, in the order of their first arrival.
std::vector<StoredItem> items_since(Call& call, const std::string& account, std::int64_t version);
std::vector<StoredItem> items_since(Database& db, const std::string& account, std::int64_t version);

std::vector<StoredItem> live_items(Call& call, const std::string& account);
/// The same on a connection of its own, such as one that reads away from the requests.
std::vector<StoredItem> live_items(Database& db, const std::string& account);

/// The version at which each item written after this version was written last, by id.
std::unordered_map<std::string, std::int64_t> versions_since(Call& call, const std::string& account,
                                                             std::int64_t version);

/// Notes that the account's own items are sealed under a key that it has given up, and that its markers were deleted
/// before it. Nothing that devices fetch changes, so the version stays.
void note_old_key(Call& call, const std::string& account);

} // namespace tavix::server
