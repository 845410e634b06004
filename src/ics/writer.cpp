#include "ics/writer.h"

#include "core/day_rules.h"
#include "core/occurrences.h"
#include "ics/line_writer.h"
#include "ics/rule_parts.h"
#include "ics/rule_writer.h"
#include "ics/stamps.h"
#include "ics/zone_writer.h"
#include "zones/zone.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <map>
#include <set>

namespace tavix::ics {
namespace {

constexpr int past_months_listed = 12;
constexpr int future_months_listed = 24;
constexpr std::size_t max_listed_occurrences = 1000;
/// How many years after the later of its first and the present the zone of a series without an end
/// date is described: readers go on with the rules that it keeps at the end of them.
constexpr int zone_years_ahead = 30;

std::string utc_stamp(Instant instant)
{
    return time_stamp(zones::utc_clock(instant)) + 'Z';
}

std::string identity(const core::Item& item)
{
    return item.event && item.event->uid ? *item.event->uid : item.id.value_or("item");
}

/// What follows the name of a DTSTART or DTEND line: a date, a UTC time or a floating time.
std::string fixed_time(const core::Item& item, DateTime time)
{
    if (item.is_all_day())
        return ";VALUE=DATE:" + date_stamp(Date(time));
    const auto instant = item.zone ? zones::zone_to_utc(*item.zone, time) : std::nullopt;
    return ':' + (instant ? utc_stamp(*instant) : time_stamp(time));
}

/// The same for a series, which must name its zone to keep its hour through summer time.
std::string series_time(const core::Item& item, DateTime time)
{
    if (item.is_all_day() || !item.zone)
        return fixed_time(item, time);
    return fmt::format(";TZID={}:{}", item.zone->name(), time_stamp(time));
}

/// Whether the file can write a time on the item's clock: its year, in UTC where `fixed_time` gives
/// it so, has four digits.
bool is_writable(const core::Item& item, DateTime time)
{
    const auto instant = item.is_all_day() || !item.zone ? std::nullopt : zones::zone_to_utc(*item.zone, time);
    return fits_a_stamp(instant ? zones::utc_clock(*instant) : time);
}

/// The real time that an occurrence of an item in a zone lasts, where its clock shows its start and end.
std::optional<std::int64_t> seconds_in_reality(const core::Item& item, core::Span span)
{
    const auto start = zones::zone_to_utc(*item.zone, span.start);
    const auto end = zones::zone_to_utc(*item.zone, span.end);
    if (!start || !end)
        return std::nullopt;
    return std::chrono::duration_cast<std::chrono::seconds>(*end - *start).count();
}

/// Whether an occurrence lasts as long in real time as on its clock. Readers give each occurrence of a
/// series the real time between DTSTART and DTEND, and ours last as long on the clock as the first. A
/// floating time is on each reader's own clock, whose changes we cannot know.
bool lasts_as_long_in_reality(const core::Item& item, core::Span span)
{
    if (item.is_all_day())
        return true;
    if (!item.zone)
        return false;
    const auto seconds = seconds_in_reality(item, span);
    return !seconds || *seconds == span.seconds();
}

/// Whether an occurrence ends after it starts in real time. One that starts in a time that the clock
/// skips is read as the clock before the change would show it, which may be after its end.
bool ends_after_its_start(const core::Item& item, core::Span span)
{
    if (item.is_all_day() || !item.zone)
        return true;
    const auto seconds = seconds_in_reality(item, span);
    return !seconds || *seconds > 0;
}

/// A rule may have COUNT or UNTIL but not both, so a series with both is counted to its end date. An
/// end later than a stamp can write, as the close of 9999 is in UTC west of it, is none: some programs
/// end a series that goes on there.
std::string rule_end(const core::Item& item)
{
    if (!item.end_date)
        return item.times ? fmt::format(";COUNT={}", *item.times) : "";

    const DateTime day_after = *item.end_date + 1;
    if (item.times)
        return fmt::format(";COUNT={}", std::max<std::int64_t>(core::count_before(item, day_after), 1));
    if (!is_writable(item, day_after - 1))
        return "";
    const auto until = fixed_time(item, day_after - 1);
    return ";UNTIL=" + until.substr(until.find(':') + 1);
}

/// A lead as the calendar format reckons it: whole days on the clock of the event, as ours are, and the
/// minutes that are left exactly. "-P1D" rings at the same time the day before across a change of clocks.
std::string lead_text(std::int64_t minutes_before)
{
    const auto minutes = std::abs(minutes_before);
    auto text = fmt::format("{}P", minutes_before > 0 ? "-" : "");
    if (const auto days = minutes / minutes_per_day; days > 0)
        text += fmt::format("{}D", days);
    if (minutes % minutes_per_day != 0 || minutes == 0)
        text += fmt::format("T{}M", minutes % minutes_per_day);
    return text;
}

/// The clock on which a reader counts the days of an alarm's lead: that of the start as it is written.
enum class StartClock : std::uint8_t {
    /// The item's own, which the start names or is read on.
    Own,
    /// UTC's, whose days are all a day long.
    Utc,
};

/// The clock of a start that `fixed_time` writes.
StartClock fixed_clock(const core::Item& item, DateTime time)
{
    const bool in_utc = !item.is_all_day() && item.zone && zones::zone_to_utc(*item.zone, time);
    return in_utc ? StartClock::Utc : StartClock::Own;
}

/// The minutes by which the alert precedes the start. A start written in UTC has lost the change of
/// clocks that may lie between the two, so its lead is the real time between them.
std::int64_t lead_on(StartClock clock, const core::Item& item, core::AlertOffset alert, DateTime start)
{
    if (clock == StartClock::Own || !item.zone)
        return core::lead_minutes(alert, start);
    const auto starts_at = zones::zone_to_utc(*item.zone, start);
    const auto rings_at = core::alert_moment(alert, start, item.zone);
    if (!starts_at || !rings_at)
        return core::lead_minutes(alert, start);
    return std::chrono::duration_cast<std::chrono::minutes>(*starts_at - *rings_at).count();
}

/// The minutes before the start at which the item rings. A reminder also rings at its time.
std::set<std::int64_t> alarm_minutes(const core::Item& item, DateTime start, StartClock clock = StartClock::Own)
{
    std::set<std::int64_t> minutes;
    for (const auto& alert : item.alerts)
        minutes.insert(lead_on(clock, item, alert, start));
    if (!item.is_event())
        minutes.insert(0);
    return minutes;
}

/// A series of every few weeks on several weekdays counts its weeks from the week's first day, which
/// the display sets and may change, so Tavix reads back only such a series that keeps to its start's
/// weekday. It is written as one of those for each of its weekdays, which fall on the same dates
/// whichever day a week starts on, each with its share of the count and of the dates left out. None
/// for any other series.
std::vector<core::Item> series_of_each_weekday(const core::Item& item)
{
    const auto weekdays = core::rule_weekdays(item);
    const Date start(item.due);
    if (item.repeat != core::Repeat::Weekly || item.interval < 2 || weekdays.size() < 2 ||
        !core::is_rule_day(item, start))
        return {};

    std::vector<Date> firsts;
    for (const auto weekday : weekdays) {
        auto day = core::week_start(start, core::weeks_begin(item));
        while (weekday_of(day) != weekday)
            day = day + 1;
        firsts.push_back(day >= start ? day : day + days_per_week * item.interval);
    }
    std::ranges::sort(firsts);
    // The starts take the weekdays in turn, so each has every so many of the count.
    const auto turns = static_cast<std::int64_t>(firsts.size());
    std::vector<core::Item> series;
    for (std::int64_t turn = 0; turn < turns; ++turn) {
        const auto first = firsts[static_cast<std::size_t>(turn)];
        if ((item.times && *item.times <= turn) || (item.end_date && first > *item.end_date))
            break;
        auto& one = series.emplace_back(item);
        one.due = at_time(first, time_of(item.due));
        one.days = std::vector{weekday_of(first)};
        if (item.event && item.event->end)
            one.event->end = *item.event->end + (one.due - item.due);
        std::erase_if(one.skip, [&](Date date) { return weekday_of(date) != weekday_of(first); });
        if (item.times)
            one.times = static_cast<std::int32_t>((*item.times - turn + turns - 1) / turns);
    }
    return series;
}

/// A reminder's count is of the times that it comes, which pass over the dates left out of it, while the
/// format's COUNT spends one on each start, left out or not. Gives the reminder with the count that the format
/// needs for the same times.
core::Item counted_as_written(const core::Item& item)
{
    if (item.is_event() || !item.repeats() || !item.times || item.skip.empty())
        return item;
    auto rule = item;
    rule.skip.clear();
    rule.times.reset();
    auto skipped = item.skip;
    std::ranges::sort(skipped);
    const auto [first, last] = std::ranges::unique(skipped);
    skipped.erase(first, last);

    std::int64_t count = *item.times;
    for (const auto date : skipped) {
        const auto before = core::count_before(rule, DateTime(date));
        if (before < count)
            count += core::count_before(rule, DateTime(date + 1)) - before;
    }
    auto written = item;
    written.times = static_cast<std::int32_t>(std::min<std::int64_t>(count, std::numeric_limits<std::int32_t>::max()));
    return written;
}

class CalendarWriter {
public:
    explicit CalendarWriter(Instant now)
        : m_now(now)
    {
        for (const auto* line : {"BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Tavix//Event//EN", "CALSCALE:GREGORIAN"})
            m_head.add(line);
    }

