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

/// When an occurrence runs: a time that its clock skips is read as late as the clock went on (as its alerts ring), a
/// time that the clock shows twice is its first pass, and an end that then comes no later stays at the start.
struct Running {
    Instant start;
    Instant end;
};

Running running(zones::Zone clock, core::Span span)
{
    const auto start = clock.instant_of(span.start);
    return {start, std::max(start, clock.instant_of(span.end))};
}

/// When the draft's first occurrence runs; none unless it is an event with a length.
std::optional<Running> timed_span(const Draft& draft, const core::Now& now)
{
    const auto picked = draft.read_start();
    const auto start = draft_start(draft);
    const auto end = draft.read_end();
    if (draft.kind() != core::ItemKind::TimedEvent || !picked || !start || !end || *end <= *picked)
        return std::nullopt;
    return running(draft.known_zone().value_or(now.pc_zone), {*start, *start + (*end - *picked)});
}

/// The item's first occurrence that runs during `own`, if any. The walk starts a little before `own` on the item's
/// clock and goes a little past it, since a reading of a clock that skips or repeats a stretch can stand that far from
/// when it runs.
std::optional<Running> running_during(const core::Item& item, Running own, const core::Now& now)
{
    constexpr std::int64_t clocks_apart = 2 * seconds_per_hour;
    const auto clock = item.zone.value_or(now.pc_zone);
    const auto first = core::next_occurrence(item, clock.clock_at(own.start) - clocks_apart);
    if (!first)
        return std::nullopt;
    const auto last = clock.clock_at(own.end) + clocks_apart;
    core::Occurrences walk(item, first->start);
    for (auto start = walk.next(); start && *start < last; start = walk.next()) {
        const auto span = running(clock, core::occurrence_span(item, *start));
        if (span.start < own.end && own.start < span.end && span.start < span.end)
            return span;
    }
    return std::nullopt;
}

struct Overlap {
    Running span;
    std::string_view title;

    auto order() const { return std::tie(span.start, span.end, title); }
};

/// The form's warning that its event overlaps others as they run; empty when it does not.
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
        if (const auto span = running_during(entry.item, *own, now))
            found.push_back({*span, entry.item.title});
    }
    if (found.empty())
        return {};

    const auto first = std::ranges::min(found, {}, &Overlap::order);
    const auto on_pc_clock = [&](Instant moment) { return hour_minute_text(time_of(now.pc_zone.clock_at(moment))); };
    auto text = labels::trf("Overlaps “{0}” {1} – {2}", first.title, on_pc_clock(first.span.start),
                            on_pc_clock(first.span.end));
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
    auto earliest_end = now.instant + std::chrono::days(1);
    for (const auto& entry : items) {
        if (!is_other_timed_event(entry, except))
            continue;
        const auto item_now = core::now_in_zone(entry.item.zone, now);
        const auto current = core::unended_occurrence_at(entry.item, item_now, now.pc_zone, now.instant);
        if (!current)
            continue;
        // One in the hour that the clock skipped runs as its alerts ring; one in an hour that it repeats is on or over
        // by the moment.
        const auto running = core::running_moments(entry.item, *current, now.pc_zone);
        if (running.start > now.instant || running.end <= now.instant)
            continue;
        if (running.end < earliest_end) {
            earliest_end = running.end;
            busy = Busy{entry.item.title, hour_minute_text(time_of(now.pc_zone.clock_at(running.end)))};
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
