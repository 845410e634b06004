#pragma once

#include "base/json/value.h"
#include "core/item.h"

#include <string>
#include <vector>

namespace tavix::store {

/// The item's stored form without `Updated`. Two items with the same fingerprint count as unchanged.
json::Object item_fingerprint(const core::Item& item);

/// The stored keys in which the items differ: first those that `before` has, then those only in `after`.
std::vector<std::string> changed_fields(const core::Item& before, const core::Item& after);

} // namespace tavix::store
