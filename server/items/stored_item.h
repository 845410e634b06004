#pragma once

#include "base/json/form.h"
#include "base/json/value.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace tavix::server {

using KeySet = std::set<std::string>;

/// When each key of an item was last set.
struct Stamps {
    std::int64_t whole = 0; ///< Of every key that has none of its own.
    std::map<std::string, std::int64_t> by_key;
    /// The account's version at which the item was last done or moved past an occurrence it finished; 0 when not
    /// known.
    std::int64_t answered = 0;
    /// The account's version at which a deleted item was deleted, which a removal for good later keeps; 0 when not
    /// known.
    std::int64_t buried = 0;
    /// Of a live item, the latest stamp of a change that held more than what its alerts did (a ring, an answer, the
    /// series moving on): the last that a person may have made. 0 when not known, as of items stored before it was
    /// kept.
    std::int64_t edited = 0;
    /// The session that gave that answer: it has heard of it, though the answer to its request was lost on the way.
    std::string answered_by;
    /// The device that gave it, by its key: the same device signed in again has heard of its answer too.
    std::string answered_on;
    /// The stamp of the latest restore that put the item back, and the session that sent it, kept through its
    /// deletions: a deletion made after it was made with the item back, and the same restore sent again because its
    /// answer was lost doesn't undo that.
    std::int64_t restored = 0;
    std::string restored_by;
    /// The account's version at which that restore was stored, and the device that sent it, by its key: a deletion
    /// from another device that had not heard of the restore was made of the copy before it, and gives way to it.
    std::int64_t restored_in = 0;
    std::string restored_on;
    /// Of a live item, that it was sealed under a key that the account has given up since; of a marker, that the
    /// replacement which followed took it away for that alone, as nobody could read it here any more.
    bool old_key = false;
    /// Of a marker, that the item was deleted before the account's key was last replaced. The replacement that
    /// follows comes from a device that may not have heard of that deletion.
    bool before_new_key = false;

    std::int64_t of(const std::string& key) const;

    bool operator==(const Stamps&) const = default;

    static constexpr auto json_form()
    {
        return json::record(
            "Stamps", json::field("Whole", &Stamps::whole), json::sparse("ByKey", &Stamps::by_key),
            json::sparse("Answered", &Stamps::answered), json::sparse("Buried", &Stamps::buried),
            json::sparse("Edited", &Stamps::edited), json::sparse("AnsweredBy", &Stamps::answered_by),
            json::sparse("AnsweredOn", &Stamps::answered_on), json::sparse("Restored", &Stamps::restored),
            json::sparse("RestoredBy", &Stamps::restored_by), json::sparse("RestoredIn", &Stamps::restored_in),
            json::sparse("RestoredOn", &Stamps::restored_on), json::sparse("OldKey", &Stamps::old_key),
            json::sparse("BeforeNewKey", &Stamps::before_new_key));
    }
};

/// One account's copy of an item. The server merges it key by key and reads none of its texts.
///
/// A deleted item stays for good as a marker, so that a device learns of it however long it was away.
struct StoredItem {
    /// Stored by number.
    enum class State { Live, Deleted, Purged };

    std::string id;
    State state = State::Live;
    std::int64_t updated = 0; ///< The latest stamp of any change.
    json::Object data;        ///< Without "Id" and "Updated". A marker keeps only "Share".
    Stamps stamps;

    /// An item all of whose keys were set at one time.
    static StoredItem whole(std::string id, json::Object data, std::int64_t stamp);

    bool is_live() const { return state == State::Live; }

    /// The id of the other account's share that this is a copy from; empty for an own item.
    std::string_view received_from() const { return data.get("Share").text(); }

    /// Sets each key to what `source` has, or removes it, unless it was set later than `stamp`.
    /// Gives the keys for which the change held.
    KeySet merge(const json::Object& source, const KeySet& keys, std::int64_t stamp);

    /// Every key that a change of the whole item to `source` concerns.
    KeySet keys_with(const json::Object& source) const;

    /// Notes that a change of the whole item was merged, so that keys which neither side had count as set then.
    void cover(std::int64_t stamp);

    void bury(State how, std::int64_t stamp);

    bool operator==(const StoredItem&) const = default;
};

} // namespace tavix::server
