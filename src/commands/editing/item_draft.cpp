/*
 * Turns stored items and settings into the drafts that the form edits. `open_item` chooses between
 * the whole item and one occurrence, and `draft_of` then lays the item's values over a `new_draft`
 * of the same kind. Fields the item has no value for therefore keep the defaults from the
 * settings.
 */
#include "commands/editing/item_draft.h"

#include "base/civil_text.h"
#include "commands/editing/alert_defaults.h"
#include "commands/editing/draft_checks.h"
#include "commands/editing/series.h"
#include "core/day_rules.h"
#include "core/occurrences.h"

#include <algorithm>

namespace tavix::commands {
namespace {

void set_again(Draft& draft, core::Again again)
{
    draft.again_every = std::to_string(again.every);
    draft.again_times = std::to_string(again.times);
}

// With an occurrence, its day and time are used; without one, the day is the item's anchor date
// and the time is that of `due`. Hours, where the item has them, take the place of that time for
// the start.
void copy_times(Draft& draft, const core::Item& item, std::optional<DateTime> occurrence)
{
    // Saving moves the start to the rule's first day and the end along with it, so both are shown unmoved.
    const auto day = occurrence ? Date(*occurrence) : core::anchor_date(item);
    const auto time = time_of(occurrence.value_or(item.due));
    const auto start = at_time(day, item.hours ? item.hours->from : time);
    draft.set_start(start);
    if (item.hours)
        draft.set_until(item.hours->to);

    // The draft's end for an all-day item is its last day, not the day after, hence one day less:
    // a two-day event from 3 May has a length of 172800 seconds, and less 86400 it ends on 4 May.
    // A reminder is given an end one hour after its time, as `new_draft` does.
    const auto length = core::first_span(item).seconds();
    if (item.is_all_day())
        draft.set_end(DateTime(day) + length - seconds_per_day);
    else
        draft.set_end(item.is_event() ? start + length : at_time(day, time) + seconds_per_hour);
}

void copy_rule(Draft& draft, const core::Item& item, std::optional<DateTime> occurrence, const core::Now& now)
{
    draft.repeat = item.repeat;
    draft.interval = std::to_string(item.interval);
    draft.days = item.days;
    draft.nth = item.nth;
    draft.also = item.also;
    draft.weekend = item.weekend;
    // A series opened from a later occurrence has only the remaining count. With 10 times and 3
    // occurrences before this one the draft says 7; the floor of 1 keeps it from reaching zero.
    if (item.times) {
        const auto before = occurrence ? occurrences_before(item, *occurrence, now) : 0;
        draft.end = RepeatEnd::Times;
        draft.times = std::to_string(std::max(*item.times - before, 1));
    }
    if (item.end_date) {
        draft.end = RepeatEnd::Date;
        draft.end_date = iso_date(*item.end_date);
    }
    draft.next_only = item.next_only;
    draft.next_from = item.next_from;
    draft.keep_missed = item.keep_missed;
}

Draft draft_of(const core::Item& item, std::optional<DateTime> occurrence, const store::Settings& settings,
               const core::Now& now)
{
    // The base must be made first, as the copies below overwrite it. An item without an end date,
    // for instance, keeps the suggested one.
    auto draft = new_draft(occurrence.value_or(item.due), item.kind(), settings);
    draft.title = item.title;
    draft.description = item.description;
    draft.checklist = core::checklist_steps(item.checklist);
    if (item.event)
        draft.location = item.event->location;
    copy_times(draft, item, occurrence);
    copy_rule(draft, item, occurrence, now);
    draft.alerts = item.alerts;
    draft.persistent = item.persistent;
    if (item.again)
        set_again(draft, within_limits(*item.again));
    draft.loud = item.loud;
    if (item.zone)
        draft.zone = item.zone->name();
    draft.country = item.country;
    draft.label = item.label;
    return draft;
}

} // namespace

core::Again default_again(const store::Settings& settings, core::ItemKind kind)
{
    // Timed and all-day events share one setting. Where it is unset, a default `core::Again`
    // stands in.
    const auto& again = kind == core::ItemKind::Reminder ? settings.reminder_again : settings.event_again;
    return within_limits(again.value_or(core::Again{}));
}

Draft new_draft(DateTime start, core::ItemKind kind, const store::Settings& settings)
{
    Draft draft;
    draft.event = kind != core::ItemKind::Reminder;
    draft.all_day = kind == core::ItemKind::AllDayEvent;
    draft.set_start(start);
    draft.set_end(start + seconds_per_hour);
    draft.interval = "1";
    // The weekday, end date and count are filled in although the draft has no rule yet, so each
    // field holds a valid value from the start.
    draft.days = {weekday_of(Date(start))};
    draft.end_date = iso_date(core::add_months(Date(start), 1));
    draft.times = "10";
    draft.alerts = draft.event ? event_alerts(settings) : reminder_alerts(settings);
    set_again(draft, default_again(settings, kind));
    draft.next_from = settings.next_from;
    draft.keep_missed = settings.keep_missed;
    return draft;
}

OpenedItem open_item(const core::Item& item, Scope scope, std::optional<DateTime> at, const store::Settings& settings,
                     const core::Now& now)
{
    // The returned scope stays `All` and `at` stays empty here, whatever was asked for, so that
    // saving applies to the whole item.
    if (!at || scope == Scope::All || !edits_by_occurrence(item))
        return {.draft = draft_of(item, std::nullopt, settings, now)};
    auto draft = draft_of(item, at, settings, now);
    // A single day is shown as not repeating. For `Following` the rule stays, with its count
    // already reduced by `copy_rule`.
    if (scope == Scope::This)
        draft.repeat = core::Repeat::None;
    return {std::move(draft), scope, at};
}

} // namespace tavix::commands
