/*
 * Tells which label an item shows and which change stamp follows another.
 */
#include "core/item.h"

#include <algorithm>
#include <limits>

namespace tavix::core {

LabelId label_id(const Item& item)
{
    return item.share ? share_label_id(*item.share) : item.label;
}

std::int64_t stamp_after(std::optional<std::int64_t> stamp)
{
    // An item without a stamp counts as 0 and gets 1.
    return std::min(stamp.value_or(0), std::numeric_limits<std::int64_t>::max() - 1) + 1;
}

} // namespace tavix::core
