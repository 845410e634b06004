#pragma once

#include "base/result.h"
#include "core/clocks.h"
#include "core/item.h"
#include "zones/zone.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tavix::ics {

/// The most times that one calendar names: its events, the starts that RDATE adds to its series and those that EXDATE
/// leaves out. Ten times as many events as Tavix keeps at ease, and far more than a real calendar holds. A text of the
/// largest size could name millions: each event is held in memory, and each start left out is looked at whenever its
/// series is shown.
inline constexpr std::size_t max_calendar_times = 100'000;

/// A time of a series that a file writes apart from it, as a calendar program sends the change or the
/// cancellation of one time of a meeting: the start that it replaces.
struct TimeApart {
    std::string series_uid;
    /// As the file writes it.
    DateTime written;
    bool is_date = false;
    /// Where it names an instant: in UTC, a zone, or on the PC's clock for a floating time.
    std::optional<Instant> instant;
    /// Written on no zone's clock that we know: a reading of whatever clock its series is on.
    bool is_floating = false;
    /// Cancelled, rather than changed in an event of its own.
    bool cancelled = false;
};

struct ParsedCalendar {
    std::optional<std::string> calendar_name;
    /// How often the calendar asks to be fetched: 15 minutes to a day.
    std::optional<std::int64_t> refresh_minutes;
    /// Single events and series, then the separately written occurrences of series.
    std::vector<core::Item> event_items;
    /// Series whose every start the file leaves out or writes apart, which are not among the events: what the file
    /// took out of a series is told by them too, where it took out all.
    std::vector<core::Item> series_without_start;
    /// The times written apart from series that the file does not have, changed or cancelled.
    std::vector<TimeApart> times_apart;
    /// The UIDs of the separately written times of series that name moments, in UTC or a zone of no country, which
    /// they keep on the PC's clock: their readings hold on the PC's present zone alone.
    std::unordered_set<std::string> moments_on_pc_clock;
    /// How many series have a rule that we cannot follow, and are kept as their first time.
    std::size_t simplified_count = 0;
    /// How many series have a rule that we cannot follow and a first start that the file leaves out,
    /// and are not kept: their first time alone would be none of theirs.
    std::size_t first_time_left_out_count = 0;
    /// How many series repeat monthly on the 29th, and are kept without the 29 Februaries of leap years.
    std::size_t without_leap_days_count = 0;
    /// How many starts that RDATE adds to a series are not kept: unreadable, a date in a timed series,
    /// or beyond the most that one series keeps.
    std::size_t extra_dates_not_kept = 0;
    /// How many occurrences that the file leaves out a series still has, since they share their day
    /// with others of it and an item leaves out whole days.
    std::size_t exclusions_not_kept = 0;
    /// How many occurrences that change their series from their start on change their own start alone,
    /// since the series cannot go on as they changed it, while it has later starts that keep their times.
    std::size_t changes_of_one_time_only = 0;
    /// How many alarms of the events kept ring after a timed event's start or an all-day event's day,
    /// which no alert can, and are not kept.
    std::size_t alarms_after_start = 0;
    /// How many alarms of the events kept are beyond the most that one event keeps, and are not kept.
    std::size_t alarms_over_most = 0;
    /// How many events that nothing cancels are not kept, since they have no start that we can read.
    std::size_t without_start_count = 0;
    /// How many tasks that nothing cancels the calendar holds, which are not read: one for each UID, whatever
    /// the revisions and the separately written occurrences that share it.
    std::size_t task_count = 0;
};

/// The clock of a series here, by its UID; none for a series that isn't here or keeps no clock.
using ClockHere = std::function<std::optional<zones::Zone>(std::string_view uid)>;

/// Reads the events of an iCalendar text, which must be valid UTF-8. Single events in no country's
/// zone go on the clock of the PC's zone; series keep the clock that the text names.
///
/// The reader is forgiving: what it cannot read it leaves out. It fails only for a text far larger or
/// deeper than any real calendar, or one that names more than `max_calendar_times`.
///
/// A floating series is on the PC's clock, unless `clock_here` gives the clock that the series of that UID keeps
/// here: a start that the clock skips is named by the reading that the series' own clock shows then.
Result<ParsedCalendar> parse_calendar(std::string_view text, const core::Now& now, const ClockHere& clock_here = {});

/// The UIDs of the series that an event of that UID may be a time of, longest first: a time written apart from its
/// series, a part that goes on from it and a start that RDATE adds have the series' UID, a slash and their start.
std::vector<std::string_view> series_uids(std::string_view uid);

} // namespace tavix::ics
