#pragma once

#include "base/json/form.h"
#include "base/json/value.h"
#include "store/calendar.h"
#include "store/label.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What POST /api/sync sends and answers. Stamps are Unix milliseconds.
namespace tavix::sync {

/// A record that is read only from an object. A stored one may also be the array of its values, but here that
/// would take `["id", 1]` for a deletion.
constexpr auto object_form(std::string_view name, auto... fields)
{
    return json::record(name, fields...).with_shortest_array(sizeof...(fields) + 1);
}

/// One of the account's three documents.
template <typename Content>
struct Doc {
    std::int64_t updated = 0;
    Content data;

    static constexpr auto json_form()
    {
        return object_form("Doc", json::required("Updated", &Doc::updated), json::required("Data", &Doc::data));
    }
};

using LabelsDoc = Doc<std::vector<store::Label>>;
using SettingsDoc = Doc<json::Value>;
using CalendarsDoc = Doc<std::vector<store::Shared>>;

/// One item that was changed, deleted or purged.
struct Change {
    std::string id;
    std::int64_t updated = 0;
    bool deleted = false;
    /// The item's stored form with its texts sealed, or {"Purged": true}.
    std::optional<json::Value> data;
    /// The keys that changed; without it, all did.
    std::optional<std::vector<std::string>> fields;
    /// The keys that the user's own edits changed.
    std::optional<std::vector<std::string>> edited;
    /// The item that this one was made from.
    std::optional<std::string> from;

    static constexpr auto json_form()
    {
        return object_form("Change", json::required("Id", &Change::id), json::required("Updated", &Change::updated),
                           json::field("Deleted", &Change::deleted), json::sparse("Data", &Change::data),
                           json::sparse("Fields", &Change::fields), json::sparse("Edited", &Change::edited),
                           json::sparse("From", &Change::from));
    }
};

struct SyncRequest {
    /// The answer holds what changed after this version.
    std::uint64_t version = 0;
    std::vector<Change> items;
    std::optional<LabelsDoc> labels;
    std::optional<SettingsDoc> settings;
    std::optional<CalendarsDoc> calendars;
    /// The account is to hold nothing but what this request carries.
    bool replace = false;
    /// Names the key that sealed the texts; the key itself never travels.
    std::optional<std::string> key_id;

    static constexpr auto json_form()
    {
        return json::record("SyncRequest", json::field("Version", &SyncRequest::version),
                            json::field("Items", &SyncRequest::items), json::field("Labels", &SyncRequest::labels),
                            json::field("Settings", &SyncRequest::settings),
                            json::field("Calendars", &SyncRequest::calendars),
                            json::sparse("Replace", &SyncRequest::replace), json::sparse("Key", &SyncRequest::key_id));
    }
};

/// How a shared label looks. Its name is sealed with the share's key.
struct Meta {
    std::string name;
    std::string color;

    static constexpr auto json_form()
    {
        return object_form("Meta", json::required("Name", &Meta::name), json::required("Color", &Meta::color));
    }
};

/// A share that the account owns or has joined.
struct ShareIn {
    std::string id;
    /// The share's key text, sealed with the account's key but without the lock prefix.
    std::string key;
    std::string mode;
    std::optional<core::LabelId> label;
    std::optional<std::string> owner;
    std::optional<Meta> meta;
    std::optional<bool> alerts;

    static constexpr auto json_form()
    {
        return object_form("ShareIn", json::required("Id", &ShareIn::id), json::required("Key", &ShareIn::key),
                           json::required("Mode", &ShareIn::mode), json::field("Label", &ShareIn::label),
                           json::field("Owner", &ShareIn::owner), json::field("Meta", &ShareIn::meta),
                           json::field("Alerts", &ShareIn::alerts));
    }
};

/// The server's answer. What it leaves out has not changed.
struct Message {
    std::uint64_t version = 0;
    std::vector<Change> items;
    std::optional<LabelsDoc> labels;
    std::optional<SettingsDoc> settings;
    std::optional<CalendarsDoc> calendars;
    /// These two are checked for their form and not used.
    bool replace = false;
    std::optional<std::string> key_id;
    std::optional<std::string> name;
    std::optional<std::vector<ShareIn>> shares;
    std::optional<std::uint64_t> invites;
    /// The id of every item that the account still holds.
    std::optional<std::vector<std::string>> live;

    static constexpr auto json_form()
    {
        using json::field;
        return object_form("Message", json::required("Version", &Message::version), field("Items", &Message::items),
                           field("Labels", &Message::labels), field("Settings", &Message::settings),
                           field("Calendars", &Message::calendars), field("Replace", &Message::replace),
                           field("Key", &Message::key_id), field("Name", &Message::name),
                           field("Shares", &Message::shares), field("Invites", &Message::invites),
                           field("Live", &Message::live));
    }
};

} // namespace tavix::sync
