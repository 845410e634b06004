#pragma once

#include "store/deleted.h"
#include "store/settings.h"
#include "store/sync_state.h"
#include "sync/keys.h"
#include "sync/protocol.h"
#include "sync/request.h"

#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tavix::sync {

/// What an answer does to this device's own items.
struct MergedItems {
    std::vector<core::Item> items;
    bool changed = false;
    /// The items that this answer brought in a share of another account.
    std::unordered_set<std::string> new_shared;
    /// What other devices deleted, as it was here, and the ids of what they forgot for good.
    std::vector<store::Removal> removed;
    std::vector<std::string> purged;
    /// Some checklist holds steps from both sides now, which the account has yet to get.
    bool resend = false;
    /// Items of which the answer brought an older copy than this device's, which goes again.
    std::size_t older_copies = 0;
    /// Texts of the account's own items that came sealed under a key that this device lacks, in place of those that
    /// it reads, which it kept.
    bool kept_own_texts = false;
};

/// Folds the items of an answer into a copy of this device's, and settles the state's records of what waits to be
/// sent. Each step costs no more than a look-up for each item.
class ItemMerge {
public:
    ItemMerge(std::vector<core::Item> items, store::State& state, const store::Settings& settings);

    /// What the request carried has arrived, unless it changed again meanwhile.
    void settle(const InFlight& flight);

    /// Takes one change, unless a newer one waits here.
    void take(core::ItemChange change, Keys& keys);

    /// Removes the items that the account no longer holds, except those that it has yet to hear of.
    void keep_only(const std::vector<std::string>& live);

    /// Writes the records back into the state.
    MergedItems finish() &&;

private:
    core::Item* find(const std::string& id);
    bool keeps_local(const core::ItemChange& change);
    bool is_restamped(const core::ItemChange& change, const core::Item& mine, Keys& keys) const;
    void keep_newer_copy(const std::string& id);
    void clear_pending(const std::string& id);
    std::optional<core::Item> take_out(const std::string& id);
    void remove(const core::ItemChange& change);
    void update(core::ItemChange change, const Keys::Opened& opened, const Keys& keys);
    std::optional<std::string> merged_checklist(const std::string& id, const core::Item& mine,
                                                const core::Item& theirs);
    void fold_into_local(core::Item& mine, const core::ItemChange& theirs);
    void fold_into_taken(core::Item& taken, const core::Item& mine);
    void reseal(core::Item& taken, const std::vector<std::string>& keys);

    store::State& m_state;
    const store::Settings& m_settings;
    MergedItems m_merged;
    /// Where each item stands. One that is taken out leaves a gap until the end.
    std::unordered_map<std::string, std::size_t> m_positions;
    std::unordered_set<std::size_t> m_gaps;
    std::unordered_set<std::string> m_dirty;
    std::unordered_map<std::string, std::int64_t> m_deleted;
    /// Kept until the end, for the item that went with the request and comes back changed elsewhere.
    std::map<std::string, store::ChecklistBase> m_checklists;
    /// What the request carried, less what the answer brought back.
    std::unordered_set<std::string> m_sent;
    /// Taken from the account, and due to go again with a merged checklist.
    std::vector<std::string> m_dirty_again;
};

} // namespace tavix::sync
