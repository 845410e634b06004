#include "commands/views/period_occurrences.h"

#include "commands/views/item_facts.h"
#include "core/due.h"

#include <algorithm>

namespace tavix::commands {

namespace {

using core::Item;

/// No two clocks are this many days apart.
constexpr int widest_zone_gap = 2;

/// More than two clocks can move apart in one night, when each changes.
constexpr std::int64_t widest_night_change = 3 * seconds_per_hour;

/// Finds the occurrences of one item after another in a period.
class Expander {
public:
    Expander(const Period& period, const ViewPrefs& prefs)
        : m_prefs(prefs)
        , m_once_a_day(period.view() == CalendarView::Month)
        , m_first(period.first())
        , m_last(period.last())
        , m_from(m_first - widest_zone_gap)
        , m_to(m_last + 1 + widest_zone_gap)
    {}

    void add_event(const store::ItemEntry& entry, std::vector<Occurrence>& found) const
    {
        const auto& item = entry.item;
        const auto own = core::first_span(item);
        if (own.start >= m_to || (!item.repeats() && own.end < m_from))
            return;
        const bool limited = item.repeats() && is_next_only(item, m_prefs.settings().events_next_only);
        const auto limit =
            limited ? core::listed_start(item, m_prefs.now_for(item), m_prefs.now().pc_zone, m_prefs.now().instant)
                    : m_to;

        const bool once_a_day = m_once_a_day && item.repeat == core::Repeat::Hourly;
        std::optional<Occurrence> last_kept;
        core::Occurrences walk(item, m_from - own.seconds());
        for (auto start = walk.next(); start && *start < m_to; start = walk.next()) {
            const auto span = core::occurrence_span(item, *start);
            if (span.start > limit)
                break;
            const auto occurrence = of(entry, span);
            if (!once_a_day || !is_listed_by(occurrence, last_kept)) {
                keep(occurrence, found);
                last_kept = occurrence;
            }
            if (const auto next = next_day_of(item, span, occurrence.local); next && *next > *start)
                walk = core::Occurrences(item, *next);
        }
    }

    void add_reminder(const store::ItemEntry& entry, std::vector<Occurrence>& found) const
    {
        const auto& item = entry.item;
        if (item.due >= m_to || (!item.repeats() && item.due < m_from))
            return;
        const auto now = m_prefs.now_for(item);
        auto starts = core::starts_between(item, m_from, m_to, now);
        if (is_next_only(item, m_prefs.settings().reminders_next_only)) {
            const auto upcoming = upcoming_occurrence(item, now);
            std::erase_if(starts, [&](DateTime start) { return start > item.due && start != upcoming; });
        }
        add_missed(item, now, starts);
        for (const auto start : starts)
            keep(of(entry, {start, start}), found);
    }

private:
    static bool is_next_only(const Item& item, bool by_default)
    {
        // The later times of a series that counts from its completion are not known yet.
        return item.next_from != core::NextFrom::Due || item.next_only.value_or(by_default);
    }

    /// The times that have passed while the reminder waited at `due`. An hourly one's would flood the calendar.
    void add_missed(const Item& item, DateTime now, std::vector<DateTime>& starts) const
    {
        if (item.status == core::Status::Done || item.repeat == core::Repeat::Hourly)
            return;
        core::Occurrences walk(item, std::max(m_from, item.due + 1));
        for (auto start = walk.next(); start && *start < std::min(now, m_to); start = walk.next())
            starts.push_back(*start);
    }

    /// The occurrence with its start and end on the PC's clock.
    Occurrence of(const store::ItemEntry& entry, const core::Span& span) const
    {
        const auto start = m_prefs.local_time(entry.item, span.start);
        const auto end = span.end == span.start ? start : m_prefs.local_time(entry.item, span.end);
        return {.entry = &entry, .at = span.start, .local = {start, end}};
    }

    void keep(const Occurrence& occurrence, std::vector<Occurrence>& found) const
    {
        if (occurrence.first_day() <= m_last && occurrence.last_day() >= m_first)
            found.push_back(occurrence);
    }

    /// Whether a month cell already lists the item on the one day that the occurrence touches, by an earlier one: it
    /// adds nothing that the month shows, neither to a cell nor as a span.
    static bool is_listed_by(const Occurrence& occurrence, const std::optional<Occurrence>& earlier)
    {
        return earlier && occurrence.first_day() == occurrence.last_day() &&
               earlier->last_day() >= occurrence.first_day() && earlier->local.start <= occurrence.local.start;
    }

    /// A month cell lists each item once a day, so of the times that an hourly series has on a day, it needs only
    /// the first, and those that may run into the next day: where its walk may go on from, on the item's clock.
    std::optional<DateTime> next_day_of(const Item& item, const core::Span& span, const core::Span& local) const
    {
        if (!m_once_a_day || item.repeat != core::Repeat::Hourly)
            return std::nullopt;
        const auto midnight = DateTime(Date(local.start) + 1) + (span.start - local.start);
        return midnight - widest_night_change - span.seconds();
    }

    const ViewPrefs& m_prefs;
    bool m_once_a_day;
    Date m_first;
    Date m_last;
    /// A range that holds the period on any item's clock.
    DateTime m_from;
    DateTime m_to;
};

} // namespace

PeriodOccurrences::PeriodOccurrences(Entries entries, const Period& period, const ViewPrefs& prefs)
    : m_days(period.size())
{
    const Expander expander(period, prefs);
    for (const auto& entry : entries) {
        if (entry.item.is_event())
            expander.add_event(entry, m_events);
        else
            expander.add_reminder(entry, m_reminders);
    }

    std::ranges::stable_sort(
        m_events, {}, [](const Occurrence& event) { return std::pair(!event.item().is_all_day(), event.local.start); });
    for (const auto& event : m_events) {
        const auto last = period.index_of(std::min(event.last_day(), period.last()));
        for (auto index = period.index_of(std::max(event.first_day(), period.first())); index <= last; ++index)
            m_days[index].events.push_back(&event);
    }

    std::ranges::stable_sort(m_reminders, {}, [](const Occurrence& reminder) { return reminder.local.start; });
    for (const auto& reminder : m_reminders)
        m_days[period.index_of(reminder.first_day())].reminders.push_back(&reminder);
}

} // namespace tavix::commands
