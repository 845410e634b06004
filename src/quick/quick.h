#pragma once

#include "base/civil_time.h"
#include "base/clock.h"
#include "base/json/form.h"
#include "core/repeat.h"
#include "zones/zone.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// Quick add: one typed sentence, in English or Thai, read as the parts of an item.
namespace tavix::quick {

/// What a sentence says, in the form that the pages hold and hand back.
struct Quick {
    /// The sentence without the parts that were understood.
    std::string title;
    std::optional<std::string> date; ///< "2025-03-01"
    std::optional<std::string> time; ///< "09:30"
    std::optional<std::int64_t> minutes;
    std::optional<std::string> end; ///< "10:30"
    bool all_day = false;
    std::optional<core::Repeat> repeat;
    std::optional<std::uint32_t> interval;
    /// Sunday is 0; in the order in which they were written.
    std::optional<std::vector<std::uint8_t>> days;
    /// The day of each month of a monthly repeat, such as the first Monday.
    std::optional<core::NthDay> nth;
    std::optional<std::string> location;
    /// The label's name, as the label list spells it.
    std::optional<std::string> label;

    /// Only events have a length or a place.
    bool is_event() const { return minutes || end || all_day || location; }

    std::optional<std::vector<Weekday>> weekdays() const;

    static constexpr auto json_form()
    {
        return json::record("Quick", json::required("title", &Quick::title), json::field("date", &Quick::date),
                            json::field("time", &Quick::time), json::field("minutes", &Quick::minutes),
                            json::field("end", &Quick::end), json::required("allDay", &Quick::all_day),
                            json::field("repeat", &Quick::repeat), json::field("interval", &Quick::interval),
                            json::field("days", &Quick::days), json::field("nth", &Quick::nth),
                            json::field("location", &Quick::location), json::field("label", &Quick::label));
    }
};

/// When a sentence is typed: that instant, on the clock of the item's zone.
struct Moment {
    Instant instant;
    zones::Zone zone = zones::Zone::utc();

    DateTime clock() const { return zone.clock_at(instant); }
};

/// Reads a sentence typed at `now`. A "#" may pick one of `label_names`. Takes time linear in the text.
Quick parse(std::string_view typed, const Moment& now, std::span<const std::string> label_names);

/// The same, for a sentence typed where the clock is UTC's.
Quick parse(std::string_view typed, DateTime now, std::span<const std::string> label_names);

/// What was understood, as short texts in the user's language: "Tomorrow", "15:00 · 1 hour", "📍 Clinic".
std::vector<std::string> understood_texts(const Quick& quick, Date today);

} // namespace tavix::quick
