#pragma once

#include "sync/controls.h"
#include "sync/device.h"
#include "sync/request.h"
#include "sync/server.h"

#include <optional>

namespace tavix::sync {

/// Records a failed sync for the Settings window and gives the ask that it carried back for the next try. Three
/// statuses mean more: 401 signs this device out, 410 also removes its data, and 423 locks it until it is given the
/// account's new key. A 401 at the first request of a sign-in that picked up where the last left off may instead
/// come from a server put back from an older copy: whether the sign-in still holds is asked first.
void handle_sync_failure(const Device& device, store::ItemList& items, Controls& controls, const Failure& failure,
                         const InFlight& flight);

/// Removes the data of a device signed out from another, and notes in the sync state that it is done. A removal
/// that fails is logged and left noted, to be made again at the next start.
void remove_device_data(const Device& device, store::ItemList& items);

/// The sign-in holds, so the server that refused this device's version is behind it: everything goes again.
void catch_up_with_server_behind(const Device& device, store::ItemList& items, Controls& controls);

} // namespace tavix::sync
