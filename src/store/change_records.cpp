#include "store/change_records.h"

#include "base/civil_text.h"

#include <algorithm>
#include <array>
#include <unordered_set>

namespace tavix::store {

namespace {

using Keys = std::vector<std::string>;

/// Where one person stands with an item. These count as edited only together with its schedule.
constexpr auto personal_keys = std::to_array<std::string_view>(
    {"Status", "Alerted", "Fired", "SnoozeUntil", "History", "EarlierDone", "EarlierOnTime"});

constexpr auto schedule_keys =
    std::to_array<std::string_view>({"Due", "Repeat", "Interval", "Days", "Nth", "Also", "MonthDay", "Weekend", "Hours",
                                     "EndDate", "Times", "End", "AllDay", "Skip", "Alert", "Zone"});

/// These choose the key that seals the item's texts.
constexpr auto sealing_keys = std::to_array<std::string_view>({"Label", "Share"});

bool holds(const auto& keys, std::string_view key)
{
    return std::ranges::find(keys, key) != keys.end();
}

bool holds_any(const Keys& keys, const auto& wanted)
{
    return std::ranges::find_first_of(keys, wanted) != keys.end();
}

void add_once(Keys& keys, const std::string& key)
{
    if (!holds(keys, key))
        keys.push_back(key);
}

void record_edit(Keys& edited, const Keys& changed)
{
    const bool rescheduled = holds_any(changed, schedule_keys);
    for (const auto& key : changed) {
        if (rescheduled || !holds(personal_keys, key))
            add_once(edited, key);
    }
}

/// Whether the change chooses another key to seal the item with in a way that only the whole item can tell: a
/// received item's share, or the label of one. An own item moved between its labels goes as its keys, its texts sealed
/// for the label that it is in now: between two labels that aren't shared that is the account's key still, and into
/// or out of a shared label the server takes the texts sealed anew without taking them for an edit, so that one made
/// meanwhile on another device stands.
bool goes_whole(const ItemChange& change)
{
    return holds_any(*change.fields, sealing_keys) && (holds(*change.fields, "Share") || !change.moved_labels);
}

void record_fields(KeysById& fields, const ItemChange& change, bool was_dirty)
{
    if (!change.fields || goes_whole(change)) {
        fields.erase(change.id);
    } else if (!was_dirty || fields.contains(change.id)) {
        auto& keys = fields[change.id];
        for (const auto& key : *change.fields)
            add_once(keys, key);
    }
}

void record_changed(State& state, const std::vector<ItemChange>& changes)
{
    std::unordered_set<std::string> dirty(state.dirty.begin(), state.dirty.end());
    std::unordered_set<std::string_view> deleted;
    for (const auto& [id, stamp] : state.deleted)
        deleted.insert(id);
    std::unordered_set<std::string_view> changed;
    for (const auto& change : changes) {
        const bool was_dirty = dirty.contains(change.id);
        // An item that waits to go whole only to have its texts sealed anew for its label: an edit of it goes as its
        // keys, with those texts sealed anew. Whole, at the edit's stamp, it would undo what other devices changed
        // since this one last heard, a move out of a shared label among them.
        if (was_dirty && !state.fields.contains(change.id) && state.resealed.contains(change.id) && change.fields &&
            !change.fields->empty() && !goes_whole(change)) {
            state.fields[change.id];
            state.edited.erase(change.id); // its texts counted as edited only to reach those who share the item
        }
        if (change.edited)
            record_edit(state.edited[change.id], change.fields.value_or(Keys{}));
        dirty.insert(change.id);
        // An item whose deletion has yet to go is back before the account heard of it: it goes whole, as the
        // account may hold an older copy.
        if (change.fields && change.fields->empty() && deleted.contains(change.id))
            record_fields(state.fields, {.id = change.id}, was_dirty);
        else
            record_fields(state.fields, change, was_dirty);
        if (!state.fields.contains(change.id))
            state.resealed.erase(change.id); // whole for another reason too
        if (!was_dirty)
            state.dirty.push_back(change.id);
        if (change.restored && !std::ranges::count(state.restored, change.id))
            state.restored.push_back(change.id);
        if (change.restored)
            state.restored_at[change.id] = change.restored_at;
        // Further changes before the next sync start from the same place.
        if (change.checklist_before) {
            auto& base =
                state.checklists.try_emplace(change.id, ChecklistBase{.base = *change.checklist_before}).first->second;
            base.moved_on = base.moved_on || change.finished_occurrence;
        }
        changed.insert(change.id);
    }
    std::erase_if(state.deleted, [&](const StampedId& deletion) { return changed.contains(deletion.first); });
}

/// A series split again goes on to what its second split made, and that to what the first made. With the second's
/// gone (its split undone, or the series deleted), the series goes on to the first's again.
void relink_splits(std::map<std::string, Split>& splits, const std::unordered_set<std::string_view>& removed)
{
    for (auto& [id, split] : splits) {
        if (removed.contains(id))
            continue;
        auto on = splits.find(split.next);
        for (std::size_t step = 0; step < splits.size() && removed.contains(split.next) && on != splits.end();
             ++step, on = splits.find(split.next)) {
            const auto days = split.days;
            split = on->second;
            split.days += days;
            for (auto& date : split.carried) {
                if (const auto parsed = parse_date(date))
                    date = iso_date(*parsed - days);
            }
        }
    }
}

void record_removed(State& state, const std::vector<StampedId>& removed)
{
    std::unordered_set<std::string_view> ids;
    for (const auto& [id, stamp] : removed) {
        ids.insert(id);
        state.fields.erase(id);
        state.edited.erase(id);
        state.resealed.erase(id);
        state.from.erase(id);
        state.checklists.erase(id);
        state.deleted.emplace_back(id, stamp);
    }
    std::erase_if(state.dirty, [&](const std::string& id) { return ids.contains(id); });
    std::erase_if(state.restored, [&](const std::string& id) { return ids.contains(id); });
    std::erase_if(state.restored_at, [&](const auto& entry) { return ids.contains(entry.first); });
    relink_splits(state.splits, ids);
    std::erase_if(state.splits,
                  [&](const auto& split) { return ids.contains(split.first) || ids.contains(split.second.next); });
}

} // namespace

void record_item_changes(State& state, const std::vector<ItemChange>& changes, const std::vector<StampedId>& removed)
{
    record_changed(state, changes);
    record_removed(state, removed);
}

void record_made(std::vector<std::string>& made, const std::vector<ItemChange>& changes)
{
    for (const auto& change : changes) {
        // One put back from Recently deleted is the account's, unless made here meanwhile: a deletion keeps it listed.
        const bool is_new = change.fields && change.fields->empty() && !change.restored;
        if (is_new && !std::ranges::count(made, change.id))
            made.push_back(change.id);
    }
}

} // namespace tavix::store
