#pragma once

#include "base/json.h"
#include "core/exchange.h"

namespace tavix::server {

/// The labels, the settings or the subscribed calendars, which the server keeps as they come.
using Document = core::Doc<json::Value>;

struct SyncRequest {
    std::int64_t version = 0;
    std::vector<core::ItemChange> items;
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
