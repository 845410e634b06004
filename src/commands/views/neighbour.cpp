#include "commands/views/neighbour.h"

#include "base/civil_text.h"
#include "commands/views/span_lanes.h"
#include "core/due.h"

#include <algorithm>
#include <set>

namespace tavix::commands {

namespace {

constexpr int months_searched = 13;

/// An item, and a start on its clock.
using Mark = std::pair<const store::ItemEntry*, DateTime>;

/// The mark of an occurrence that a month cell shows. A cell shows an hourly series once, at its first time of the
/// day, so on the day of the time that the series is at, it stands for that time.
Mark shown_mark(const Occurrence& occurrence, const ViewPrefs& prefs)
{
    const auto& item = occurrence.item();
    if (item.repeat != core::Repeat::Hourly)
        return {occurrence.entry, occurrence.at};
    const auto at = core::listed_start(item, prefs.now_for(item), prefs.now().pc_zone, prefs.now().instant);
    const auto day = Date(prefs.local_time(item, at));
    const bool that_day = occurrence.first_day() <= day && day <= occurrence.last_day();
    return {occurrence.entry, that_day ? at : occurrence.at};
}

/// The occurrences that the month view lists and that are not among `seen`, which they join, in its order.
std::vector<Mark> new_marks(Entries entries, Month month, std::set<Mark>& seen, const ViewPrefs& prefs)
{
    const Period period(CalendarView::Month, month);
    const PeriodOccurrences occurrences(entries, period, prefs);
    const SpanLanes lanes(occurrences, period);

    std::vector<Mark> marks;
    for (std::size_t day = 0; day < period.size(); ++day) {
        for (const auto* occurrence : month_cell(occurrences, lanes, period, day)) {
            if (const auto [mark, is_new] = seen.emplace(shown_mark(*occurrence, prefs)); is_new)
                marks.push_back(*mark);
        }
    }
    return marks;
}

bool counts(const Mark& mark, const ViewPrefs& prefs)
{
    const auto& item = mark.first->item;
    return !item.repeats() ||
           mark.second == core::listed_start(item, prefs.now_for(item), prefs.now().pc_zone, prefs.now().instant);
}

} // namespace

std::optional<Neighbour> neighbour(Entries entries, const store::ItemEntry& entry, DateTime start, Direction direction,
                                   const ViewPrefs& prefs)
{
    std::set<Mark> seen;
    Month month(prefs.local_time(entry.item, start));
    for (int step = 0; step < months_searched && Period::can_show(month);
         ++step, month += std::to_underlying(direction)) {
        auto marks = new_marks(entries, month, seen, prefs);
        if (direction == Direction::Backward)
            std::ranges::reverse(marks);
        if (step == 0) {
            const auto own = std::ranges::find(marks, Mark(&entry, start));
            marks.erase(marks.begin(), own == marks.end() ? own : own + 1);
        }
        const auto found = std::ranges::find_if(marks, [&](const Mark& mark) { return counts(mark, prefs); });
        if (found != marks.end())
            return Neighbour{.id = found->first->number, .at = iso_date_time(found->second)};
    }
    return std::nullopt;
}

} // namespace tavix::commands
