#pragma once

#include "base/json/form.h"
#include "base/json/write.h"
#include "commands/views/chip.h"
#include "commands/views/period.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::commands {

/// A timed event in a day's column.
struct GridBlock {
    Chip chip;
    int from = 0; ///< Minutes after midnight, 0 to 1440.
    int to = 0;
    std::string hours;
    std::size_t lane = 0;
    std::size_t cols = 0; ///< How many columns the blocks that overlap it are spread over.

    static constexpr auto json_form()
    {
        using json::field;
        return json::record("GridBlock", field("chip", &GridBlock::chip), field("from", &GridBlock::from),
                            field("to", &GridBlock::to), field("hours", &GridBlock::hours),
                            field("lane", &GridBlock::lane), field("cols", &GridBlock::cols));
    }
};

/// The part of an event over several days that lies in one week row.
struct GridSpan {
    Chip chip;
    std::size_t day = 0; ///< The index of its first day in the grid.
    std::size_t days = 0;
    std::size_t lane = 0;
    bool before = false; ///< It began before this row.
    bool after = false;  ///< It goes on after this row.

    static constexpr auto json_form()
    {
        using json::field;
        return json::record("GridSpan", field("chip", &GridSpan::chip), field("day", &GridSpan::day),
                            field("days", &GridSpan::days), field("lane", &GridSpan::lane),
                            field("before", &GridSpan::before), field("after", &GridSpan::after));
    }
};

/// A month cell has `chips`; a column of the week or day view has the other lists.
struct GridDay {
    std::string date;
    int day = 0;
    std::string_view name;
    bool other = false; ///< It lies outside the month that is shown.
    bool today = false;
    std::vector<Chip> chips;
    std::vector<std::vector<Chip>> hours; ///< The reminders of each hour.
    std::vector<Chip> all_day;
    std::vector<GridBlock> blocks;
    std::vector<double> shares; ///< For each hour, the part of the width that blocks take.
    std::size_t lanes = 0;      ///< How many lanes of spans cross it.
    /// Only in a period's frame, which has no chips: how many items a month cell would list.
    std::optional<std::size_t> count;
    /// How many of its chips and blocks it leaves out, beyond the most that a day shows.
    std::optional<std::size_t> more;

    static constexpr auto json_form()
    {
        using json::field;
        return json::record(
            "GridDay", field("date", &GridDay::date), field("day", &GridDay::day), field("name", &GridDay::name),
            field("other", &GridDay::other), field("today", &GridDay::today), field("chips", &GridDay::chips),
            field("hours", &GridDay::hours), field("allDay", &GridDay::all_day), field("blocks", &GridDay::blocks),
            field("shares", &GridDay::shares), field("lanes", &GridDay::lanes), json::sparse("count", &GridDay::count),
            json::sparse("more", &GridDay::more));
    }
};

/// The answer of `calendar`.
struct Grid {
    std::string title;
    std::vector<std::string_view> names;
    /// A line each, as a change seldom touches more than a day or two.
    json::LinedList<GridDay> days;
    std::vector<GridSpan> spans;
    std::string prev;
    std::string next;
    std::string today;
    int now_hour = 0;
    double now_part = 0; ///< How much of that hour has passed, 0 to 1.
    std::vector<int> weeks;
    /// It is the period's frame alone: its days, with each day's count in place of its items.
    bool frame = false;

    static constexpr auto json_form()
    {
        using json::field;
        return json::record("Grid", field("title", &Grid::title), field("names", &Grid::names),
                            field("days", &Grid::days), field("spans", &Grid::spans), field("prev", &Grid::prev),
                            field("next", &Grid::next), field("today", &Grid::today), field("nowHour", &Grid::now_hour),
                            field("nowPart", &Grid::now_part), field("weeks", &Grid::weeks),
                            json::sparse("frame", &Grid::frame));
    }
};

/// Without its chips, a grid is the period's frame: what a step shows while presses come too fast for more.
enum class WithChips : bool { No, Yes };

/// The entries and the preferences must outlive the grid.
Grid calendar_grid(Entries entries, const Period& period, const ViewPrefs& prefs, WithChips chips = WithChips::Yes);

} // namespace tavix::commands
