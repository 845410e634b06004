#pragma once

#include "sync/item_merge.h"
#include "sync/label_merge.h"

#include <optional>
#include <vector>

namespace tavix::sync {

/// The account's labels, and what this device last knew them to be.
struct ReceivedLabels {
    Labels remote;
    Labels base;
};

/// What this device becomes once an answer is applied.
struct Merged {
    store::State state;
    MergedItems items;

    /// The documents that are to be put in.
    std::optional<ReceivedLabels> labels;
    std::optional<json::Value> settings;
    std::optional<std::vector<store::Shared>> calendars;

    /// The name or the shares changed.
    bool account_changed = false;
    /// Texts that came sealed under a key that this device lacks, in place of this device's own, which it kept.
    bool kept_own_texts = false;
    bool invites_grew = false;
    /// The answer calls for another request: something has to be sealed or fetched again.
    bool needs_another_sync = false;
};

/// Folds an answer into copies of the own items and of the sync state. Nothing is changed by it, so a failure to
/// install the result leaves the device as it was. Fails without a usable account key.
Result<Merged> merge_answer(Message answer, const InFlight& flight, std::vector<core::Item> items, store::State state,
                            const store::Settings& settings, std::int64_t now);

} // namespace tavix::sync
