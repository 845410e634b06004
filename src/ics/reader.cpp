#include "ics/reader.h"

#include "ics/component.h"
#include "ics/event.h"
#include "ics/stamps.h"
#include "ics/time_reader.h"
#include "ics/values.h"

#include <algorithm>
#include <unordered_map>

namespace tavix::ics {
namespace {

constexpr std::int64_t min_refresh_minutes = 15;

/// A text made only of events is read like a calendar.
const Component& calendar_of(const Component& root)
{
    const auto found = std::ranges::find(root.children, "VCALENDAR", &Component::name);
    return found == root.children.end() ? root : *found;
}

std::optional<std::int64_t> refresh_minutes(const Component& calendar)
{
    const auto* property = find_property(calendar, "REFRESH-INTERVAL");
    if (!property)
        property = find_property(calendar, "X-PUBLISHED-TTL");
    const auto interval = property ? parse_duration(property->value) : std::nullopt;
    if (!interval)
        return std::nullopt;
    return std::clamp<std::int64_t>(interval->count() / seconds_per_minute, min_refresh_minutes, minutes_per_day);
}

/// Puts series and their separately written occurrences together, whichever the file has first.
class EventCollector {
public:
    EventCollector(ParsedCalendar& calendar, const ZoneTable& table, zones::Zone pc_zone)
        : m_calendar(calendar)
        , m_table(table)
        , m_pc_zone(pc_zone)
    {}

    void add(ParsedEvent event)
    {
        if (event.recurrence)
            m_occurrences.push_back(std::move(event));
        else if (!event.cancelled)
            add_series(std::move(event));
    }

    void finish()
    {
        for (auto& occurrence : m_occurrences) {
            if (const auto series = m_series_by_uid.find(occurrence.uid); series != m_series_by_uid.end())
                leave_out(m_calendar.event_items[series->second], occurrence);
            if (!occurrence.cancelled)
                add_occurrence(std::move(occurrence));
        }
    }

private:
    void add_series(ParsedEvent event)
    {
        if (!event.uid.empty()) {
            m_series_by_uid[event.uid] = m_calendar.event_items.size();
            event.item.event->uid = std::move(event.uid);
        }
        m_calendar.simplified_count += event.simplified ? 1 : 0;
        m_calendar.event_items.push_back(std::move(event.item));
    }

    /// An occurrence may have moved to another zone, where the start that it replaces falls on another date.
    void leave_out(core::Item& series, const ParsedEvent& occurrence) const
    {
        const auto& id = *occurrence.recurrence_id;
        const auto start = TimeReader(id, m_table, series.zone.value_or(m_pc_zone)).parse_when(id.value);
        series.skip.emplace_back(start && !series.is_all_day() ? start->local : *occurrence.recurrence);
    }

    void add_occurrence(ParsedEvent event)
    {
        event.item.event->uid = event.uid + "/" + time_stamp(*event.recurrence);
        event.item.repeat = core::Repeat::None;
        event.item.times.reset();
        event.item.end_date.reset();
        // Only a daily repeat may have an interval this long; without it the item would not read back.
        if (event.item.interval > core::max_interval(core::Repeat::None))
            event.item.interval = 1;
        m_calendar.event_items.push_back(std::move(event.item));
    }

    ParsedCalendar& m_calendar;
    const ZoneTable& m_table;
    zones::Zone m_pc_zone;
    std::unordered_map<std::string, std::size_t> m_series_by_uid;
    std::vector<ParsedEvent> m_occurrences;
};

} // namespace

Result<ParsedCalendar> parse_calendar(std::string_view text, zones::Zone pc_zone)
{
    const auto document = TRY(Document::parse(text));
    const auto& calendar = calendar_of(document.root());
    const auto table = zone_table(calendar);

    ParsedCalendar parsed{
        .calendar_name = text_value(calendar, "X-WR-CALNAME"),
        .refresh_minutes = refresh_minutes(calendar),
    };
    parsed.event_items.reserve(calendar.children.size());
    EventCollector collector(parsed, table, pc_zone);
    for (const auto& child : calendar.children) {
        if (auto event = child.name == "VEVENT" ? parse_event(child, table, pc_zone) : std::nullopt)
            collector.add(std::move(*event));
    }
    collector.finish();
    return parsed;
}

} // namespace tavix::ics
