#include "server/items/stored_item.h"

#include <algorithm>
#include <vector>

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
        if (stamp > stamps.whole)
            stamps.by_key[key] = stamp;
        taken.insert(key);
    }
    // The data is made anew at once: setting or removing its keys one by one would move all the keys after each,
    // every time, and an item may have as many keys as its sender likes.
    std::vector<json::Member> members;
    members.reserve(data.size() + source.size());
    for (const auto& member : data) {
        if (!taken.contains(member.key))
            members.push_back(member);
    }
    for (const auto& member : source) {
        if (taken.contains(member.key))
            members.push_back(member);
    }
    data = json::Object(std::move(members));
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
    stamps = {.restored = stamps.restored,
              .restored_by = std::move(stamps.restored_by),
              .restored_in = stamps.restored_in,
              .restored_on = std::move(stamps.restored_on)};
}

} // namespace tavix::server
