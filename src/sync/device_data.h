#pragma once

#include "desktop/events.h"
#include "store/store.h"

#include <functional>

namespace tavix::sync {

/// Copies the items, the settings, the calendars and Recently deleted to "<name>.bak", before this device's data is
/// removed or replaced. A file that does not exist is skipped; one that cannot be read is a failure.
Result<void> keep_copies(const store::Store& store);

/// Whether the item was made here while a removal of this device's data waited, and so is no data of the account's.
bool is_made_since_removal(const store::State& state, const core::Item& item);

/// Removes this device's items, labels, subscribed calendars and recently deleted items, after keeping copies, and
/// closes their alerts; items made here while the removal waited stay, in no label. The device must be signed out
/// first, or the removal would reach the account.
Result<void> delete_device_data(store::Store& store, store::ItemList& items, const desktop::Events& events,
                                const std::function<void(ItemNumber)>& close_alert);

/// Removes the items of labels that other people shared with the account that this device held, and closes their
/// alerts. They were given to that account alone, which still has its copies if it still is, so they leave this
/// device when the account is deleted or before another account signs in. Nothing is sent or kept in Recently
/// deleted. One that the person added here and that has yet to go, as `state` tells, is their work, which no account
/// has: it stays, as their own.
Result<void> drop_received_shares(store::ItemList& items, const store::State& state,
                                  const std::function<void(ItemNumber)>& close_alert);

} // namespace tavix::sync
