#include "ics/event.h"

#include "base/text.h"
#include "core/occurrences.h"
#include "ics/description.h"
#include "ics/leaving_out.h"
#include "ics/repeat.h"
#include "ics/rule.h"
#include "ics/stamps.h"
#include "ics/time_reader.h"
#include "ics/values.h"
#include "zones/places.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tavix::ics {
namespace {

/// How many years a series without an end must keep the clock that its calendar describes.
constexpr std::int64_t years_without_end = 10;
/// The most starts of one counted series that are walked to find its last: those of three years of
/// days. A longer series is taken to have no end.
constexpr std::size_t max_counted_starts = 1100;

/// The zone on whose clock an event is kept, and the country that it lies in.
struct EventClock {
    zones::Zone zone;
    std::optional<std::string_view> country;
};

/// A floating start is on the clock of the zone that its calendar names, when it names one.
std::optional<zones::Zone> floating_zone(const Property& start, const ZoneTable& table, Years years)
{
    const auto value = text::trim(start.value);
    const bool is_floating = !is_utc_stamp(value) && !parse_date_stamp(value);
    return is_floating ? table.calendar_zone(years) : std::nullopt;
}

std::optional<EventClock> event_zone(const Property& start, const ZoneTable& table, Years years)
{
    const auto tzid = tzid_of(start);
    const auto zone = tzid ? table.zone_of(*tzid, years) : floating_zone(start, table, years);
    const auto country = zone ? zones::zone_country(zone->name()) : std::nullopt;
    return country ? std::optional(EventClock{*zone, country}) : std::nullopt;
}

/// How long an event given by a duration lasts.
enum class Lasting : std::uint8_t {
    /// As a single event: the duration's days on the clock that its start is written on, its hours real time.
    OnItsOwn,
    /// As long on its clock as the first of its series: most occurrences meet no change of clocks.
    AsItsFirst,
};

/// The times of one VEVENT on its clock.
class EventTimes {
public:
    EventTimes(const Component& vevent, const ZoneTable& table, zones::Zone clock, Years years)
        : m_vevent(vevent)
        , m_table(table)
        , m_clock(clock)
        , m_years(years)
    {}

    TimeReader reader(const Property& property) const { return {property, m_table, m_clock, m_years}; }

    zones::Zone clock() const { return m_clock; }

    std::optional<DateTime> time_of(std::string_view name) const
    {
        const auto* property = find_property(m_vevent, name);
        const auto when = property ? reader(*property).parse_when(property->value) : std::nullopt;
        return when ? std::optional(when->local) : std::nullopt;
    }

    /// The end as an item keeps it: none unless it is after the start, and for an all-day event its last day.
    std::optional<DateTime> end(const When& start, Lasting lasting) const
    {
        const auto written = find_property(m_vevent, "DTEND") ? time_of("DTEND") : end_by_duration(start, lasting);
        if (!written)
            return std::nullopt;
        const auto end = start.is_date ? *written - seconds_per_day : *written;
        return end > start.local && fits_a_stamp(end) ? std::optional(end) : std::nullopt;
    }

    /// The values of every EXDATE.
    std::vector<When> exclusions() const
    {
        std::vector<When> named;
        for_each_value("EXDATE", [&](const Property&, const TimeReader& values, std::string_view value) {
            if (const auto when = values.parse_when(value))
                named.push_back(*when);
        });
        return named;
    }

