#pragma once

#include "base/json/form.h"
#include "core/ids.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tavix::store {

/// One subscribed calendar. Its events are not here: they are read from its cached copy.
/// Dates and times are texts like "2026-03-01T09:30:00".
struct Calendar {
    core::CalendarId id;
    std::string name;
    std::string url;
    std::optional<std::string> color;
    /// Its events are left out of the List.
    bool hidden = false;

    /// The validators of the cached copy.
    std::optional<std::string> etag;
    std::optional<std::string> last_modified;
    /// The SHA-256 in hex of the cached copy that the validators are for: a copy of other bytes was damaged since,
    /// though it may still end as a calendar does, and they vouch for it no more.
    std::optional<std::string> copy_digest;
    /// The last good fetch and the last attempt, on the PC's clock, and why that attempt failed.
    std::optional<std::string> synced;
    std::optional<std::string> tried;
    std::optional<std::string> error;
    /// The minutes between refreshes that the calendar asks for.
    std::optional<std::int64_t> every;

    /// The alert state of its events by UID, which has to outlast each fetch.
    std::map<std::string, std::string> alerted;
    std::map<std::string, std::string> fired;
    /// Where its address sent the last fetch on to, when every redirect on the way was for good. This device's own:
    /// a later subscription to that address is to this calendar.
    std::optional<std::string> moved_to;

    /// Its colour or, without one, the palette's for its id.
    std::string shown_color() const;

    bool operator==(const Calendar&) const = default;

    static constexpr auto json_form()
    {
        using json::field;
        return json::record(
            "Calendar", field("Id", &Calendar::id), field("Name", &Calendar::name), field("Url", &Calendar::url),
            field("Color", &Calendar::color), field("Hidden", &Calendar::hidden), field("Etag", &Calendar::etag),
            field("LastModified", &Calendar::last_modified), field("Synced", &Calendar::synced),
            field("Tried", &Calendar::tried), field("Error", &Calendar::error), field("Every", &Calendar::every),
            field("Alerted", &Calendar::alerted), field("Fired", &Calendar::fired),
            field("MovedTo", &Calendar::moved_to), json::sparse("CopyDigest", &Calendar::copy_digest));
    }
};

/// What of a subscribed calendar travels with the account.
struct Shared {
    core::CalendarId id;
    std::string name;
    std::string url;
    std::optional<std::string> color;
    bool hidden = false;

    static constexpr auto json_form()
    {
        using json::required;
        return json::record("Shared", required("Id", &Shared::id), required("Name", &Shared::name),
                            required("Url", &Shared::url), json::field("Color", &Shared::color),
                            required("Hidden", &Shared::hidden));
    }
};

std::vector<Shared> shared_calendars(const std::vector<Calendar>& calendars);

/// The calendars document of sync, as compact JSON.
std::string write_calendar_list(const std::vector<Shared>& calendars);

} // namespace tavix::store
