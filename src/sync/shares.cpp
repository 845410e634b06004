#include "sync/shares.h"

#include "sync/keys.h"
#include "sync/sealing.h"

#include <algorithm>
#include <unordered_set>

namespace tavix::sync {

namespace {

/// Adds the labels of the own shares that `others` does not have just so.
void add_differing_labels(std::unordered_set<core::LabelId>& labels, const Shares& shares, const Shares& others)
{
    for (const auto& share : shares) {
        const auto is_same = [&](const store::ShareKey& other) {
            return other.id == share.id && other.key == share.key && other.label == share.label;
        };
        if (share.label && std::ranges::none_of(others, is_same))
            labels.insert(*share.label);
    }
}

} // namespace

Shares open_shares(const std::vector<ShareIn>& shares, const crypto::Key& account_key)
{
    Shares opened;
    for (const auto& share : shares) {
        auto key_text = open_text(account_key, std::string(lock_prefix) + share.key).value_or("");
        const auto key = cipher_from_key(key_text);
        if (!key)
            continue;
        const auto meta = share.meta.value_or(Meta{});
        opened.push_back({
            .id = share.id,
            .label = share.label,
            .owner = share.owner,
            .mode = share.mode,
            .key = std::move(key_text),
            .name = open_text(*key, meta.name).value_or(meta.name),
            .color = meta.color,
            .alerts = share.alerts.value_or(true),
        });
    }
    return opened;
}

bool is_received_share_rekeyed(const Shares& before, const Shares& after)
{
    return std::ranges::any_of(after, [&](const store::ShareKey& share) {
        const auto had_other_key = [&](const store::ShareKey& old) {
            return old.id == share.id && old.key != share.key;
        };
        return share.is_received() && std::ranges::any_of(before, had_other_key);
    });
}

bool is_key_moved(const Shares& before, const Shares& after, const std::unordered_set<core::LabelId>& labels)
{
    return std::ranges::any_of(after, [&](const store::ShareKey& share) {
        const auto elsewhere = [&](const store::ShareKey& other) {
            return other.key == share.key && (other.id != share.id || other.label != share.label);
        };
        return share.label && labels.contains(*share.label) &&
               (std::ranges::any_of(before, elsewhere) || std::ranges::any_of(after, elsewhere));
    });
}

bool mark_for_resealing(store::State& state, const Shares& before, const std::vector<core::Item>& items)
{
    std::unordered_set<core::LabelId> labels;
    add_differing_labels(labels, before, state.shares);
    add_differing_labels(labels, state.shares, before);
    if (labels.empty())
        return false;

    bool marked = false;
    const std::unordered_set<std::string> dirty(state.dirty.begin(), state.dirty.end());
    const auto add_texts = [](std::vector<std::string>& keys) {
        for (const auto text : sealed_fields) {
            if (std::ranges::find(keys, text) == keys.end())
                keys.emplace_back(text);
        }
    };
    for (const auto& item : items) {
        if (item.share || !item.id || !labels.contains(item.label))
            continue;
        const auto& id = *item.id;
        marked = true;
        if (!dirty.contains(id)) {
            // Whole, at the stamp it has: the account takes each text that nobody changed since, and it reaches those
            // who share the label as an edit. `resealed` says that nothing else makes it go whole, so that an edit
            // made before it goes can go as its keys instead (`record_item_changes`).
            state.dirty.push_back(id);
            state.edited[id].assign(sealed_fields.begin(), sealed_fields.end());
            state.resealed[id].assign(sealed_fields.begin(), sealed_fields.end());
        } else if (state.fields.contains(id)) {
            // An edit made here waits: whole, at its stamp, it would undo what other devices changed meanwhile.
            add_texts(state.resealed[id]);
        } else {
            add_texts(state.edited[id]);
        }
    }
    return marked;
}

} // namespace tavix::sync