    /// The starts that RDATE adds: dates of an all-day event, as written, and date-times or periods of a
    /// timed one. `not_kept` counts the values that give none. `alerts_at` gives the alerts of each, from
    /// the reader of its value and the start as written.
    std::vector<ExtraStart> extra_starts(const When& start, std::size_t& not_kept, const auto& alerts_at) const
    {
        std::vector<ExtraStart> starts;
        for_each_value("RDATE", [&](const Property& property, const TimeReader& values, std::string_view value) {
            const auto written_start = text::take_until(value, '/');
            const auto when = values.parse_when(written_start);
            if (!when || (when->is_date && !start.is_date)) {
                ++not_kept;
                return;
            }
            ExtraStart extra{.start = start.is_date ? DateTime(Date(when->written)) : when->local};
            if (!start.is_date)
                extra.end = period_end(values, value, *when);
            extra.alerts = alerts_at(
                values,
                When{.local = extra.start, .written = when->written, .is_date = start.is_date, .is_utc = when->is_utc},
                extra.end);
            const auto instant = TimeReader(property, m_table, zones::Zone::utc(), m_years).parse_when(written_start);
            extra.key = time_stamp(instant ? instant->local : extra.start);
            starts.push_back(std::move(extra));
        });
        return starts;
    }

private:
    /// Calls `use` with the reader of each named property and each of its comma-separated values.
    void for_each_value(std::string_view name, const auto& use) const
    {
        for (const auto& property : m_vevent.properties) {
            if (property.name != name)
                continue;
            const auto values = reader(property);
            for (auto rest = property.value; !rest.empty();)
                use(property, values, text::take_until(rest, ','));
        }
    }

    /// The end of a PERIOD value, "start/end" or "start/duration", when it comes after `start`, a start kept as an
    /// event of its own.
    std::optional<DateTime> period_end(const TimeReader& values, std::string_view period, const When& start) const
    {
        if (period.empty())
            return std::nullopt;
        const auto duration = parse_duration_parts(period);
        const auto end = duration ? std::optional(after(values, start, *duration, Lasting::OnItsOwn))
                                  : values.parse_when(period).and_then([](const When& when) {
                                        return when.is_date ? std::nullopt : std::optional(when.local);
                                    });
        return end > start.local && fits_a_stamp(*end) ? end : std::nullopt;
    }

    std::optional<DateTime> end_by_duration(const When& start, Lasting lasting) const
    {
        const auto* property = find_property(m_vevent, "DURATION");
        const auto duration = property ? parse_duration_parts(property->value) : std::nullopt;
        if (!duration)
            return std::nullopt;
        const auto* dtstart = find_property(m_vevent, "DTSTART");
        return dtstart ? after(reader(*dtstart), start, *duration, lasting) : start.local + duration->total().count();
    }

    /// A time on the event's clock a duration after a start that `values` reads. The days of a duration go by the
    /// clock that the start is written on, its hours and minutes are real time, so that twelve hours from 22:00 end
    /// at 11:00 where the clock goes on an hour at night. A start in UTC or in a zone of no country is kept on
    /// another clock, whose days may be longer or shorter. A floating start has no real time but the clock's.
    DateTime after(const TimeReader& values, const When& start, const DurationParts& duration, Lasting lasting) const
    {
        const auto on_clock = start.local + duration.total().count();
        if (start.is_date || !fits_a_stamp(on_clock) || values.is_floating(start.is_utc) ||
            (lasting == Lasting::AsItsFirst && values.is_on_event_clock(start.is_utc)))
            return on_clock;
        const auto day = values.instant_as_written(start.written + duration.days * seconds_per_day, start.is_utc);
        if (!day)
            return on_clock;
        // Where the clock goes back within those hours, the end may read no later than the start.
        const auto end = m_clock.clock_at(*day + std::chrono::seconds(duration.seconds));
        return end > start.local ? end : on_clock;
    }

    const Component& m_vevent;
    const ZoneTable& m_table;
    zones::Zone m_clock;
    Years m_years;
};

/// What the trigger of an alarm is measured from.
struct AlarmBase {
    const Component& vevent;
    const EventTimes& times;
    const When& start;
    /// As the item keeps it: the last day of an all-day event.
    std::optional<DateTime> end;
    /// The item repeats, by a rule that it follows or by extra dates; a series whose rule is not followed
    /// is its first time alone.
    bool keeps_repeating = false;
    /// A start that RDATE adds, kept as an event of its own: its value's reader. Its alarms count from
    /// that value as written, in place of DTSTART.
    const TimeReader* extra_start = nullptr;

