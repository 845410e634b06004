#include "core/item.h"

namespace tavix::core {

LabelId label_id(const Item& item)
{
    return item.share ? share_label_id(*item.share) : item.label;
}

} // namespace tavix::core
