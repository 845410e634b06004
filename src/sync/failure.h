#pragma once

#include "sync/controls.h"
#include "sync/device.h"
#include "sync/server.h"

#include <optional>

namespace tavix::sync {

/// Records a failed sync for the Settings window and gives the ask that it carried back for the next try. Three
/// statuses mean more: 401 signs this device out, 410 also removes its data, and 423 locks it until it is given the
/// account's new key.
void handle_sync_failure(const Device& device, store::ItemList& items, Controls& controls, const Failure& failure,
                         std::optional<How> mode);

} // namespace tavix::sync
