/*
 * Resets a lock-screen view to its defaults, then fills it from JSON.
 */
#include "store/settings_records.h"

#include "base/json.h"

namespace tavix::store {

json::Status from_json(json::Node node, LockScreen& view)
{
    view = {};
    return json::detail::read_record(node, view);
}

} // namespace tavix::store
