#pragma once

#include "base/civil_time.h"
#include "base/json/document.h"
#include "base/json/form.h"
#include "base/result.h"
#include "zones/zone.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::json {
class Writer;
}

namespace tavix::core {

/// The three kinds of item, whose alerts have different limits and wordings.
enum class ItemKind : std::uint8_t { Reminder, TimedEvent, AllDayEvent };

/// When an item alerts, counted back from the start of an occurrence.
struct AlertOffset {
    enum class Kind : std::uint8_t { MinutesBefore, DaysBeforeAt, MonthsBeforeAt };

    Kind kind = Kind::MinutesBefore;
    /// Minutes, days or months. Negative minutes lie after the start: on the day of an all-day event.
    std::int32_t amount = 0;
    /// The time of day of `DaysBeforeAt` and `MonthsBeforeAt`; otherwise 0.
    std::int32_t minute_of_day = 0;

    static constexpr AlertOffset minutes_before(std::int32_t minutes) { return {Kind::MinutesBefore, minutes, 0}; }

    static constexpr AlertOffset days_before_at(std::int32_t days, TimeOfDay time)
    {
        return {Kind::DaysBeforeAt, days, time.minute_of_day()};
    }

    static constexpr AlertOffset months_before_at(std::int32_t months, TimeOfDay time)
    {
        return {Kind::MonthsBeforeAt, months, time.minute_of_day()};
    }

    bool operator==(const AlertOffset&) const = default;
};

inline constexpr std::int32_t max_alert_minutes = 28 * minutes_per_day;
inline constexpr std::int32_t max_alert_days = 365;
inline constexpr std::int32_t max_alert_months = 12;

/// How an alert comes back until it is answered.
struct Again {
    std::uint32_t every = 5; ///< minutes
    std::uint32_t times = 10;

    static constexpr auto json_form()
    {
        return json::record("Again", json::field("Every", &Again::every), json::field("Times", &Again::times));
    }

    bool operator==(const Again&) const = default;
};

/// Reads the text form, "1d 09:00" or "2m 18:30"; fails with "not an alert: <text>".
Result<AlertOffset> parse_alert_text(std::string_view text);

/// In JSON an alert is its number of minutes or its text form; a text that is no alert fails the read.
json::Status from_json(json::Node node, AlertOffset& alert);
void to_json(json::Writer& writer, const AlertOffset& alert);

/// A stored list of alerts. Reading one leaves out the texts that are no alert.
struct AlertList : std::vector<AlertOffset> {
    AlertList() = default;
    AlertList(std::vector<AlertOffset> alerts)
        : vector(std::move(alerts))
    {}
};

json::Status from_json(json::Node node, AlertList& alerts);

/// Adds the alert that one stored value names, if it names one. Fails only for a value of the wrong kind.
json::Status read_stored_alert(json::Node node, std::vector<AlertOffset>& alerts);

/// The alert as an item of that kind keeps it; none when it is outside that kind's limits.
std::optional<AlertOffset> normalize_alert(AlertOffset alert, ItemKind kind);

/// The time `minutes` before `time` on `clock`, or after it for negative minutes: whole days on the
/// clock, and the minutes left real time. Without a clock, all of it on the wall clock.
DateTime minutes_earlier(DateTime time, std::int64_t minutes, std::optional<zones::Zone> clock);

/// When the alert fires for an occurrence that starts at `start`, as `clock` shows it. Whole days before
/// follow the clock, as do the days and months of an alert at a time of day; the minutes left of a lead
/// are real time before that point, so that "1 hour before" is an hour before across a change of clocks.
/// A time that the clock skips or repeats is read as `zones::zone_to_utc` reads it. Without a clock
/// (an all-day event's, which are days and times of day anywhere) all of it follows the wall clock.
/// A lead that ends in the stretch that a clock turned back shows twice can end in its second pass, which
/// this reading does not tell from the first: `alert_moment` does.
DateTime alert_time(AlertOffset alert, DateTime start, std::optional<zones::Zone> clock);

/// The moment at which `alert_time`'s alert rings. None without a clock, or where the start or the alert's
/// time of day is a reading that the clock never shows and no moment can be had: then the wall clock's
/// reading is all there is.
std::optional<Instant> alert_moment(AlertOffset alert, DateTime start, std::optional<zones::Zone> clock);

/// The minutes by which the alert precedes a start on a clock that never changes: what a calendar file
/// writes, whole days and the minutes left.
std::int64_t lead_minutes(AlertOffset alert, DateTime start);

/// The most seconds by which the alert can precede a start.
std::int64_t alert_lead(AlertOffset alert);

/// Puts alerts in alert order, the one that fires closest to `start` first, and drops repeats.
void sort_alerts(std::vector<AlertOffset>& alerts, DateTime start);

/// The alerts that an item of that kind keeps of these, in alert order.
std::vector<AlertOffset> normalize_alerts(std::vector<AlertOffset> alerts, ItemKind kind, DateTime start);

/// The most alerts that an item keeps of what others wrote (a calendar file, another member of a shared label):
/// people set a few, and the form lists each.
inline constexpr std::size_t most_alerts = 100;

/// Keeps the `most_alerts` of alerts in alert order that fire closest to the start, and answers how many went.
std::size_t keep_most_alerts(std::vector<AlertOffset>& alerts);

} // namespace tavix::core
