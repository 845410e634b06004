/*
 * Finds where two items differ by comparing their stored JSON forms without the `Updated` stamp,
 * so that an item which was only stamped anew counts as unchanged.
 */
#include "store/fingerprint.h"

#include "core/item_json.h"

namespace tavix::store {

json::Object item_fingerprint(const core::Item& item)
{
    auto form = std::move(*core::item_to_json(item).as_object());
    form.erase("Updated");
    return form;
}

std::vector<std::string> changed_fields(const core::Item& before, const core::Item& after)
{
    const auto old_form = item_fingerprint(before);
    const auto new_form = item_fingerprint(after);

    std::vector<std::string> keys;
    // From {A: 1, B: 2} to {B: 3, C: 4} this loop gives A and B, the next one C.
    for (const auto& [key, value] : old_form) {
        const auto* new_value = new_form.find(key);
        if (!new_value || *new_value != value)
            keys.push_back(key);
    }
    for (const auto& member : new_form) {
        if (!old_form.contains(member.key))
            keys.push_back(member.key);
    }
    return keys;
}

} // namespace tavix::store
