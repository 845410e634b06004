#pragma once

#include "core/item.h"
#include "ics/component.h"
#include "ics/zone_rules.h"
#include "zones/zone.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavix::ics {

/// A start that RDATE adds to a series, on the event's clock.
struct ExtraStart {
    DateTime start;
    /// That of a period; without one the start's own length.
    std::optional<DateTime> end;
    /// The instant that it names, as the RECURRENCE-ID of a separately written occurrence names it.
    std::string key;
    /// The alerts of an event of its own at that start: its alarms ring where the file puts them.
    std::vector<core::AlertOffset> alerts;
};

/// One VEVENT, before series and their separate occurrences are put together.
struct ParsedEvent {
    /// Without its `uid` as yet.
    core::Item item;
    /// Empty when it has none.
    std::string uid;
    /// For a separately written occurrence of a series: the start that it replaces.
    std::optional<DateTime> recurrence;
    /// The property that gave `recurrence`, for reading it again on the clock of the series.
    const Property* recurrence_id = nullptr;
    /// The occurrence replaces its own and every later one of the series (RANGE=THISANDFUTURE).
    bool this_and_future = false;
    /// For a change of the rest of a series kept on the PC's clock, since its start lies in no country:
    /// the change on the clock that a series written as it is keeps (UTC's for a time in UTC), to go on
    /// with its series on that clock.
    std::optional<core::Item> on_series_clock;
    /// The zones of the calendar that holds the event, which its times name.
    const ZoneTable* zones = nullptr;
    bool cancelled = false;
    /// Its times name moments, in UTC or a zone of no country, that it keeps on the PC's clock: their readings hold
    /// on the PC's present zone alone.
    bool names_moments_on_pc_clock = false;
    /// Which revision of the event this is: the higher SEQUENCE, then the later stamp, is the newer.
    std::int32_t sequence = 0;
    std::optional<DateTime> revised;
    /// Of its occurrences, the start's as written to the last.
    Years years;
    /// It has a repeat rule that we cannot follow, and is kept as its first time.
    bool simplified = false;
    /// It repeats monthly on the 29th, and is kept without the 29 Februaries of leap years.
    bool without_leap_days = false;
    /// The starts that RDATE adds, in the file's order, without those that an EXDATE removes.
    std::vector<ExtraStart> extra_starts;
    /// RDATE values that are no start that the event can have: unreadable, or a date in a timed event.
    std::size_t extra_dates_not_kept = 0;
    /// EXDATE values that name one of several starts on a day, which the item cannot leave out alone.
    std::size_t exclusions_not_kept = 0;
    /// Alarms that ring after a timed event's start or after an all-day event's day, as no alert can.
    std::size_t alarms_after_start = 0;
    /// Alarms beyond the most that an event keeps, which ring furthest ahead of its start.
    std::size_t alarms_over_most = 0;
};

/// Whether the event or task says that it is cancelled.
bool is_cancelled(const Component& vevent);

/// How the descriptions of a calendar's events are written.
enum class Descriptions : std::uint8_t {
    MayBeHtml, // as calendar services write them: text, or HTML that is read as text
    AsTyped,   // as we write them: the text of a note as it was typed, angle brackets and all
};

/// None for an event without a readable start: its DTSTART, or its RECURRENCE-ID for a time of a series
/// written apart without one. An event keeps its zone when that lies in a country; any other goes on the
/// clock of `pc_zone`. A floating series' times name the starts that the clock of `floating_clock` skips, the clock
/// that the series keeps.
std::optional<ParsedEvent> parse_event(const Component& vevent, const ZoneTable& table, zones::Zone pc_zone,
                                       zones::Zone floating_clock, Descriptions descriptions = Descriptions::MayBeHtml);

} // namespace tavix::ics
