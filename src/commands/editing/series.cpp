#include "commands/editing/series.h"

#include "base/civil_text.h"
#include "base/text.h"
#include "commands/editing/draft.h"
#include "core/completing.h"
#include "core/due.h"
#include "core/occurrences.h"
#include "labels/date_texts.h"
#include "labels/translate.h"

#include <utility>

namespace tavix::commands {
namespace {

enum class Series { Remains, Ended };

Series remove_following(core::Item& item, DateTime at, const core::Now& now)
{
    if (!has_occurrence_before(item, at))
        return Series::Ended;
    if (item.times)
        item.times = occurrences_before(item, at, now);
    item.end_date = Date(at) - 1;
    std::erase_if(item.skip, [&](Date date) { return date >= Date(at); });
    return Series::Remains;
}

Series remove_one_reminder(core::Item& item, DateTime at, const core::Now& present)
{
    const auto now = core::now_in_zone(item.zone, present);
    if (at != item.due) {
        item.skip.emplace_back(at);
        // Moving a reminder on passes skipped dates without counting them. The count includes `due`.
        if (at > now && item.times > 1)
            --*item.times;
        return Series::Remains;
    }
    if (core::is_last_occurrence(item, item.keep_missed ? item.due : now))
        return Series::Ended;
    // Nothing was done, so the next time is the rule's, whatever the item counts from otherwise.
    const auto next_from = std::exchange(item.next_from, core::NextFrom::Due);
    core::complete_occurrence(item, now, present.pc_zone, present.instant);
    item.next_from = next_from;
    return Series::Remains;
}

/// An event stops alerting when the occurrence that it alerts for is no longer there.
void drop_alert_of_removed(core::Item& event, DateTime alerting)
{
    if (core::Occurrences(event, alerting).next() != alerting) {
        event.status = core::Status::Pending;
        event.snooze_until.reset();
    }
}

} // namespace

Result<DateTime> parse_occurrence(std::string_view at)
{
    const auto start = TRY(parse_at(at));
    TRY(check_storable(Date(start)));
    return start;
}

Result<void> check_occurs(const core::Item& item, DateTime at, const core::Now& now)
{
    // A reminder has none before its time. Those after it that are shown spend its count from now on.
    const bool on_rule = (item.is_event() || at >= item.due) && core::Occurrences(item, at).next() == at;
    if (on_rule ||
        (!item.is_event() && !core::starts_between(item, at, at + 1, core::now_in_zone(item.zone, now)).empty()))
        return {};
    const auto when = item.is_all_day()
                          ? labels::format_date_in_sentence(at, "%A %-d %B")
                          : labels::format_date_in_sentence(core::to_local_time(item, at, now), "%a %-d %b %H:%M");
    return fail(labels::trf("“{0}” isn't on {1} any more: it has been changed since. Look for it again, then try "
                            "once more.",
                            text::trim(item.title), when));
}

bool edits_by_occurrence(const core::Item& item)
{
    return item.repeats() && item.repeat != core::Repeat::Hourly &&
           (item.is_event() || item.status != core::Status::Done);
}

bool has_occurrence_before(const core::Item& item, DateTime at)
{
    // A reminder's `due` is its current occurrence; an event's may be skipped, like any after it.
    if (!item.is_event())
        return at > item.due;
    const auto first = core::Occurrences(item, item.due).next();
    return first && *first < at;
}

std::int32_t occurrences_before(const core::Item& item, DateTime at, const core::Now& now)
{
    if (item.is_event())
        return static_cast<std::int32_t>(core::count_before(item, at));
    return static_cast<std::int32_t>(
        core::starts_between(item, item.due, at, core::now_in_zone(item.zone, now)).size());
}

void remove_occurrence(store::ItemList& items, store::ItemEntry& entry, DateTime at, Scope scope, const core::Now& now)
{
    items.mark_edited(entry);
    auto& item = entry.item;
    const auto alerting = alerting_start(item, now);

    auto series = Series::Remains;
    if (scope == Scope::All)
        series = Series::Ended;
    else if (scope == Scope::Following)
        series = remove_following(item, at, now);
    else if (item.is_event())
        item.skip.emplace_back(at);
    else
        series = remove_one_reminder(item, at, now);

    if (series == Series::Ended)
        items.remove(entry.number);
    else if (item.is_event())
        drop_alert_of_removed(item, alerting);
}

DateTime alerting_start(const core::Item& item, const core::Now& now)
{
    if (!item.fired)
        return item.due;
    return core::fired_start(item, *item.fired, now.pc_zone).value_or(item.due);
}

} // namespace tavix::commands
