#pragma once

#include "store/store.h"
#include "sync/controls.h"

#include <optional>
#include <string>
#include <vector>

namespace tavix::sync {

/// What a request carried, which its answer or its failure is read against.
struct DocumentStamps {
    std::int64_t agreed = 0;
    std::int64_t sent = 0;
};

struct InFlight {
    std::optional<How> mode;

    /// The request was made as this device, with this key, and after this many damaged files.
    std::string token;
    std::string key;
    unsigned files_set_aside = 0;

    /// The version of the account's data that it was made from: 0 when it starts from none.
    std::uint64_t version = 0;

    /// The changed items with their stamps, and the ids of the deletions and the purges.
    std::vector<store::StampedId> items;
    std::vector<std::string> deletions;
    std::vector<std::string> purges;

    /// The documents that went, as compact JSON with nothing sealed.
    std::optional<std::string> labels;
    std::optional<std::string> settings;
    std::optional<std::string> calendars;

    /// The stamps of the settings and of the calendars as last synced, and those they went with.
    DocumentStamps settings_stamps;
    DocumentStamps calendars_stamps;

    /// The labels went with the time they were changed here, which a restart forgets: only then does their stamp
    /// tell whether they were changed after the account's.
    bool labels_stamped_when_changed = false;
    /// Every text went, freshly sealed.
    bool reseal = false;
    /// It only asked whether the sign-in holds: nothing went, and its answer is not taken.
    bool checks_sign_in = false;
    /// It replaced the account's data under a new key made here.
    bool new_key = false;
};

struct Outgoing {
    std::string body;
    InFlight flight;
};

/// Whether a request is worth making when there is nothing to send.
enum class Pull : bool { IfNeeded, Always };

/// The next request: what the server has not seen yet, sealed. None when there is no reason or no key for one.
/// It stamps the documents that changed, in the sync state.
std::optional<Outgoing> compose_sync_message(store::Store& store, store::ItemList& items, std::optional<How> mode,
                                             Pull pull);

/// A request that only asks whether the sign-in holds: from no version, with nothing in it, which the server answers
/// whatever version it is at. None without a sign-in.
std::optional<Outgoing> compose_sign_in_check(store::Store& store);

/// Makes every own item wait to be sent whole.
void mark_all_dirty(store::State& state, const store::ItemList& items);

/// Makes the deletion of each item in Recently deleted that the list doesn't hold wait to be sent again, at the
/// stamp of that deletion.
void resend_deletions(store::State& state, const store::ItemList& items);

/// How many changes made here the account has yet to hear of: items, deletions, and the labels and the shared
/// calendars as documents.
std::size_t unsent_changes(store::Store& store, const store::Settings& settings, const store::State& state);

} // namespace tavix::sync
