#include "sync/item_merge.h"

#include "base/log.h"
#include "core/item_json.h"

namespace tavix::sync {

ItemMerge::ItemMerge(std::vector<core::Item> items, store::State& state, const store::Settings& settings)
    : m_state(state)
    , m_settings(settings)
    , m_merged{.items = std::move(items)}
    , m_dirty(state.dirty.begin(), state.dirty.end())
    , m_deleted(state.deleted.rbegin(), state.deleted.rend())
{
    m_positions.reserve(m_merged.items.size());
    for (std::size_t position = 0; position < m_merged.items.size(); ++position) {
        if (const auto& id = m_merged.items[position].id)
            m_positions.emplace(*id, position);
    }
}

void ItemMerge::settle(const InFlight& flight)
{
    for (const auto& [id, stamp] : flight.items) {
        if (const auto* item = find(id); item && item->updated.value_or(0) == stamp)
            clear_pending(id);
    }
    for (const auto& id : flight.deletions)
        m_deleted.erase(id);

    const std::unordered_set<std::string_view> purged(flight.purges.begin(), flight.purges.end());
    std::erase_if(m_state.purged, [&](const store::StampedId& purge) { return purged.contains(purge.first); });
}

void ItemMerge::take(core::ItemChange change, Keys& keys)
{
    if (keeps_local(change))
        return;
    clear_pending(change.id);
    m_deleted.erase(change.id);
    m_merged.changed = true;
    if (change.deleted || change.data.empty())
        remove(change);
    else
        update(std::move(change), keys);
}

void ItemMerge::keep_only(const std::vector<std::string>& live)
{
    const std::unordered_set<std::string_view> held(live.begin(), live.end());
    std::size_t count = 0;
    for (std::size_t position = 0; position < m_merged.items.size(); ++position) {
        const auto id = m_merged.items[position].id;
        if (m_gaps.contains(position) || !id || held.contains(*id) || m_dirty.contains(*id))
            continue;
        if (auto item = take_out(*id)) {
            m_merged.removed.push_back(std::move(*item));
            clear_pending(*id);
            ++count;
        }
    }
    if (count == 0)
        return;
    log::sync.info("sync: {} deleted on another device while this one was away", count);
    m_merged.changed = true;
}

MergedItems ItemMerge::finish() &&
{
    std::erase_if(m_state.dirty, [&](const std::string& id) { return !m_dirty.contains(id); });
    std::erase_if(m_state.deleted, [&](const store::StampedId& gone) { return !m_deleted.contains(gone.first); });

    const auto* const first = m_merged.items.data();
    std::erase_if(m_merged.items,
                  [&](const core::Item& item) { return m_gaps.contains(static_cast<std::size_t>(&item - first)); });
    return std::move(m_merged);
}

core::Item* ItemMerge::find(const std::string& id)
{
    const auto found = m_positions.find(id);
    return found == m_positions.end() ? nullptr : &m_merged.items[found->second];
}

bool ItemMerge::keeps_local(const core::ItemChange& change)
{
    if (const auto* item = find(change.id); item && m_dirty.contains(change.id)) {
        // Keys that were changed while the request was under way go next, and come back merged with this change.
        const bool merges_later = !change.deleted && m_state.fields.contains(change.id);
        const auto stamp = item->updated.value_or(0);
        return stamp > change.updated || (merges_later && stamp < change.updated);
    }
    const auto deletion = m_deleted.find(change.id);
    return deletion != m_deleted.end() && deletion->second > change.updated;
}

void ItemMerge::clear_pending(const std::string& id)
{
    m_dirty.erase(id);
    m_state.fields.erase(id);
    m_state.edited.erase(id);
    m_state.from.erase(id);
}

std::optional<core::Item> ItemMerge::take_out(const std::string& id)
{
    const auto position = m_positions.extract(id);
    if (!position)
        return std::nullopt;
    m_gaps.insert(position.mapped());
    return std::move(m_merged.items[position.mapped()]);
}

void ItemMerge::remove(const core::ItemChange& change)
{
    auto item = take_out(change.id);
    if (change.data.get("Purged") == true)
        m_merged.purged.push_back(change.id);
    else if (item)
        m_merged.removed.push_back(std::move(*item));
}

void ItemMerge::update(core::ItemChange change, Keys& keys)
{
    keys.open_item(change.data);
    auto item = core::item_from_json(std::move(change.data));
    if (!item) {
        log::sync.error("sync: an item that doesn't read ({})", item.error().text);
        return;
    }
    item->id = change.id;
    item->updated = change.updated;
    store::fill_next_only(*item, m_settings);

    if (auto* present = find(change.id)) {
        *present = std::move(*item);
        return;
    }
    if (item->share)
        m_merged.new_shared.insert(change.id);
    m_positions.emplace(std::move(change.id), m_merged.items.size());
    m_merged.items.push_back(std::move(*item));
}

} // namespace tavix::sync