    void add_name(std::string_view name) { m_head.add_text("X-WR-CALNAME", name); }

    void add_occurrence(const core::Item& item, DateTime start)
    {
        const auto span = core::occurrence_span(item, start);
        const auto uid = fmt::format("{}-{}T{:02}{:02}", identity(item), date_stamp(Date(span.start)),
                                     span.start.hour(), span.start.minute());
        begin_event(uid);
        add_span(item, span, fixed_time);
        end_event(item, span.start, fixed_clock(item, span.start));
    }

    void add_item(const core::Item& item)
    {
        const auto uid = item.id.value_or(identity(item));
        const auto of_each_weekday = series_of_each_weekday(item);
        if (of_each_weekday.empty())
            return add_series(item, uid);
        // The series of the start's own weekday keeps the item's UID.
        for (const auto& series : of_each_weekday)
            add_series(series,
                       series.due == item.due ? uid : fmt::format("{}-{}", uid, weekday_code(*series.days->begin())));
    }

    /// A single event or a series: with its rule where one can say it, else as its occurrences.
    void add_series(const core::Item& item, const std::string& uid)
    {
        const auto rule = write_rule(item);
        if (item.repeats() && (!rule || !rings_alike(item))) {
            for (const auto start : listed_starts(item))
                add_occurrence(item, start);
            return;
        }

        const auto span = core::first_span(item);
        begin_event(uid);
        add_span(item, span, rule ? series_time : fixed_time);
        if (rule && item.zone && !item.is_all_day())
            name_zone(*item.zone, zone_years(item));
        if (rule) {
            m_lines.add("RRULE:" + *rule + rule_end(item));
            for (const auto date : item.skip)
                m_lines.add("EXDATE" + series_time(item, at_time(date, time_of(span.start))));
        }
        end_event(item, span.start, rule ? StartClock::Own : fixed_clock(item, span.start));
    }

