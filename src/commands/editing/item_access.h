#pragma once

#include "base/result.h"
#include "store/store.h"

#include <optional>
#include <string>

/// Finding the item that a command names. All of it runs under the caller's lock of the item list.
namespace tavix::commands {

/// The entry with that number, never null; fails with "That reminder has been deleted.".
Result<store::ItemEntry*> find_item(store::ItemList& items, ItemNumber number);
Result<const store::ItemEntry*> find_item(const store::SharedItems& items, ItemNumber number);

/// The owner of the item's share, when it is shared for viewing only.
std::optional<std::string> view_only_owner(const store::State& state, const core::Item& item);

/// Refuses, saying why, an event of a subscribed calendar and an item that is shared for viewing only.
Result<void> check_editable(store::Store& store, const store::ItemEntry& entry);

/// `find_item` for a change, with `check_editable`.
Result<store::ItemEntry*> find_editable(store::Store& store, store::ItemList& items, ItemNumber number);

/// Adds a pending item whose alerts before `now`, a time on its own clock, count as past.
store::ItemEntry& append_item(store::ItemList& items, core::Item item, DateTime now);

} // namespace tavix::commands
