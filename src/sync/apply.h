#pragma once

#include "sync/device.h"
#include "sync/protocol.h"
#include "sync/request.h"

namespace tavix::sync {

/// Whether this is an own item whose alert is up. Sync keeps such alerts in step between devices.
bool is_alerting(const store::ItemEntry& entry);

/// Merges an answer, installs the result and tells the windows.
///
/// The items and the sync state change together or not at all, so after a failure the same changes are pulled
/// again. Once they have changed, the ask is fulfilled and `flight.mode` is cleared.
Result<void> apply_answer(const Device& device, store::ItemList& items, Message answer, InFlight& flight);

} // namespace tavix::sync