    bool repeats() const { return find_property(vevent, "RRULE") || find_property(vevent, "RDATE"); }

    /// The end is a day after the start of an all-day event without a longer one, and the start of a
    /// timed event without one.
    std::int64_t seconds_to_end() const
    {
        return end.value_or(start.local) - start.local + (start.is_date ? seconds_per_day : 0);
    }
};

/// When an alarm rings, in seconds after the start.
struct Trigger {
    std::int64_t offset = 0;
    /// It names a time of its own rather than a time before or after the event.
    bool at_a_time = false;
    /// The instant at which it rings, for a timed event that does not repeat, or for a time of its own.
    std::optional<Instant> instant;
};

/// The lead of an alert that rings at `at` for a start on `clock`, as alerts reckon one: whole days
/// back on the clock, then the seconds left exactly, which across a change of clocks are not those
/// that the clock shows between the two.
std::optional<std::int64_t> lead_on_clock(DateTime start, Instant at, zones::Zone clock)
{
    const auto days_shown = (start - clock.clock_at(at)) / seconds_per_day;
    for (auto days = days_shown + 1; days >= std::max<std::int64_t>(days_shown - 1, 0); --days) {
        const auto day_back = zones::zone_to_utc(clock, start - days * seconds_per_day);
        const auto rest = day_back ? std::chrono::floor<std::chrono::seconds>(*day_back - at).count() : -1;
        if (rest >= 0 && rest < seconds_per_day)
            return days * seconds_per_day + rest;
    }
    return std::nullopt;
}

bool is_value(std::optional<std::string_view> value, std::string_view expected)
{
    return value && text::equal_ignoring_ascii_case(text::trim(*value), expected);
}

/// When an alarm on a timed event that does not repeat rings, a duration from its start or end: the
/// duration's days go by the clock that the time is written on, its hours and minutes are real time.
/// That clock may not be the event's, which then keeps an alert that rings at the same time. A series'
/// occurrences meet the changes of clocks each in its own way, so that none serves for all.
std::optional<Instant> ring_as_written(const AlarmBase& base, bool from_end, const DurationParts& duration)
{
    if (base.start.is_date || base.keeps_repeating)
        return std::nullopt;
    if (base.extra_start != nullptr) {
        // Its end is the one that it keeps, on the event's clock, which may not be the clock that it is written on.
        const auto end =
            from_end && base.end ? base.extra_start->as_written(*base.end, base.start.is_utc) : std::nullopt;
        const auto from = end.value_or(base.start.written + (from_end ? base.seconds_to_end() : 0));
        const auto day =
            base.extra_start->instant_as_written(from + duration.days * seconds_per_day, base.start.is_utc);
        return day.transform([&](Instant at) { return at + std::chrono::seconds(duration.seconds); });
    }
    const auto* property = find_property(base.vevent, from_end ? "DTEND" : "DTSTART");
    auto reader = property ? std::optional(base.times.reader(*property)) : std::nullopt;
    auto written = reader ? reader->parse_when(property->value) : std::nullopt;
    auto real_seconds = duration.seconds;
    if (from_end && !written) {
        // An end given by DURATION is that far on the start's clock, which may not be the event's.
        property = find_property(base.vevent, "DTSTART");
        reader = property ? std::optional(base.times.reader(*property)) : std::nullopt;
        written = reader ? reader->parse_when(property->value) : std::nullopt;
        // Its days go by that clock and its hours are real time, as the end's own, but for a floating start.
        const auto* length = find_property(base.vevent, "DURATION");
        const auto lasting = length && base.end ? parse_duration_parts(length->value) : std::nullopt;
        if (written && lasting && !reader->is_floating(written->is_utc)) {
            written->written = written->written + lasting->days * seconds_per_day;
            real_seconds += lasting->seconds;
        } else if (written) {
            written->written = written->written + (lasting ? lasting->total().count() : base.seconds_to_end());
        }
    }
    if (!written || written->is_date)
        return std::nullopt;
    const auto day = reader->instant_as_written(written->written + duration.days * seconds_per_day, written->is_utc);
    if (!day)
        return std::nullopt;
    return *day + std::chrono::seconds(real_seconds);
}

/// A trigger is relative to the start or the end of the event, or a time of its own, which rings once
/// and so only for an event that does not repeat. An alarm that does nothing, which some programs
/// write to stand in for their default alarms, has none.
///
/// Where the trigger names its instant, it is measured from the start's in real time: the clock may
/// skip the start, or the end as written lie a day of another length from it than on the event's clock.
Trigger measured_from_start(Trigger ring, const AlarmBase& base)
{
    const auto* dtstart = find_property(base.vevent, "DTSTART");
    const auto start = dtstart && ring.instant && base.extra_start == nullptr
                           ? base.times.reader(*dtstart).instant_at(dtstart->value)
                           : std::nullopt;
    if (start)
        ring.offset = std::chrono::floor<std::chrono::seconds>(*ring.instant - *start).count();
    return ring;
}

std::optional<Trigger> read_trigger(const Component& valarm, const AlarmBase& base)
{
    const auto* trigger = find_property(valarm, "TRIGGER");
    const auto* action = find_property(valarm, "ACTION");
    if (!trigger || (action && is_value(action->value, "NONE")))
        return std::nullopt;

    // The value's own form tells a time from a duration: some programs leave VALUE=DATE-TIME out of a
    // time, or give it to a duration, and other readers take each as what it is.
    const auto duration = parse_duration_parts(trigger->value);
    if (!duration) {
        const auto reader = base.times.reader(*trigger);
        const auto at = base.repeats() ? std::nullopt : reader.parse_when(trigger->value);
        if (!at || at->is_date)
            return std::nullopt;
        // An all-day event's alerts are days and times of day on any clock.
        const auto instant = base.start.is_date ? std::nullopt : reader.instant_at(trigger->value);
        return measured_from_start({.offset = at->local - base.start.local, .at_a_time = true, .instant = instant},
                                   base);
    }
    const auto related = find_param(*trigger, "RELATED");
    const bool from_end = is_value(related, "END");
    if (related && !from_end && !is_value(related, "START"))
        return std::nullopt;
    const Trigger ring{.offset = (from_end ? base.seconds_to_end() : 0) + duration->total().count(),
                       .instant = ring_as_written(base, from_end, *duration)};
    return from_end ? measured_from_start(ring, base) : ring;
}

/// An alert rings at or before the start. An all-day event may ring later on its own day.
bool rings_after_start(const Trigger& trigger, const AlarmBase& base)
{
    return trigger.offset > (base.start.is_date ? seconds_per_day - 1 : 0);
}

std::optional<core::AlertOffset> read_alarm(const Trigger& trigger, const AlarmBase& base)
{
    const auto clock = base.times.clock();
    const auto lead = trigger.instant ? lead_on_clock(base.start.local, *trigger.instant, clock) : std::nullopt;
    // Across a change of clocks a time may lie a whole number of days and a day back, which only a time
    // of day can say.
    const auto minutes = lead.value_or(-trigger.offset) / seconds_per_minute;
    if ((lead || !trigger.instant) && minutes <= core::max_alert_minutes)
        return core::AlertOffset::minutes_before(static_cast<std::int32_t>(minutes));
    // Further ahead, an alert counts days back to a time of day, which is what such an alarm is on the
    // event's clock.
    const auto at = trigger.instant ? clock.clock_at(*trigger.instant) : base.start.local + trigger.offset;
    const auto days = Date(base.start.local) - Date(at);
    if (days <= core::max_alert_days)
        return core::AlertOffset::days_before_at(static_cast<std::int32_t>(days), time_of(at));
    // A year back is a day more than that when a 29 February lies between.
    const auto a_year_before = core::AlertOffset::months_before_at(core::max_alert_months, time_of(at));
    if (core::alert_time(a_year_before, base.start.local, std::nullopt) == at)
        return a_year_before;
    // A time of its own further ahead than any alert can be is none that the event can keep.
    if (trigger.at_a_time)
        return std::nullopt;
    return core::AlertOffset::minutes_before(core::max_alert_minutes);
}

/// The event's alerts, in alert order. Counts in `after_start` the alarms that ring too late for one, and in
/// `over_most` those beyond the most that it keeps, which ring furthest ahead.
std::vector<core::AlertOffset> read_alerts(const AlarmBase& base, std::size_t& after_start, std::size_t& over_most)
{
    std::vector<core::AlertOffset> alerts;
    for (const auto& child : base.vevent.children) {
        const auto trigger = child.name == "VALARM" ? read_trigger(child, base) : std::nullopt;
        if (!trigger)
            continue;
        if (rings_after_start(*trigger, base))
            ++after_start;
        else if (const auto alert = read_alarm(*trigger, base))
            alerts.push_back(*alert);
    }
    core::sort_alerts(alerts, base.start.local);
    over_most += core::keep_most_alerts(alerts);
    return alerts;
}

std::string first_characters(std::string_view text, std::size_t most = core::most_line_characters)
{
    return std::string(text::shortened(text, most));
}

std::string description_of(const Component& vevent, Descriptions descriptions)
{
    auto description = text_value(vevent, "DESCRIPTION").value_or("");
    if (descriptions == Descriptions::MayBeHtml)
        description = clean_description(std::move(description));
    return first_characters(strip_meeting_block(std::move(description)), core::most_description_characters);
}

void read_texts(const Component& vevent, core::Item& item)
{
    item.title = first_characters(text_value(vevent, "SUMMARY").value_or("(No title)"));
    item.description = description_of(vevent, Descriptions::MayBeHtml);
    item.event->location = first_characters(text_value(vevent, "LOCATION").value_or(""));
}

/// When this revision of the event was written: LAST-MODIFIED, else DTSTAMP.
std::optional<DateTime> revised_at(const Component& vevent)
{
    const auto* stamp = find_property(vevent, "LAST-MODIFIED");
    if (!stamp)
        stamp = find_property(vevent, "DTSTAMP");
    const auto value = stamp ? text::trim(stamp->value) : "";
    return parse_time_stamp(without_utc_mark(value));
}

std::int32_t sequence_of(const Component& vevent)
{
    const auto* sequence = find_property(vevent, "SEQUENCE");
    return sequence ? text::to_number<std::int32_t>(text::trim(sequence->value)).value_or(0) : 0;
}

/// Takes the starts that an EXDATE names out of those that RDATE adds. A value names only a start on its own date,
/// so each start is held against the values of that date alone: a file may list hundreds of thousands of each.
void leave_out_named(std::vector<ExtraStart>& extra_starts, const std::vector<When>& exclusions,
                     const core::Item& series, zones::Zone clock)
{
    if (exclusions.empty())
        return;
    std::vector<std::pair<Date, const When*>> by_date;
    by_date.reserve(exclusions.size());
    for (const auto& named : exclusions)
        by_date.emplace_back(Date(series.is_all_day() ? named.written : named.local), &named);
    const auto earlier = [](const auto& one, const auto& other) { return one.first < other.first; };
    std::ranges::sort(by_date, earlier);
    std::erase_if(extra_starts, [&](const ExtraStart& extra) {
        const auto [from, to] =
            std::equal_range(by_date.begin(), by_date.end(), std::pair(Date(extra.start), nullptr), earlier);
        return std::any_of(from, to,
                           [&](const auto& entry) { return names_start(*entry.second, series, extra.start, clock); });
    });
}

/// Whether an event's RRULE is read, or the event kept as its first time alone.
enum class Rrule { Followed, Left };

/// Whether the event has a rule that differs from `first`. Its starts are those of all its rules
/// together, which no item can hold.
bool has_other_rules(const Component& vevent, const Property& first)
{
    return std::ranges::any_of(vevent.properties, [&](const Property& property) {
        return property.name == "RRULE" &&
               !text::equal_ignoring_ascii_case(text::trim(property.value), text::trim(first.value));
    });
}

/// The event with its times on the clock of `clock`, or of the PC without one.
std::optional<ParsedEvent> read_event(const Component& vevent, const Property& dtstart, const ZoneTable& table,
                                      const std::optional<EventClock>& clock, zones::Zone pc_zone,
                                      zones::Zone floating_clock, Years years, Rrule rrule = Rrule::Followed)
{
    const auto times_clock = clock ? clock->zone : pc_zone;
    // The clock whose skipped starts the file's times name.
    const auto starts_clock = clock ? clock->zone : floating_clock;
    const EventTimes times(vevent, table, times_clock, years);
    const auto start_reader = times.reader(dtstart);
    const auto start = start_reader.parse_when(dtstart.value);
    if (!start)
        return std::nullopt;

    ParsedEvent parsed;
    auto& item = parsed.item;
    item.due = start->local;
    item.event = core::EventPart{.all_day = start->is_date};
    if (clock && !start->is_date) {
        item.zone = clock->zone;
        item.country = clock->country;
    }
    read_texts(vevent, item);

    if (const auto* rule = find_property(vevent, "RRULE"); rule && has_other_rules(vevent, *rule)) {
        parsed.simplified = true;
    } else if (rule && rrule == Rrule::Followed) {
        const auto followed = repeat_from_rule(rule->value, {*start, start_reader, times.reader(*rule)}, item);
        parsed.simplified = followed == Followed::Not;
        parsed.without_leap_days = followed == Followed::AllButLeapDays;
    }
    // A series whose rule is not followed is its first time alone, which lasts as a single event does; a change of
    // the rest of a series goes on as one.
    parsed.recurrence_id = find_property(vevent, "RECURRENCE-ID");
    parsed.this_and_future =
        parsed.recurrence_id && is_value(find_param(*parsed.recurrence_id, "RANGE"), "THISANDFUTURE");
    const bool keeps_repeating = item.repeats() || find_property(vevent, "RDATE") || parsed.this_and_future;
    item.event->end = times.end(*start, keeps_repeating ? Lasting::AsItsFirst : Lasting::OnItsOwn);
    item.alerts = read_alerts(
        {.vevent = vevent, .times = times, .start = *start, .end = item.event->end, .keeps_repeating = keeps_repeating},
        parsed.alarms_after_start, parsed.alarms_over_most);
    const auto exclusions = times.exclusions();
    for (const auto& named : exclusions)
        parsed.exclusions_not_kept += leave_out_occurrence(item, named, starts_clock) ? 0 : 1;
    const auto length = item.event->end.value_or(item.due) - item.due;
    const auto alerts_at = [&](const TimeReader& reader, const When& extra, std::optional<DateTime> end) {
        std::size_t after_start = 0; // counted for the series
        std::size_t over_most = 0;
        return read_alerts({.vevent = vevent,
                            .times = times,
                            .start = extra,
                            .end = end.value_or(extra.local + length),
                            .extra_start = &reader},
                           after_start, over_most);
    };
    parsed.extra_starts = times.extra_starts(*start, parsed.extra_dates_not_kept, alerts_at);
    leave_out_named(parsed.extra_starts, exclusions, item, starts_clock);
    parsed.recurrence = times.time_of("RECURRENCE-ID");
    parsed.uid = text_value(vevent, "UID").value_or("");
    parsed.cancelled = is_cancelled(vevent);
    parsed.sequence = sequence_of(vevent);
    parsed.revised = revised_at(vevent);
    parsed.years = years;
    return parsed;
}

/// Whether an event read on the PC's clock starts and ends at the moments that its reading in UTC does.
bool is_at_the_same_moments(const core::Item& on_pc, const core::Item& in_utc, zones::Zone pc_zone)
{
    const auto same = [&](std::optional<DateTime> on_the_pc, std::optional<DateTime> utc) {
        if (!on_the_pc || !utc)
            return on_the_pc.has_value() == utc.has_value();
        return zones::zone_to_utc(pc_zone, *on_the_pc) == zones::utc_instant(*utc);
    };
    return same(on_pc.due, in_utc.due) && same(on_pc.event->end, in_utc.event->end);
}

/// Whether the description gives every start of a series on UTC's clock the offset of the first,
/// written at `first`, within ten years and as many starts as a counted series may walk.
bool keeps_first_offset(const core::Item& series, DateTime first, const ZoneRules& rules)
{
    const auto offset = first - series.due;
    core::Occurrences walk(series, series.due);
    for (std::size_t step = 0; step < max_counted_starts; ++step) {
        const auto start = walk.next();
        if (!start || start->year() >= series.due.year() + years_without_end)
            return true;
        if (rules.offset_at(*start + offset) != offset)
            return false;
    }
    return false;
}

std::optional<ParsedEvent> read_in_years(const Component& vevent, const Property& dtstart, const ZoneTable& table,
                                         zones::Zone pc_zone, zones::Zone floating_clock, Years years)
{
    const auto zone = event_zone(dtstart, table, years);
    // A series on the PC's clock would drift an hour from the clock that its file names whenever the
    // two change on different dates, so it keeps that clock even where it lies in no country. A single
    // event needs none.
    const bool is_utc = is_utc_stamp(text::trim(dtstart.value));
    const auto tzid = tzid_of(dtstart);
    if (zone || !find_property(vevent, "RRULE")) {
        auto event = read_event(vevent, dtstart, table, zone, pc_zone, floating_clock, years);
        // A time in UTC that the PC's clock shows twice, in its second pass, would be read there as the first.
        if (auto on_utc = event && !zone && is_utc
                              ? read_event(vevent, dtstart, table, EventClock{zones::Zone::utc(), std::nullopt},
                                           pc_zone, floating_clock, years)
                              : std::nullopt;
            on_utc && !is_at_the_same_moments(event->item, on_utc->item, pc_zone))
            event = std::move(on_utc);
        // A change of the rest of a series goes on as a series, on the clock that one written so keeps.
        const auto clock =
            event && !zone && event->this_and_future ? table.series_clock(tzid, is_utc, years) : std::nullopt;
        if (const auto on_clock = clock ? read_event(vevent, dtstart, table, EventClock{*clock, std::nullopt}, pc_zone,
                                                     floating_clock, years)
                                        : std::nullopt)
            event->on_series_clock = on_clock->item;
        if (event && !event->item.zone && !event->item.is_all_day())
            event->names_moments_on_pc_clock = !TimeReader(dtstart, table, pc_zone, years).is_floating(is_utc);
        return event;
    }
    const auto clock = table.series_clock(tzid, is_utc, years);
    if (!clock) {
        auto series = read_event(vevent, dtstart, table, zone, pc_zone, floating_clock, years);
        if (!series || !series->item.repeats() || !tzid || !table.is_clock_of_its_own(*tzid, years))
            return series;
        // The PC's clock would drift from one that changes as no zone does. UTC's follows the series
        // while the description keeps one offset; otherwise it is its first time alone wherever the PC is.
        const EventClock utc{zones::Zone::utc(), std::nullopt};
        auto on_utc = read_event(vevent, dtstart, table, utc, pc_zone, floating_clock, years);
        const auto first = TimeReader(dtstart, table, zones::Zone::utc(), years).parse_when(dtstart.value);
        if (on_utc && first && on_utc->item.repeats() &&
            keeps_first_offset(on_utc->item, first->written, *table.rules(*tzid)))
            return on_utc;
        auto single = read_event(vevent, dtstart, table, zone, pc_zone, floating_clock, years, Rrule::Left);
        if (single)
            single->simplified = true;
        return single;
    }
    // UTC lies in no country.
    const auto country = *clock == zones::Zone::utc() ? std::nullopt : zones::zone_country(clock->name());
    auto series = read_event(vevent, dtstart, table, EventClock{*clock, country}, pc_zone, floating_clock, years);
    if (!series || series->item.repeats())
        return series;
    // A series that does not repeat on its own clock is its first time alone wherever the PC is, kept
    // like a single event.
    auto single = read_event(vevent, dtstart, table, zone, pc_zone, floating_clock, years, Rrule::Left);
    if (single)
        single->simplified = series->simplified;
    return single;
}

/// The year of a counted series' last start, when it comes within `walked` starts and ten years.
std::optional<std::int64_t> last_counted_year(const core::Item& series, std::int64_t first, std::size_t walked)
{
    auto last = first;
    core::Occurrences walk(series, series.due);
    for (std::size_t step = 0; step <= walked; ++step) {
        const auto start = walk.next();
        if (!start)
            return last;
        if (step == walked || start->year() >= first + years_without_end)
            return std::nullopt;
        last = start->year();
    }
    return std::nullopt;
}

/// The years of an event's occurrences: a series runs to its UNTIL or its last counted start, and one
/// without an end, or with an end beyond ten years, for ten years. They matter only for a zone that
/// the calendar describes, and a count needs the series itself, read over its first year.
Years years_of(const Component& vevent, const Property& dtstart, const ZoneTable& table, zones::Zone pc_zone,
               zones::Zone floating_clock)
{
    const auto first = written_year(dtstart.value);
    const Years without_end{first, first + years_without_end - 1};
    const auto* property = find_property(vevent, "RRULE");
    const auto tzid = tzid_of(dtstart);
    if (!property || !tzid || !table.is_matched(*tzid))
        return property ? without_end : Years{first, first};

    const auto rule = parse_rule(property->value);
    if (!rule)
        return {first, first};
    if (rule->until)
        return {first, std::clamp(written_year(*rule->until), first, without_end.last)};
    if (!rule->count)
        return without_end;
    const auto first_year = read_in_years(vevent, dtstart, table, pc_zone, floating_clock, {first, first});
    if (!first_year || !first_year->item.repeats())
        return {first, first};
    const auto walked = table.take_counted_starts(std::min<std::size_t>(*rule->count, max_counted_starts));
    return {first, last_counted_year(first_year->item, first, walked).value_or(without_end.last)};
}

} // namespace

bool is_cancelled(const Component& vevent)
{
    const auto* status = find_property(vevent, "STATUS");
    return status && text::equal_ignoring_ascii_case(text::trim(status->value), "CANCELLED");
}

std::optional<ParsedEvent> parse_event(const Component& vevent, const ZoneTable& table, zones::Zone pc_zone,
                                       zones::Zone floating_clock, Descriptions descriptions)
{
    // A calendar that says what it is for may leave out an event's start. A time of a series written
    // apart without one keeps the start that it replaces, so that a cancelled one still takes it out.
    const auto* dtstart = find_property(vevent, "DTSTART");
    if (!dtstart)
        dtstart = find_property(vevent, "RECURRENCE-ID");
    if (!dtstart)
        return std::nullopt;
    auto event = read_in_years(vevent, *dtstart, table, pc_zone, floating_clock,
                               years_of(vevent, *dtstart, table, pc_zone, floating_clock));
    if (event && descriptions == Descriptions::AsTyped) {
        event->item.description = description_of(vevent, descriptions);
        if (event->on_series_clock)
            event->on_series_clock->description = event->item.description;
    }
    return event;
}

} // namespace tavix::ics
