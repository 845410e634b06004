#include "commands/views/grid.h"

#include "base/civil_text.h"
#include "commands/views/block_columns.h"
#include "commands/views/span_lanes.h"
#include "labels/calendar_names.h"

#include <algorithm>
#include <limits>

namespace tavix::commands {

namespace {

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
        day.lanes = m_lanes.lanes_on(index);
        if (m_period.view() == CalendarView::Month)
            day.chips = chips(month_cell(m_occurrences, m_lanes, m_period, index), index);
        else
            fill_column(day, index);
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

    void fill_column(GridDay& day, std::size_t index) const
    {
        day.hours.resize(hours_per_day);
        for (const auto* reminder : m_occurrences.day(index).reminders)
            day.hours[reminder->local.start.hour()].push_back(chip(*reminder, index));

        std::vector<const Occurrence*> all_day;
        for (const auto* event : m_occurrences.day(index).events) {
            if (event->item().is_all_day() || m_lanes.lane_of(*event, index))
                all_day.push_back(event);
            else
                day.blocks.push_back(block(*event, index));
        }
        std::ranges::stable_sort(all_day, {}, [&](const Occurrence* event) {
            return m_lanes.lane_of(*event, index).value_or(std::numeric_limits<std::size_t>::max());
        });
        day.all_day = chips(all_day, index);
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
