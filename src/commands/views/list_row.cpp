/*
 * Builds one row from an item and the occurrence that its place names. `list_row` first fills in
 * what holds for the whole item, then the state of its current occurrence unless the place is an
 * upcoming one, then the countdown or progress, and last the place's own start and section. Many
 * text fields are views, not copies, so the entry and the preferences have to outlive the row.
 */
#include "commands/views/list_row.h"

#include "base/civil_text.h"
#include "base/text.h"
#include "commands/editing/series.h"
#include "commands/views/item_facts.h"
#include "core/due.h"
#include "core/occurrences.h"
#include "labels/date_texts.h"
#include "labels/repeat_texts.h"
#include "labels/translate.h"

#include <algorithm>

namespace tavix::commands {

namespace {

using core::Item;

/// Whether an event's last alert was for its current or next occurrence, not for one that is over.
bool alerted_for_next(const Item& event, DateTime fired, DateTime now, const core::Now& moment)
{
    const auto next = core::unended_occurrence_at(event, now, moment.pc_zone, moment.instant);
    // The alert is traced back to the start that it rang for, which has to equal that of the
    // occurrence found. Yesterday's alert of a daily event therefore doesn't count for today's,
    // and with no occurrence left none counts.
    return next && core::fired_start(event, fired, moment.pc_zone) == next->start;
}

std::string alerted_text(const Item& item, DateTime now, const ViewPrefs& prefs)
{
    // Only events need the check; a reminder shows its last alert whichever occurrence it was for.
    if (!item.fired || (item.is_event() && !alerted_for_next(item, *item.fired, now, prefs.now())))
        return {};
    // A mark in the hour that the clock skipped rang as the clock went on.
    const auto fired = prefs.local_time(item, core::due_ring(item, *item.fired, prefs.now().pc_zone).time);
    const auto time = hour_minute_text(time_of(fired));
    if (Date(fired) == prefs.today())
        return labels::trf("Alerted at {0}", time);
    return labels::trf("Alerted {0} at {1}", labels::day_text(Date(fired), prefs.today()), time);
}

/// What the row says whichever occurrence it shows.
void describe_item(ListRow& row, const store::ItemEntry& entry, const ViewPrefs& prefs)
{
    const auto& item = entry.item;
    row.id = entry.number;
    row.title = item.title;
    row.description = item.description;
    row.note = note_text(item);
    row.event = item.is_event();
    if (item.event)
        row.location = item.event->location;
    row.flag = prefs.flag_text(item);
    row.alert_tag = text::join(alert_texts(item), ", ");

    const auto look = prefs.look_of(entry);
    row.calendar = look.calendar;
    row.color = look.color;
    row.label = look.label;
    row.label_id = look.label_id;
    if (const auto* share = prefs.share_of(item)) {
        // The view is made explicitly so that it points into the share itself. Letting the
        // conditional settle on a string would make a temporary and leave the row with a dangling
        // view.
        row.owner = share->owner ? std::string_view(*share->owner) : "";
        row.view_only = share->is_view_only();
    }

    row.repeat = item.repeat;
    row.repeat_tag = labels::repeat_tag(item);
    row.repeat_sentence = row_repeat_sentence(item);
    row.series = item.is_event() && item.repeats();
    row.repeats = edits_by_occurrence(item);

    row.checklist = core::checklist_steps(item.checklist);
    // With two of five steps done the text is "2/5"; without a checklist it stays empty.
    if (!row.checklist.empty())
        row.steps_text =
            fmt::format("{}/{}", std::ranges::count_if(row.checklist, &core::Step::done), row.checklist.size());
}

/// What holds only for the occurrence that the item is at.
void describe_state(ListRow& row, const Item& item, DateTime now, const ViewPrefs& prefs)
{
    row.status = item.status;
    row.done = item.status == core::Status::Done;
    row.snooze = snooze_text(item, now);
    row.alerted = alerted_text(item, now, prefs);
    row.unanswered = core::is_due_now(item, now, prefs.now().pc_zone, prefs.now().instant);
}

void describe_start(ListRow& row, const Item& item, DateTime start, DateTime now, const core::Now& moment)
{
    const auto pc_zone = moment.pc_zone;
    row.ahead = minutes_ahead(item, start, moment);
    row.soon = core::starts_within_hour(seconds_until(item, start, moment));
    // Reads `ahead` unchecked, which relies on `soon` being set only for a start that still lies
    // ahead, where `minutes_ahead` gives at least 1.
    if (row.soon)
        row.soon_text = labels::trf("In {0} min", *row.ahead);
    // Progress is asked for only when nothing lies ahead, so a row never has both a countdown and
    // a progress.
    if (const auto progress = row.ahead ? std::nullopt : core::event_progress(item, now, pc_zone, moment.instant)) {
        row.on_now = true;
        row.progress = *progress;
    }
}

} // namespace

ListRow list_row(const RowPlace& place, const ViewPrefs& prefs)
{
    const auto& item = place.entry->item;
    const auto now = prefs.now_for(item);

    ListRow row;
    describe_item(row, *place.entry, prefs);
    // Status, snooze and last alert belong to the occurrence that the item is at. A row for an
    // upcoming one keeps the defaults, pending and not done, even while the current one is
    // snoozed.
    if (!place.upcoming)
        describe_state(row, item, now, prefs);
    const auto pc_zone = prefs.now().pc_zone;
    // Other rows count towards the item's next start from now, which may differ from
    // `place.start`; if there is none, the countdown and progress stay unset.
    if (const auto start = place.upcoming ? place.start : core::next_start(item, now, pc_zone, prefs.now().instant))
        describe_start(row, item, comes_at(item, *start, pc_zone), now, prefs.now());

    // Takes the place's start as it is, not the time from `comes_at`, because this text identifies
    // the occurrence and a shifted time would name another.
    row.at = iso_date_time(place.start);
    row.when = labels::span_text(item, place.start);
    row.zone_text = zone_text(prefs, item, place.start);
    row.section = section_name(place.section);
    row.unlisted = unlisted_reason(place.unlisted);
    row.upcoming = place.upcoming;
    row.beyond = place.beyond;
    return row;
}

} // namespace tavix::commands
