#include "server/items/stored_item.h"

#include <algorithm>

namespace tavix::server {

std::int64_t Stamps::of(const std::string& key) const
{
    const auto found = by_key.find(key);
    return found == by_key.end() ? whole : found->second;
}

StoredItem StoredItem::whole(std::string id, json::Object data, std::int64_t stamp)
{
    return {.id = std::move(id), .updated = stamp, .data = std::move(data), .stamps = {.whole = stamp}};
}

KeySet StoredItem::merge(const json::Object& source, const KeySet& keys, std::int64_t stamp)
{
    KeySet taken;
    for (const auto& key : keys) {
        if (stamp < stamps.of(key)) // an equal stamp holds: sealing a text anew does not restamp it
            continue;
        if (const auto* value = source.find(key))
            data[key] = *value;
        else
            data.erase(key);
        if (stamp > stamps.whole)
            stamps.by_key[key] = stamp;
        taken.insert(key);
    }
    updated = std::max(updated, stamp);
    return taken;
}

KeySet StoredItem::keys_with(const json::Object& source) const
{
    KeySet keys;
    for (const auto* object : {&data, &source}) {
        for (const auto& member : *object)
            keys.insert(member.key);
    }
    return keys;
}

void StoredItem::cover(std::int64_t stamp)
{
    stamps.whole = std::max(stamps.whole, stamp);
    std::erase_if(stamps.by_key, [&](const auto& entry) { return entry.second <= stamps.whole; });
}

void StoredItem::bury(State how, std::int64_t stamp)
{
    state = how;
    updated = std::max(updated, stamp);
    data = received_from().empty() ? json::Object{} : json::Object{{"Share", received_from()}};
    stamps = {};
}

} // namespace tavix::server
