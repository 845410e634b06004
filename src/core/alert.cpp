/*
 * Converts alert offsets between text, JSON and moments in time, and keeps lists of them within
 * limits and in order. A value read from text or JSON is checked against its item's kind by
 * normalize_alert. alert_moment then turns it into an instant, and alert_time into a clock
 * reading, with plain wall clock arithmetic where no instant can be had. For lists,
 * normalize_alerts filters and then sorts, and keep_most_alerts relies on that order because it
 * cuts from the end.
 */
#include "core/alert.h"

#include "base/civil_text.h"
#include "base/json.h"
#include "base/text.h"
#include "core/day_rules.h"

#include <algorithm>

namespace tavix::core {

namespace {

using Kind = AlertOffset::Kind;

// Splits "1d 09:00" at the space and then "09:00" at the colon, each step running only if the one
// before succeeded. A time therefore implies that parts is set, which makes reading parts->first
// below valid.
std::optional<AlertOffset> read_alert_text(std::string_view text)
{
    const auto parts = text::split_once(text, ' ');
    const auto clock = parts ? text::split_once(parts->second, ':') : std::nullopt;
    const auto time = clock ? parse_hour_minute(clock->first, clock->second) : std::nullopt;
    if (!time)
        return std::nullopt;

    const auto head = parts->first;
    // With an empty head, size() - 1 wraps round to a huge length, which substr cuts back to an
    // empty text; the ends_with tests then refuse it. Zero days is accepted and means the day of
    // the start, while months begin at 1.
    const auto amount = text::to_number<std::uint16_t>(head.substr(0, head.size() - 1));
    if (amount && head.ends_with('d') && *amount <= max_alert_days)
        return AlertOffset::days_before_at(*amount, *time);
    if (amount && head.ends_with('m') && *amount >= 1 && *amount <= max_alert_months)
        return AlertOffset::months_before_at(*amount, *time);
    return std::nullopt;
}

// The smallest lead in minutes that each kind accepts. An all-day event goes down to 1 - 1440 =
// -1439, which is 23:59 on its own day; a timed event may alert at its start but not after.
std::int32_t least_minutes(ItemKind kind)
{
    switch (kind) {
    case ItemKind::Reminder: return 1; // its own time alerts anyway
    case ItemKind::AllDayEvent: return 1 - minutes_per_day;
    case ItemKind::TimedEvent: break;
    }
    return 0;
}

} // namespace

Result<AlertOffset> parse_alert_text(std::string_view text)
{
    if (const auto alert = read_alert_text(text))
        return *alert;
    return fail("not an alert: {}", text);
}

// A number sets the amount alone and leaves kind and minute_of_day as they were, so the caller
// passes a fresh AlertOffset to get minutes before. A text replaces the whole alert.
json::Status from_json(json::Node node, AlertOffset& alert)
{
    if (node.is(json::Kind::String)) {
        const auto parsed = parse_alert_text(node.text());
        if (!parsed)
            return json::mismatch(node, parsed.error().text);
        alert = *parsed;
    } else if (!json::read(node, alert.amount)) {
        return json::mismatch(node, "data did not match any variant of untagged enum AlertJson");
    }
    return {};
}

void to_json(json::Writer& writer, const AlertOffset& alert)
{
    if (alert.kind == Kind::MinutesBefore) {
        writer.integer(alert.amount);
        return;
    }
    // Gives the form that parse_alert_text reads back: 1 day with minute 540 becomes "1d 09:00".
    writer.string(std::to_string(alert.amount)
                      .append(alert.kind == Kind::DaysBeforeAt ? "d " : "m ")
                      .append(hour_minute_text(TimeOfDay::from_minutes(alert.minute_of_day))));
}

json::Status read_stored_alert(json::Node node, std::vector<AlertOffset>& alerts)
{
    AlertOffset alert;
    auto status = from_json(node, alert);
    if (status)
        alerts.push_back(alert);
    // A string counts as read even if it names no alert, so one unknown text does not cost the
    // whole list. Any other value passes on the status of its own read.
    return node.is(json::Kind::String) ? json::Status() : std::move(status);
}

json::Status from_json(json::Node node, AlertList& alerts)
{
    if (!node.is(json::Kind::Array))
        return json::invalid_type(node, "a sequence");
    // Cleared first, so that the result replaces earlier contents instead of adding to them.
    alerts.clear();
    for (const auto element : node.elements())
        TRY(read_stored_alert(element, alerts));
    return {};
}

std::optional<AlertOffset> normalize_alert(AlertOffset alert, ItemKind kind)
{
    if (alert.kind == Kind::MinutesBefore) {
        const bool in_range = alert.amount >= least_minutes(kind) && alert.amount <= max_alert_minutes;
        return in_range ? std::optional(alert) : std::nullopt;
    }
    if (alert.amount < 0 || alert.amount > max_alert_days || alert.minute_of_day < 0 ||
        alert.minute_of_day >= minutes_per_day)
        return std::nullopt;

    // An all-day event starts at midnight, so a day and a time say the same as a number of minutes.
    const auto minutes = alert.amount * minutes_per_day - alert.minute_of_day;
    if (kind == ItemKind::AllDayEvent && alert.kind == Kind::DaysBeforeAt && minutes <= max_alert_minutes)
        return AlertOffset::minutes_before(minutes);
    return alert;
}

namespace {

/// The moment `minutes` before `time` on `clock`: whole days on the clock, the minutes left real time.
std::optional<Instant> moment_earlier(DateTime time, std::int64_t minutes, zones::Zone clock)
{
    // Division truncates toward zero, so the remainder has the sign of the minutes: 1500 splits
    // into 1 day and 60 minutes, -1500 into -1 day and -60. The days are taken off the clock
    // reading before it becomes an instant, so "1 day before" 09:00 is 09:00 even across a change
    // of clocks.
    const auto days = minutes / minutes_per_day;
    const auto day_back = zones::zone_to_utc(clock, time - days * seconds_per_day);
    if (!day_back)
        return std::nullopt;
    return *day_back - std::chrono::minutes(minutes - days * minutes_per_day);
}

} // namespace

DateTime minutes_earlier(DateTime time, std::int64_t minutes, std::optional<zones::Zone> clock)
{
    const auto moment = clock ? moment_earlier(time, minutes, *clock) : std::nullopt;
    // A moment exists only if there was a clock, so the clock can be dereferenced here.
    return moment ? clock->clock_at(*moment) : time - minutes * seconds_per_minute;
}

std::optional<Instant> alert_moment(AlertOffset alert, DateTime start, std::optional<zones::Zone> clock)
{
    if (!clock)
        return std::nullopt;
    if (alert.kind == Kind::MinutesBefore)
        return moment_earlier(start, alert.amount, *clock);

    // An alert at a time of day comes no later than the start.
    const Date day(start);
    const auto date = alert.kind == Kind::DaysBeforeAt ? day - alert.amount : add_months(day, -alert.amount);
    const auto instant = zones::zone_to_utc(*clock, at_time(date, TimeOfDay::from_minutes(alert.minute_of_day)));
    const auto start_instant = zones::zone_to_utc(*clock, start);
    if (!instant || !start_instant)
        return std::nullopt;
    // Compares instants rather than readings, since readings can repeat or run backwards when the
    // clock is turned back. For a start at 08:00, an alert on the same day at 09:00 rings at
    // 08:00.
    return std::min(*start_instant, *instant);
}

DateTime alert_time(AlertOffset alert, DateTime start, std::optional<zones::Zone> clock)
{
    if (const auto moment = alert_moment(alert, start, clock))
        return clock->clock_at(*moment);
    // Reached without a clock, or when no instant could be found. The same rules now apply to
    // plain readings, including the one that an alert at a time of day is not later than the
    // start.
    if (alert.kind == Kind::MinutesBefore)
        return start - alert.amount * seconds_per_minute;
    const Date day(start);
    const auto date = alert.kind == Kind::DaysBeforeAt ? day - alert.amount : add_months(day, -alert.amount);
    return std::min(start, at_time(date, TimeOfDay::from_minutes(alert.minute_of_day)));
}

std::int64_t lead_minutes(AlertOffset alert, DateTime start)
{
    // Leaving out the clock makes the result independent of zones: for a start at 10:00, "1d
    // 09:00" leads by 25 hours, or 1500 minutes.
    return (start - alert_time(alert, start, std::nullopt)) / seconds_per_minute;
}

// An upper bound that needs no start. The extra day covers the times of day: "1d 00:00" before a
// start at 23:59 leads by almost 2 days, more than its amount alone. Months are all counted as 31
// days.
std::int64_t alert_lead(AlertOffset alert)
{
    constexpr std::int64_t longest_month = 31 * seconds_per_day;
    switch (alert.kind) {
    case Kind::DaysBeforeAt: return alert.amount * seconds_per_day + seconds_per_day;
    case Kind::MonthsBeforeAt: return alert.amount * longest_month + seconds_per_day;
    case Kind::MinutesBefore: break;
    }
    return alert.amount * seconds_per_minute;
}

void sort_alerts(std::vector<AlertOffset>& alerts, DateTime start)
{
    // Alerts with the same lead are ordered by their greatest possible lead. For a start at 10:00,
    // both 1500 minutes and "1d 09:00" lead by 1500, and the minutes come first because their
    // bound is 25 hours against 2 days.
    const auto order = [&](AlertOffset alert) { return std::pair(lead_minutes(alert, start), alert_lead(alert)); };
    if (!std::ranges::is_sorted(alerts, {}, order)) // spares the buffer that a stable sort allocates
        std::ranges::stable_sort(alerts, {}, order);
    // unique compares neighbours only, so it has to follow the sort.
    alerts.erase(std::unique(alerts.begin(), alerts.end()), alerts.end());
}

std::vector<AlertOffset> normalize_alerts(std::vector<AlertOffset> alerts, ItemKind kind, DateTime start)
{
    // Compacts in place: end never passes the element being read, and the loop holds a copy of it,
    // so nothing is overwritten before it is used. Sorting waits until afterwards because
    // normalizing can turn two different spellings into equal alerts.
    auto end = alerts.begin();
    for (const auto alert : alerts) {
        if (const auto kept = normalize_alert(alert, kind))
            *end++ = *kept;
    }
    alerts.erase(end, alerts.end());
    sort_alerts(alerts, start);
    return alerts;
}

std::size_t keep_most_alerts(std::vector<AlertOffset>& alerts)
{
    if (alerts.size() <= most_alerts)
        return 0;
    const auto dropped = alerts.size() - most_alerts;
    // Cuts the tail, which in alert order holds the alerts furthest from the start. Of 130 alerts,
    // 100 stay and the answer is 30.
    alerts.resize(most_alerts);
    return dropped;
}

} // namespace tavix::core
