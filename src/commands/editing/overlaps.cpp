#include "commands/editing/overlaps.h"

#include "base/civil_text.h"
#include "commands/context.h"
#include "commands/editing/bindings.h"
#include "commands/editing/draft_rule.h"
#include "commands/registry.h"
#include "core/due.h"
#include "core/occurrences.h"
#include "labels/translate.h"
#include "store/store.h"

#include <algorithm>

namespace tavix::commands {
namespace {

bool is_other_timed_event(const store::ItemEntry& entry, std::optional<ItemNumber> except)
{
    return entry.item.kind() == core::ItemKind::TimedEvent && entry.number != except;
}

core::Span on_pc_clock(const core::Item& item, core::Span span, const core::Now& now)
{
    return {core::to_local_time(item, span.start, now), core::to_local_time(item, span.end, now)};
}

/// When the draft's first occurrence takes place on the PC's clock; none unless it is an event with a length.
std::optional<core::Span> timed_span(const Draft& draft, const core::Now& now)
{
    const auto picked = draft.read_start();
    const auto start = draft_start(draft);
    const auto end = draft.read_end();
    if (draft.kind() != core::ItemKind::TimedEvent || !picked || !start || !end || *end <= *picked)
        return std::nullopt;
    core::Item in_zone;
    in_zone.zone = draft.known_zone();
    return on_pc_clock(in_zone, {*start, *start + (*end - *picked)}, now);
}

struct Overlap {
    DateTime start;
    DateTime end;
    std::string_view title;

    auto order() const { return std::tie(start, end, title); }
};

/// The form's warning that its event overlaps others; empty when it does not.
std::string overlaps(Context& context, const Draft& draft, std::optional<ItemNumber> edited)
{
    const auto now = context.now();
    const auto own = timed_span(draft, now);
    if (!own)
        return {};

    const auto items = context.store.share_items();
    std::vector<Overlap> found;
    for (const auto& entry : items) {
        if (!is_other_timed_event(entry, edited))
            continue;
        const auto next = core::next_occurrence(entry.item, core::to_item_zone(entry.item, own->start, now));
        if (!next)
            continue;
        const auto [start, end] = on_pc_clock(entry.item, *next, now);
        if (start < own->end && own->start < end && start < end)
            found.push_back({start, end, entry.item.title});
    }
    if (found.empty())
        return {};

    const auto first = std::ranges::min(found, {}, &Overlap::order);
    auto text = labels::trf("Overlaps “{0}” {1} – {2}", first.title, hour_minute_text(time_of(first.start)),
                            hour_minute_text(time_of(first.end)));
    return found.size() == 1 ? text
                             : labels::trf_count(std::ssize(found) - 1, "{0} and {1} more", text, found.size() - 1);
}

std::optional<Busy> busy_until(Context& context, ItemNumber except)
{
    return busy_until_at(context.store.lock_items(), except, context.now());
}

} // namespace

std::optional<Busy> busy_until_at(const store::ItemList& items, ItemNumber except, const core::Now& now)
{
    std::optional<Busy> busy;
    auto earliest_end = core::local_now(now) + seconds_per_day;
    for (const auto& entry : items) {
        if (!is_other_timed_event(entry, except))
            continue;
        const auto item_now = core::now_in_zone(entry.item.zone, now);
        const auto current = core::unended_occurrence(entry.item, item_now, now.pc_zone);
        if (!current)
            continue;
        // One in the hour that the clock skipped runs as its alerts ring.
        const auto running = core::running_span(entry.item, *current, now.pc_zone);
        if (running.start > item_now)
            continue;
        if (const auto end = core::to_local_time(entry.item, running.end, now); end < earliest_end) {
            earliest_end = end;
            busy = Busy{entry.item.title, hour_minute_text(time_of(end))};
        }
    }
    return busy;
}

void bind_overlaps(Registry& registry)
{
    registry.task("overlaps", overlaps, {"draft", "id"});
    registry.task("busy_until", busy_until, {"id"});
}

} // namespace tavix::commands
