#pragma once

#include "base/json.h"
#include "server/items/stored_item.h"

namespace tavix::server {

/// One item as a device sends it.
struct Change {
    std::string id;
    std::int64_t updated = 0;
    bool deleted = false;
    json::Object data;
    std::optional<KeySet> fields; ///< The keys that changed; without them, all did.
    KeySet edited;                ///< Those that a person changed, rather than an alert or its answer.
    std::string from;             ///< The shared item that this one was split from.

    static constexpr auto json_form()
    {
        return json::record("Change", json::required("Id", &Change::id), json::required("Updated", &Change::updated),
                            json::field("Deleted", &Change::deleted), json::field("Data", &Change::data),
                            json::field("Fields", &Change::fields), json::field("Edited", &Change::edited),
                            json::field("From", &Change::from));
    }
};

/// The labels, the settings or the subscribed calendars.
struct Document {
    std::int64_t updated = 0; ///< 0 or -1 from a device that has never synced this document.
    json::Value data;

    static constexpr auto json_form()
    {
        return json::record("Document", json::required("Updated", &Document::updated),
                            json::required("Data", &Document::data));
    }
};

struct SyncRequest {
    std::int64_t version = 0;
    std::vector<Change> items;
    std::optional<Document> labels;
    std::optional<Document> settings;
    std::optional<Document> calendars;
    bool replace = false; ///< The account's data becomes what this request holds.
    std::string key;

    static constexpr auto json_form()
    {
        return json::record("SyncRequest", json::required("Version", &SyncRequest::version),
                            json::field("Items", &SyncRequest::items), json::field("Labels", &SyncRequest::labels),
                            json::field("Settings", &SyncRequest::settings),
                            json::field("Calendars", &SyncRequest::calendars),
                            json::field("Replace", &SyncRequest::replace), json::field("Key", &SyncRequest::key));
    }
};

} // namespace tavix::server