    /// The zones that the events name come before them, for readers that take them in order.
    std::string finish()
    {
        for (const auto& [name, zone] : m_zones)
            add_zone(m_head, zone.first, zone.second);
        m_lines.add("END:VCALENDAR");
        return m_head.take() + m_lines.take();
    }

private:
    /// The years of a series' times: to its end date, else on beyond the present, as far as rules go on.
    ZoneYears zone_years(const core::Item& item) const
    {
        const auto first = static_cast<int>(item.due.year());
        const auto ahead = std::max(first, static_cast<int>(zones::utc_clock(m_now).year())) + zone_years_ahead;
        return {first, item.end_date ? std::clamp(static_cast<int>(item.end_date->year()), first, ahead) : ahead};
    }

    void name_zone(zones::Zone zone, ZoneYears years)
    {
        const auto [named, is_new] = m_zones.try_emplace(zone.name(), zone, years);
        if (!is_new)
            named->second.second = named->second.second.joined(years);
    }

    /// The starts of a series that is written as its occurrences, from a year ago to two years ahead.
    std::vector<DateTime> listed_starts(const core::Item& item) const
    {
        const Date today(zones::utc_clock(m_now));
        // The past of an hourly series would use up the count before its future begins.
        const auto first_day =
            item.repeat == core::Repeat::Hourly ? today - 1 : core::add_months(today, -past_months_listed);
        const auto last_day = core::add_months(today, future_months_listed);

        std::vector<DateTime> starts;
        core::Occurrences walk(item, first_day);
        while (starts.size() < max_listed_occurrences) {
            const auto start = walk.next();
            if (!start || Date(*start) > last_day)
                break;
            starts.push_back(*start);
        }
        return starts;
    }

