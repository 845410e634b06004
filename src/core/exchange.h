#pragma once

#include "base/json/form.h"
#include "base/json/value.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>

/// The records of POST /api/sync that the program and the server read alike. Stamps are Unix milliseconds.
///
/// The request and the answer around them are declared apart on purpose. The program reads the labels and calendars
/// in them as the store's records (sync/protocol.h). The server may not include those: it keeps each document as it
/// came, checks only its outline (server/items/sync_request.h), and writes its answer member by member.
namespace tavix::core {

/// One of the account's three documents: its labels, its settings or its subscribed calendars.
template <typename Content>
struct Doc {
    /// 0 or -1 from a device that has never synced this document.
    std::int64_t updated = 0;
    Content data;

    static constexpr auto json_form()
    {
        return json::object_record("Doc", json::required("Updated", &Doc::updated), json::required("Data", &Doc::data));
    }
};

/// One item that was changed, deleted or purged, in either direction.
struct ItemChange {
    std::string id;
    std::int64_t updated = 0;
    bool deleted = false;
    /// The item's stored form with its texts sealed, or {"Purged": true}; empty for a deletion.
    json::Object data;
    /// The keys that changed; without it, all did.
    std::optional<std::set<std::string>> fields;
    /// Those that a person changed, rather than an alert or its answer.
    std::set<std::string> edited;
    /// The item that this one was split from; empty for most.
    std::string from;
    /// Texts that go sealed anew for those who may read the item now, though nobody changed them: the account takes
    /// them without a stamp of their own.
    std::set<std::string> resealed;
    /// Put back from Recently deleted: the person wants the item kept, so it holds against a deletion made elsewhere
    /// after the one that it undoes, of which they hadn't heard.
    bool restored = false;
    /// Of a restore that goes whole, the stamp that it gave the item: the keys not in `edited` hold no later than
    /// that, though the change carries the stamp of a later edit. 0 when not known.
    std::int64_t restored_at = 0;

    static constexpr auto json_form()
    {
        using json::sparse;
        return json::object_record(
            "ItemChange", json::required("Id", &ItemChange::id), json::required("Updated", &ItemChange::updated),
            json::field("Deleted", &ItemChange::deleted), sparse("Data", &ItemChange::data),
            sparse("Fields", &ItemChange::fields), sparse("Edited", &ItemChange::edited),
            sparse("From", &ItemChange::from), sparse("Resealed", &ItemChange::resealed),
            sparse("Restored", &ItemChange::restored), sparse("RestoredAt", &ItemChange::restored_at));
    }
};

} // namespace tavix::core
