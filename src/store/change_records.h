#pragma once

#include "store/sync_state.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavix::store {

/// One item that a commit found new or changed.
struct ItemChange {
    std::string id;
    /// The stored keys that differ from the last commit. Empty for an item made here, and none for one that came
    /// back: that goes whole.
    std::optional<std::vector<std::string>> fields;
    /// The user made the change, not the program.
    bool edited = false;
    /// The item's checklist before the change, when the change is to it.
    std::optional<std::string> checklist_before;
    /// The change finished the occurrence that the item was on.
    bool finished_occurrence = false;
    /// The labels that an own item moved from and to.
    std::optional<std::pair<core::LabelId, core::LabelId>> moved_labels;
    /// The item came back from Recently deleted.
    bool restored = false;
    /// The stamp that a restore gave the item.
    std::int64_t restored_at = 0;
};

/// Adds what a commit found to the changes that wait for the next sync.
void record_item_changes(State& state, const std::vector<ItemChange>& changes, const std::vector<StampedId>& removed);

/// While a removal or a replacement of this device's data waits, notes the items made here meanwhile, which it
/// leaves.
void record_made(std::vector<std::string>& made, const std::vector<ItemChange>& changes);

} // namespace tavix::store