    /// Whether the alarms of a series ring as long before each of its occurrences as before the first,
    /// as a rule's alarms do. An alert some months before does not, for months differ in length, nor one
    /// at a time of day whose hours before the start a change of clocks makes longer or shorter.
    bool rings_alike(const core::Item& item) const
    {
        if (std::ranges::all_of(item.alerts, [](const core::AlertOffset& alert) {
                return alert.kind == core::AlertOffset::Kind::MinutesBefore;
            }))
            return true;
        const auto first = alarm_minutes(item, core::first_span(item).start);
        return std::ranges::all_of(listed_starts(item), [&](DateTime start) {
            return alarm_minutes(item, start) == first && rings_as_written(item, start);
        });
    }

    /// Whether each alert of an occurrence rings where a reader finds its lead: whole days back on the
    /// item's clock, the rest in real time. A floating time's clock is each reader's own, whose changes
    /// we cannot know.
    static bool rings_as_written(const core::Item& item, DateTime start)
    {
        if (!item.zone || item.is_all_day())
            return true;
        return std::ranges::all_of(item.alerts, [&](const core::AlertOffset& alert) {
            const auto minutes = core::lead_minutes(alert, start);
            const auto days = minutes / minutes_per_day;
            const auto day_back = zones::zone_to_utc(*item.zone, start - days * seconds_per_day);
            const auto moment = core::alert_moment(alert, start, item.zone);
            return !day_back || !moment ||
                   *day_back - std::chrono::minutes(minutes - days * minutes_per_day) == *moment;
        });
    }

    void begin_event(const std::string& uid)
    {
        m_lines.add("BEGIN:VEVENT");
        m_lines.add_text("UID", uid + "@tavix");
        m_lines.add("DTSTAMP:" + utc_stamp(m_now));
    }

    void add_span(const core::Item& item, core::Span span, std::string (*write_time)(const core::Item&, DateTime))
    {
        m_lines.add("DTSTART" + write_time(item, span.start));
        // An end later than a stamp can write is given by the event's length, and so is the end of a
        // series whose first occurrence a change of clocks makes longer or shorter than the others, and
        // that of an event whose start the clock skips, which may come before it.
        if (span.end <= span.start)
            return;
        if (is_writable(item, span.end) && ends_after_its_start(item, span) &&
            (write_time != series_time || lasts_as_long_in_reality(item, span)))
            m_lines.add("DTEND" + write_time(item, span.end));
        else if (item.is_all_day())
            m_lines.add(fmt::format("DURATION:P{}D", Date(span.end) - Date(span.start)));
        else
            m_lines.add(fmt::format("DURATION:PT{}S", span.end - span.start));
    }

    void end_event(const core::Item& item, DateTime start, StartClock clock)
    {
        m_lines.add_text("SUMMARY", item.title);
        if (!item.description.empty())
            m_lines.add_text("DESCRIPTION", item.description);
        if (item.event && !item.event->location.empty())
            m_lines.add_text("LOCATION", item.event->location);
        for (const auto minutes : alarm_minutes(item, start, clock))
            add_alarm(item.title, minutes);
        m_lines.add("END:VEVENT");
    }

    void add_alarm(std::string_view title, std::int64_t minutes_before)
    {
        m_lines.add("BEGIN:VALARM");
        m_lines.add("ACTION:DISPLAY");
        m_lines.add_text("DESCRIPTION", title);
        m_lines.add("TRIGGER:" + lead_text(minutes_before));
        m_lines.add("END:VALARM");
    }

    Instant m_now;
    LineWriter m_head;
    /// The events.
    LineWriter m_lines;
    std::map<std::string, std::pair<zones::Zone, ZoneYears>> m_zones;
};

} // namespace

std::string write_occurrence(const core::Item& item, DateTime start, Instant now)
{
    CalendarWriter writer(now);
    writer.add_occurrence(item, start);
    return writer.finish();
}

std::string write_calendar(std::string_view name, std::span<const core::Item> items, Instant now)
{
    CalendarWriter writer(now);
    writer.add_name(name);
    for (const auto& item : items) {
        if (item.status != core::Status::Done)
            writer.add_item(counted_as_written(item));
    }
    return writer.finish();
}

} // namespace tavix::ics
