/*
 * Gives a day's overlapping blocks their lanes and column counts. The blocks are sorted by start
 * and cut into groups linked by overlap, and each group is laid out by itself, so a crowded
 * morning doesn't narrow the afternoon.
 */
#include "commands/views/block_columns.h"

#include <algorithm>
#include <span>

namespace tavix::commands {

namespace {

/// A shorter block is still drawn this tall, so that its title fits.
constexpr int least_minutes = 30;

int drawn_end(const GridBlock& block)
{
    return std::max(block.to, block.from + least_minutes);
}

/// Lays out blocks that are linked by overlap, sorted by start, the last of which ends at `end`.
void lay_out_group(std::span<GridBlock* const> group, int end, GridDay& day)
{
    std::vector<int> lane_ends;
    for (auto* block : group) {
        // Takes the first lane that is free by the block's start, or else a new one. With
        // 9:00–10:00 in lane 0 and 9:15–9:45 in lane 1, a block from 9:50 reuses lane 1.
        const auto free = std::ranges::find_if(lane_ends, [&](int lane_end) { return lane_end <= block->from; });
        block->lane = static_cast<std::size_t>(free - lane_ends.begin());
        lane_ends.resize(std::max(lane_ends.size(), block->lane + 1));
        lane_ends[block->lane] = drawn_end(*block);
    }

    const auto first_hour = group.front()->from / minutes_per_hour;
    // The end is exclusive: a group from 9:30 to 11:00 covers the hours 9 and 10, not 11.
    const auto hours = (std::min(end, minutes_per_day) - 1) / minutes_per_hour - first_hour + 1;
    const bool has_reminders =
        !std::ranges::all_of(std::span(day.hours).subspan(first_hour, hours), &std::vector<Chip>::empty);
    const auto columns = lane_ends.size() + (has_reminders ? 1 : 0);
    for (auto* block : group)
        block->cols = columns;
    // Two groups can touch the same hour, which then keeps the larger share. Two lanes beside a
    // reminder column give 2/3.
    for (auto& share : std::span(day.shares).subspan(first_hour, hours))
        share = std::max(share, static_cast<double>(lane_ends.size()) / static_cast<double>(columns));
}

} // namespace

void lay_out_blocks(GridDay& day)
{
    std::vector<GridBlock*> sorted;
    for (auto& block : day.blocks)
        sorted.push_back(&block);
    // Of blocks with the same start the longest comes first and so gets the leftmost free lane.
    std::ranges::stable_sort(sorted, {}, [](const GridBlock* block) { return std::pair(block->from, -block->to); });

    day.shares.assign(hours_per_day, 0);
    for (auto first = sorted.begin(); first != sorted.end();) {
        auto end = drawn_end(**first);
        auto next = first + 1;
        // A block that starts exactly at `end` begins a new group.
        for (; next != sorted.end() && (*next)->from < end; ++next)
            end = std::max(end, drawn_end(**next));
        lay_out_group({first, next}, end, day);
        first = next;
    }
}

} // namespace tavix::commands
