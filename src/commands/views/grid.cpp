#include "commands/views/grid.h"

#include "base/civil_text.h"
#include "commands/views/block_columns.h"
#include "commands/views/span_lanes.h"
#include "labels/calendar_names.h"

#include <algorithm>
#include <limits>

namespace tavix::commands {

namespace {

/// The most chips and blocks that one day shows: far more than its cell or column has room for, and few enough that
/// a calendar of a few kilobytes, with hundreds of series that repeat every hour or of events that last for years,
/// can't make an answer of a gigabyte.
constexpr std::size_t most_per_day = 300;

/// Keeps the first of a day's chips or blocks while it has room for them, and counts the rest.
class DayRoom {
public:
    template <typename T>
    void keep_first(std::vector<T>& list)
    {
        const auto kept = std::min(list.size(), m_left);
        m_left_out += list.size() - kept;
        m_left -= kept;
        list.resize(kept);
    }

    /// Whether another may be kept, which counts it either way.
    bool take()
    {
        if (m_left == 0) {
            ++m_left_out;
            return false;
        }
        --m_left;
        return true;
    }

    std::optional<std::size_t> left_out() const { return m_left_out > 0 ? std::optional(m_left_out) : std::nullopt; }

private:
    std::size_t m_left = most_per_day;
    std::size_t m_left_out = 0;
};

std::string hours_text(const core::Span& span)
{
    auto text = hour_minute_text(time_of(span.start));
    if (span.end != span.start)
        text.append(" – ").append(hour_minute_text(time_of(span.end)));
    return text;
}

/// A day as any answer has it, whether with its items or not.
GridDay day_frame(const Period& period, const ViewPrefs& prefs, std::size_t index)
{
    const auto date = period.day(index);
    return {
        .date = iso_date(date),
        .day = date.day(),
        .name = labels::weekday_name(weekday_of(date), labels::Length::Short),
        .other = period.is_of_other_month(date),
        .today = date == prefs.today(),
    };
}

/// The period's title, its neighbours and its headings, with no days yet.
Grid period_frame(const Period& period, const ViewPrefs& prefs)
{
    const auto now = prefs.local_now();
    Grid grid{
        .title = period.title(),
        .prev = iso_date(period.date_after(-1)),
        .next = iso_date(period.date_after(1)),
        .today = iso_date(prefs.today()),
        .now_hour = now.hour(),
        .now_part =
            static_cast<double>(now.second()) / seconds_per_hour + static_cast<double>(now.minute()) / minutes_per_hour,
    };
    for (const auto weekday : labels::week_days_in_order())
        grid.names.push_back(labels::weekday_name(weekday, labels::Length::Short));
    if (prefs.settings().week_numbers)
        grid.weeks = period.week_numbers();
    return grid;
}

/// Counts what each day holds without making a chip, nor laying out the spans.
Grid frame_with_counts(Entries entries, const Period& period, const ViewPrefs& prefs)
{
    const PeriodOccurrences occurrences(entries, period, prefs);
    auto grid = period_frame(period, prefs);
    grid.frame = true;
    for (std::size_t index = 0; index < period.size(); ++index) {
        grid.days.push_back(day_frame(period, prefs, index));
        grid.days.back().count = items_on(occurrences, index);
    }
    return grid;
}

/// Turns the occurrences of a period into the records that the page draws.
class GridBuilder {
public:
    GridBuilder(Entries entries, const Period& period, const ViewPrefs& prefs)
        : m_period(period)
        , m_prefs(prefs)
        , m_occurrences(entries, period, prefs)
        , m_lanes(m_occurrences, period)
    {}

    std::vector<GridSpan> spans() const
    {
        std::vector<GridSpan> spans;
        for (const auto& piece : m_lanes.pieces()) {
            // Its days show none of the chips beyond their room, so it lies in no lane that they show.
            if (piece.lane >= most_per_day)
                continue;
            spans.push_back({
                .chip = chip(*piece.event, piece.first),
                .day = piece.first,
                .days = piece.last - piece.first + 1,
                .lane = piece.lane,
                .before = piece.event->first_day() < m_period.day(piece.first),
                .after = piece.event->last_day() > m_period.day(piece.last),
            });
        }
        return spans;
    }

    GridDay day(std::size_t index) const
    {
        auto day = day_frame(m_period, m_prefs, index);
        day.lanes = std::min(m_lanes.lanes_on(index), most_per_day);
        DayRoom room;
        if (m_period.view() == CalendarView::Month) {
            auto listed = month_cell(m_occurrences, m_lanes, m_period, index);
            room.keep_first(listed);
            day.chips = chips(listed, index);
        } else {
            fill_column(day, index, room);
        }
        day.more = room.left_out();
        return day;
    }

private:
    Chip chip(const Occurrence& occurrence, std::size_t day) const
    {
        auto chip = chip_of(occurrence, m_period.day(day), m_prefs);
        chip.span = m_lanes.lane_of(occurrence, day).has_value();
        return chip;
    }

    std::vector<Chip> chips(const std::vector<const Occurrence*>& occurrences, std::size_t day) const
    {
        std::vector<Chip> chips;
        chips.reserve(occurrences.size());
        for (const auto* occurrence : occurrences)
            chips.push_back(chip(*occurrence, day));
        return chips;
    }

    GridBlock block(const Occurrence& event, std::size_t day) const
    {
        return {
            .chip = chip(event, day),
            .from = minutes_into(m_period.day(day), event.local.start),
            .to = minutes_into(m_period.day(day), event.local.end),
            .hours = hours_text(event.local),
        };
    }

    /// The all-day chips by lane, then the blocks by start, then the reminders by time, as far as the day has room.
    void fill_column(GridDay& day, std::size_t index, DayRoom& room) const
    {
        std::vector<const Occurrence*> all_day;
        std::vector<const Occurrence*> timed;
        for (const auto* event : m_occurrences.day(index).events) {
            if (event->item().is_all_day() || m_lanes.lane_of(*event, index))
                all_day.push_back(event);
            else
                timed.push_back(event);
        }
        std::ranges::stable_sort(all_day, {}, [&](const Occurrence* event) {
            return m_lanes.lane_of(*event, index).value_or(std::numeric_limits<std::size_t>::max());
        });
        room.keep_first(all_day);
        room.keep_first(timed);
        day.all_day = chips(all_day, index);
        for (const auto* event : timed)
            day.blocks.push_back(block(*event, index));

        day.hours.resize(hours_per_day);
        for (const auto* reminder : m_occurrences.day(index).reminders) {
            if (room.take())
                day.hours[reminder->local.start.hour()].push_back(chip(*reminder, index));
        }
        lay_out_blocks(day);
    }

    const Period& m_period;
    const ViewPrefs& m_prefs;
    PeriodOccurrences m_occurrences;
    SpanLanes m_lanes;
};

} // namespace

Grid calendar_grid(Entries entries, const Period& period, const ViewPrefs& prefs, WithChips chips)
{
    if (chips == WithChips::No)
        return frame_with_counts(entries, period, prefs);

    const GridBuilder builder(entries, period, prefs);
    auto grid = period_frame(period, prefs);
    grid.spans = builder.spans();
    for (std::size_t index = 0; index < period.size(); ++index)
        grid.days.push_back(builder.day(index));
    return grid;
}

} // namespace tavix::commands
