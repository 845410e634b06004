/*
 * Stacks events that run over several days into lanes, so that bars sharing a day do not overlap,
 * and orders what a month cell lists. The constructor cuts each span at the week rows and places
 * the pieces one by one, so earlier spans in the sort order get first choice of lane. Lanes are
 * looked up by the address of the occurrence, so the same PeriodOccurrences must still exist when
 * cells are made.
 */
#include "commands/views/span_lanes.h"

#include <algorithm>
#include <limits>
#include <span>
#include <unordered_set>

namespace tavix::commands {

namespace {

bool is_span(const Occurrence& event, CalendarView view)
{
    // With hours to draw in, a night's event is better shown as a block on both days.
    const bool long_enough =
        view == CalendarView::Month || event.item().is_all_day() || event.local.seconds() >= seconds_per_day;
    return long_enough && event.first_day() < event.last_day();
}

/// The all-day ones first, then by start; of two that start together, the longer.
std::vector<const Occurrence*> ordered_spans(const PeriodOccurrences& occurrences, CalendarView view)
{
    std::vector<const Occurrence*> spans;
    for (const auto& event : occurrences.events()) {
        if (is_span(event, view))
            spans.push_back(&event);
    }
    std::ranges::stable_sort(spans, {}, [](const Occurrence* event) {
        return std::tuple(!event->item().is_all_day(), event->local.start, -event->local.seconds());
    });
    return spans;
}

/// The events of a day and then its reminders, an item's first occurrence only, as a month cell lists them.
template <typename Visit>
void each_item_once(const DayOccurrences& day, Visit visit)
{
    // One set serves both lists. As events are sorted by start, a series with several times on a
    // day is visited at its earliest.
    std::unordered_set<ItemNumber> taken;
    for (const auto* list : {&day.events, &day.reminders}) {
        for (const auto* occurrence : *list) {
            if (taken.insert(occurrence->entry->number).second)
                visit(occurrence);
        }
    }
}

} // namespace

SpanLanes::SpanLanes(const PeriodOccurrences& occurrences, const Period& period)
    : m_days(period.size())
{
    for (const auto* event : ordered_spans(occurrences, period.view())) {
        const auto last = period.index_of(std::min(event->last_day(), period.last()));
        // Both ends are kept within the period, since an index before its first day would wrap to
        // a huge number. Days 5 to 15 become the pieces 5–6, 7–13 and 14–15.
        for (auto first = period.index_of(std::max(event->first_day(), period.first())); first <= last;) {
            const auto next_row = (first / days_per_week + 1) * days_per_week;
            place(*event, first, std::min(last, next_row - 1));
            first = next_row;
        }
    }
}

std::optional<std::size_t> SpanLanes::lane_of(const Occurrence& event, std::size_t day) const
{
    const auto found = m_lanes.find({&event, day / days_per_week});
    return found == m_lanes.end() ? std::nullopt : std::optional(found->second);
}

void SpanLanes::DayLanes::take(std::size_t lane)
{
    taken.resize(std::max(taken.size(), lane + 1));
    taken[lane] = true;
    // Lanes can fill out of order: with only lane 1 taken this stays 0, and taking lane 0 then
    // moves it to 2.
    while (is_taken(first_free))
        ++first_free;
}

void SpanLanes::place(const Occurrence& event, std::size_t first, std::size_t last)
{
    const auto days = std::span(m_days).subspan(first, last - first + 1);
    // The days must be at least one and lie in one week row. On the day with the highest first
    // free lane, all lanes below it are taken, so no lower one can fit. Another day may still have
    // that lane taken, hence the search upwards.
    auto lane = std::ranges::max_element(days, {}, &DayLanes::first_free)->first_free;
    while (std::ranges::any_of(days, [&](const DayLanes& day) { return day.is_taken(lane); }))
        ++lane;

    for (auto& day : days)
        day.take(lane);
    m_pieces.push_back({.event = &event, .first = first, .last = last, .lane = lane});
    m_lanes[{&event, first / days_per_week}] = lane;
}

std::vector<const Occurrence*> month_cell(const PeriodOccurrences& occurrences, const SpanLanes& lanes,
                                          const Period& period, std::size_t day)
{
    struct Listed {
        std::pair<std::size_t, int> lane_and_minute;
        const Occurrence* occurrence;
    };

    std::vector<Listed> listed;
    each_item_once(occurrences.day(day), [&](const Occurrence* occurrence) {
        // Whatever is no span gets the largest lane, and so comes after all spans.
        const auto lane = lanes.lane_of(*occurrence, day).value_or(std::numeric_limits<std::size_t>::max());
        const auto minute =
            occurrence->item().is_all_day() ? -1 : minutes_into(period.day(day), occurrence->local.start);
        listed.push_back({{lane, minute}, occurrence});
    });
    std::ranges::stable_sort(listed, {}, &Listed::lane_and_minute);

    std::vector<const Occurrence*> cell(listed.size());
    std::ranges::transform(listed, cell.begin(), &Listed::occurrence);
    return cell;
}

std::size_t items_on(const PeriodOccurrences& occurrences, std::size_t day)
{
    std::size_t count = 0;
    each_item_once(occurrences.day(day), [&](const Occurrence*) { ++count; });
    return count;
}

int minutes_into(Date day, DateTime time)
{
    // An event from 22:00 the day before gives -120, kept at 0. Clamping comes before the cast, so
    // that a distant time cannot overflow the int.
    return static_cast<int>(std::clamp<std::int64_t>((time - DateTime(day)) / seconds_per_minute, 0, minutes_per_day));
}

} // namespace tavix::commands
