#pragma once

#include "commands/views/period_occurrences.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace tavix::commands {

/// The part of an event over several days that lies in one week row.
struct SpanPiece {
    const Occurrence* event = nullptr;
    /// Indexes of the period's days.
    std::size_t first = 0;
    std::size_t last = 0;
    std::size_t lane = 0;
};

/// Gives the events that are drawn as bars across days a lane in each week row that they cross.
class SpanLanes {
public:
    SpanLanes(const PeriodOccurrences& occurrences, const Period& period);

    const std::vector<SpanPiece>& pieces() const { return m_pieces; }

    /// The event's lane on a day that it touches; none when it is no span.
    std::optional<std::size_t> lane_of(const Occurrence& event, std::size_t day) const;

    /// The highest lane taken on that day, plus one.
    std::size_t lanes_on(std::size_t day) const { return m_days[day].taken.size(); }

private:
    struct DayLanes {
        std::vector<bool> taken;
        /// Where a search for a lane can start, which keeps it short on a day that thousands of spans cross.
        std::size_t first_free = 0;

        bool is_taken(std::size_t lane) const { return lane < taken.size() && taken[lane]; }
        void take(std::size_t lane);
    };

    void place(const Occurrence& event, std::size_t first, std::size_t last);

    std::vector<SpanPiece> m_pieces;
    std::vector<DayLanes> m_days;
    /// By event and week row.
    std::map<std::pair<const Occurrence*, std::size_t>, std::size_t> m_lanes;
};

/// What a month cell lists: each item once, the spans by lane, then the all-day events, then the rest by time.
std::vector<const Occurrence*> month_cell(const PeriodOccurrences& occurrences, const SpanLanes& lanes,
                                          const Period& period, std::size_t day);

/// How many items a month cell lists, each once, without ordering them.
std::size_t items_on(const PeriodOccurrences& occurrences, std::size_t day);

/// The minutes from the midnight of `day` to `time`, kept within that day: 0 to 1440.
int minutes_into(Date day, DateTime time);

} // namespace tavix::commands
