#pragma once

#include "sync/item_merge.h"
#include "sync/label_merge.h"

#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tavix::sync {

/// The account's labels, and what this device last knew them to be.
struct ReceivedLabels {
    Labels remote;
    Labels base;
    Newer newer = Newer::Account;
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

/// Knows each calendar by the first address met of those that give it: written otherwise, or moved for good to it
/// as this device's own calendars found.
class CalendarPlaces {
public:
    explicit CalendarPlaces(const std::vector<store::Calendar>& here);

    const std::string& of(const std::string& url);

private:
    std::unordered_map<std::string, std::string> m_moved_to;
    std::unordered_map<std::string, const std::string*> m_known;
    std::deque<std::string> m_addresses;
};

/// Folds an answer into copies of the own items and of the sync state. Nothing is changed by it, so a failure to
/// install the result leaves the device as it was. Fails without a usable account key.
Result<Merged> merge_answer(Message answer, const InFlight& flight, std::vector<core::Item> items, store::State state,
                            const store::Settings& settings, const std::vector<store::Calendar>& calendars,
                            std::int64_t now);

} // namespace tavix::sync
