/*
 * Builds the chip that the calendar shows for one occurrence of an item on one day. `chip_of`
 * first fills in what events and reminders share, then lets `describe_event` or
 * `describe_reminder` set the fields that depend on time, and last puts the tip together. The
 * order matters, because the describing step reads the flag already in the chip, and the tip needs
 * both the repeat sentence and the time line which that step returns.
 */
#include "commands/views/chip.h"

#include "base/civil_text.h"
#include "base/text.h"
#include "commands/editing/series.h"
#include "commands/views/item_facts.h"
#include "core/due.h"
#include "labels/date_texts.h"
#include "labels/translate.h"

namespace tavix::commands {

namespace {

using core::Item;
using core::Status;

/// The occurrence's time, followed for an item in another zone by its flag and what time that is here.
std::string with_zone(std::string when, const Occurrence& occurrence, const Chip& chip, const ViewPrefs& prefs)
{
    // An empty note means there is no other time to show, so the flag is left out along with it.
    if (const auto note = zone_text(prefs, occurrence.item(), occurrence.at); !note.empty())
        when.append("   ").append(chip.flag).append(" ").append(note);
    return when;
}

// Puts the title first and then one line for each fact that the item has; empty facts leave no
// blank line.
std::string tip_text(const Item& item, const Chip& chip, std::string_view time_line, const ViewPrefs::Look& look)
{
    auto tip = item.title;
    const auto add_line = [&](std::string_view line) { tip.append("\n").append(line); };
    add_line(time_line);
    if (!look.calendar.empty())
        add_line(labels::trf("From {0}", look.calendar));
    if (!chip.repeat_sentence.empty())
        add_line(chip.repeat_sentence);
    if (item.event && !item.event->location.empty())
        add_line(item.event->location);
    if (!look.label.empty())
        add_line(labels::trf("Label: {0}", look.label));
    if (!item.description.empty()) {
        // The empty line sets the description apart from the facts above it.
        add_line("");
        const auto shown = text::shortened(item.description, most_note_characters);
        // A shorter result means that the text was cut, and only then does it get the ellipsis.
        add_line(shown.size() < item.description.size() ? std::string(shown) + "…" : std::string(shown));
    }
    return tip;
}

// Being due is a matter of the whole item, so this picks out the one occurrence of a series that
// it concerns. Without it, every chip of a repeating event would show as unanswered at once.
bool is_next_occurrence(const Occurrence& event, DateTime now, const core::Now& moment)
{
    const auto next = core::unended_occurrence_at(event.item(), now, moment.pc_zone, moment.instant);
    return next && next->start == event.at;
}

/// Gives the tip's line about the time.
std::string describe_event(Chip& chip, const Occurrence& event, Date day, const ViewPrefs& prefs)
{
    const auto& item = event.item();
    const auto now = prefs.now_for(item);
    chip.event = true;
    chip.current = true;
    chip.series = item.repeats();
    chip.when = with_zone(labels::span_text(item, event.at), event, chip, prefs);
    // This holds for all-day events, which go by the local date and time. An event with a start
    // time has it replaced below by a comparison of moments.
    chip.past = prefs.local_now() >= event.local.end;
    chip.unanswered = core::is_due_now(item, now, prefs.now().pc_zone, prefs.now().instant) &&
                      is_next_occurrence(event, now, prefs.now());
    if (!item.is_all_day()) {
        // An event that runs over several days shows its time only on the first of them.
        if (event.first_day() == day)
            chip.time = hour_minute_text(time_of(event.local.start));
        // As it runs: where the clock skipped its times, as its alerts ring; where it shows them twice, by moments.
        const auto span = core::occurrence_span(item, event.at);
        const auto moments = core::running_moments(item, span, prefs.now().pc_zone);
        // The end is exclusive. An event from 14:00 to 15:00 is on at 14:00 sharp, and at 15:00 it
        // is past and no longer on. `on_now` reads `past`, so it has to be set after it.
        chip.past = prefs.now().instant >= moments.end;
        chip.on_now = moments.start <= prefs.now().instant && !chip.past;
        chip.ahead = minutes_ahead(item, core::running_span(item, span, prefs.now().pc_zone).start, prefs.now());
    }
    return chip.when;
}

/// Gives the tip's line about the time.
std::string describe_reminder(Chip& chip, const Occurrence& reminder, const ViewPrefs& prefs)
{
    const auto& item = reminder.item();
    const auto now = prefs.now_for(item);
    chip.done = item.status == Status::Done;
    // The occurrence at the item's due time is the current one, and it is never marked next or
    // past, however late it is.
    chip.current = reminder.at == item.due;
    // Only one later occurrence can be next: the one that the item comes to after now.
    chip.next = !chip.current && reminder.at > now && reminder.at == upcoming_occurrence(item, now);
    chip.time = hour_minute_text(time_of(reminder.local.start));
    // A screen reader hears the zone from the chip's name, as the eye reads it from the tip.
    chip.when = with_zone(labels::full_time_text(reminder.at), reminder, chip, prefs);
    chip.past = !chip.current && reminder.at < now;
    chip.unanswered = chip.current && core::is_due_now(item, now, prefs.now().pc_zone, prefs.now().instant);
    // The current occurrence counts down to the item's next start, which can be missing; the next
    // one counts down to its own time. All others get no countdown.
    if (const auto start = chip.current ? core::next_start(item, now, prefs.now().pc_zone, prefs.now().instant)
                                        : std::optional(reminder.at);
        start && (chip.current || chip.next))
        chip.ahead = minutes_ahead(item, comes_at(item, *start, prefs.now().pc_zone), prefs.now());

    // A copy, so that the status added below shows in the tip but not in `when`.
    auto line = chip.when;
    // The status belongs to the current occurrence alone. A snoozed one also says until when, if
    // that is known.
    if (chip.current && item.status != Status::Pending) {
        line.append("  ·  ").append(labels::tr(json::name_of(item.status)));
        if (item.status == Status::Snoozed && item.snooze_until)
            line.append(" ").append(snooze_text(item, now));
    }
    return line;
}

} // namespace

Chip chip_of(const Occurrence& occurrence, Date day, const ViewPrefs& prefs)
{
    const auto& item = occurrence.item();
    const auto look = prefs.look_of(*occurrence.entry);
    const auto* share = prefs.share_of(item);
    // The title and the location are views into the item, so the chip must not outlive it or be
    // kept across a change to it.
    Chip chip{
        .id = occurrence.entry->number,
        .status = item.status,
        .title = item.title,
        .note = note_text(item),
        .at = iso_date_time(occurrence.at),
        .repeats = edits_by_occurrence(item),
        .repeat_sentence = item.repeats() ? row_repeat_sentence(item) : std::string(),
        .calendar = look.calendar,
        .color = look.color,
        .label = look.label,
        .location = item.event ? std::string_view(item.event->location) : std::string_view(),
        .tint = look.tint,
        .flag = prefs.flag_text(item),
        .view_only = share != nullptr && share->is_view_only(),
    };
    // Runs on the chip built above, since `with_zone` takes the flag from it.
    const auto time_line =
        item.is_event() ? describe_event(chip, occurrence, day, prefs) : describe_reminder(chip, occurrence, prefs);
    chip.tip = tip_text(item, chip, time_line, look);
    return chip;
}

} // namespace tavix::commands
