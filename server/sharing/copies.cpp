#include "server/sharing/copies.h"

#include "server/items/item_table.h"

#include <algorithm>

namespace tavix::server {

namespace {

using namespace std::string_view_literals;

/// What one person's alerts have done.
constexpr std::array alert_state{"Status"sv, "Alerted"sv, "Fired"sv, "SnoozeUntil"sv};

/// Besides the alert state, these are never passed on: what each person has done of a series is their own.
constexpr std::array personal{"History"sv, "EarlierDone"sv, "EarlierOnTime"sv, "Label"sv, "Share"sv};

/// These only make sense together, and each person's series may have moved on to another occurrence.
constexpr std::array schedule{"Due"sv, "End"sv,      "AllDay"sv,  "Zone"sv,  "Repeat"sv,  "Interval"sv, "Days"sv,
                              "Nth"sv, "MonthDay"sv, "Weekend"sv, "Hours"sv, "EndDate"sv, "Times"sv,    "Also"sv};

/// What moving on to the next occurrence changes.
constexpr std::array advance{"Due"sv,  "End"sv,       "Times"sv,   "Days"sv,        "MonthDay"sv,
                             "Skip"sv, "Checklist"sv, "History"sv, "EarlierDone"sv, "EarlierOnTime"sv};

bool among(const auto& keys, std::string_view key)
{
    return std::ranges::find(keys, key) != keys.end();
}

/// The item's data as another holder first sees it: in their account's terms, with no alert under way.
json::Object data_for(const Share& share, std::string_view holder, json::Object data)
{
    for (const auto key : personal)
        data.erase(key);
    for (const auto key : {"Fired"sv, "SnoozeUntil"sv})
        data.erase(key);
    if (data.get("Status") == "Due" || data.get("Status") == "Snoozed")
        data["Status"] = "Pending";
    if (holder != share.owner)
        data["Share"] = share.id;
    else if (share.label != 0)
        data["Label"] = share.label;
    return data;
}

void give_copy(Call& call, const Share& share, const std::string& holder, const StoredItem& item)
{
    const auto existing = find_item(call, holder, item.id);
    if (existing && existing->is_live() && !share.holds(holder, *existing))
        return;
    auto copy = StoredItem::whole(item.id, data_for(share, holder, item.data), item.stamps.whole);
    copy.updated = std::max(item.updated, existing ? existing->updated : 0);
    store_item(call, holder, copy);
}

void delete_copy(Call& call, const std::string& holder, StoredItem copy, std::int64_t stamp)
{
    copy.bury(StoredItem::State::Deleted, stamp);
    store_item(call, holder, copy);
}

std::vector<std::string> others_in(Call& call, const Share& share)
{
    auto holders = holders_of(call, share);
    std::erase(holders, call.session.account);
    return holders;
}

std::optional<StoredItem> find_copy(Call& call, const Share& share, const std::string& holder, std::string_view id)
{
    auto copy = find_item(call, holder, id);
    return copy && share.holds(holder, *copy) ? copy : std::nullopt;
}

KeySet keys_to_spread(KeySet keys)
{
    std::erase_if(keys, [](const auto& key) { return among(alert_state, key) || among(personal, key); });
    return keys;
}

/// Moves a copy to the schedule of `data`, whatever its holder's progress was stamped. A new time alerts anew.
void reschedule(StoredItem& copy, const json::Object& data, std::int64_t stamp)
{
    KeySet keys(schedule.begin(), schedule.end());
    if (copy.data.get("Due") != data.get("Due"))
        keys.insert(alert_state.begin(), alert_state.end());
    copy.merge(data, keys, std::max(stamp, copy.updated));
}

} // namespace

bool is_progress(std::string_view key)
{
    return among(alert_state, key) || among(advance, key);
}

std::span<const std::string_view> alert_state_keys()
{
    return alert_state;
}

bool is_taken_outside(Call& call, const Share& share, std::string_view id)
{
    const auto item = find_item(call, share.owner, id);
    return item && item->is_live() && !share.holds(share.owner, *item);
}

void publish(Call& call, const Share& share, const StoredItem& item)
{
    for (const auto& holder : others_in(call, share))
        give_copy(call, share, holder, item);
}

void spread_edit(Call& call, const Share& share, const StoredItem& item, const KeySet& edited, std::int64_t stamp)
{
    const auto keys = keys_to_spread(edited);
    if (keys.empty())
        return;
    const bool moves = std::ranges::any_of(keys, [](const auto& key) { return among(schedule, key); });
    const bool edits = !std::ranges::all_of(keys, [](const auto& key) { return is_progress(key); });
    for (const auto& holder : others_in(call, share)) {
        auto copy = find_copy(call, share, holder, item.id);
        if (!copy)
            continue;
        const auto data = data_for(share, holder, item.data);
        if (moves)
            reschedule(*copy, data, stamp);
        copy->merge(data, keys, stamp);
        // Someone's edit, which a deletion the holder made before it gives way to, as it would to their own.
        if (edits && copy->stamps.edited != 0)
            copy->stamps.edited = std::max(copy->stamps.edited, stamp);
        store_item(call, holder, *copy);
    }
}

void retract(Call& call, const Share& share, std::string_view id, std::int64_t stamp)
{
    for (const auto& holder : others_in(call, share)) {
        if (auto copy = find_copy(call, share, holder, id))
            delete_copy(call, holder, *std::move(copy), stamp);
    }
}

void hand_out_copies(Call& call, const Share& share, const std::string& member)
{
    for (const auto& item : live_items(call, share.owner)) {
        if (share.holds(share.owner, item))
            give_copy(call, share, member, item);
    }
}

void take_back_copies(Call& call, const Share& share, const std::string& member)
{
    for (auto& item : live_items(call, member)) {
        if (share.holds(member, item))
            delete_copy(call, member, std::move(item), call.now);
    }
}

} // namespace tavix::server
