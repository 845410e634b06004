#pragma once

#include "base/json/form.h"
#include "base/json/value.h"
#include "core/exchange.h"
#include "store/calendar.h"
#include "store/label.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What POST /api/sync sends and answers. Stamps are Unix milliseconds.
namespace tavix::sync {

using LabelsDoc = core::Doc<std::vector<store::Label>>;
using SettingsDoc = core::Doc<json::Value>;
using CalendarsDoc = core::Doc<std::vector<store::Shared>>;

struct SyncRequest {
    /// The answer holds what changed after this version.
    std::uint64_t version = 0;
    std::vector<core::ItemChange> items;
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
        return json::object_record("Meta", json::required("Name", &Meta::name), json::required("Color", &Meta::color));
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
        return json::object_record("ShareIn", json::required("Id", &ShareIn::id), json::required("Key", &ShareIn::key),
                                   json::required("Mode", &ShareIn::mode), json::field("Label", &ShareIn::label),
                                   json::field("Owner", &ShareIn::owner), json::field("Meta", &ShareIn::meta),
                                   json::field("Alerts", &ShareIn::alerts));
    }
};

/// The server's answer. What it leaves out has not changed.
struct Message {
    std::uint64_t version = 0;
    std::vector<core::ItemChange> items;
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
    /// The items due were more than one answer holds: these bring the device up to `version`, and the rest follows.
    bool more = false;
    /// The stamp of the last labels document from this device that the account took, though its answer was lost.
    std::optional<std::int64_t> labels_taken;

    static constexpr auto json_form()
    {
        using json::field;
        return json::object_record("Message", json::required("Version", &Message::version),
                                   field("Items", &Message::items), field("Labels", &Message::labels),
                                   field("Settings", &Message::settings), field("Calendars", &Message::calendars),
                                   field("Replace", &Message::replace), field("Key", &Message::key_id),
                                   field("Name", &Message::name), field("Shares", &Message::shares),
                                   field("Invites", &Message::invites), field("Live", &Message::live),
                                   field("More", &Message::more), field("LabelsTaken", &Message::labels_taken));
    }
};

} // namespace tavix::sync
