/*
 * Works out the times and short texts that describe one item, keeping nothing between calls.
 * Readings of the item's clock become real distances in `seconds_until`, which goes through
 * instants, and `minutes_ahead` rounds its result up. The text functions shorten what they show by
 * comparing it with today or with the PC's zone.
 */
#include "commands/views/item_facts.h"

#include "base/text.h"
#include "core/due.h"
#include "core/occurrences.h"
#include "labels/alert_texts.h"
#include "labels/date_texts.h"
#include "labels/repeat_texts.h"
#include "labels/translate.h"
#include "labels/wording.h"
#include "zones/places.h"

#include <algorithm>
#include <ranges>

namespace tavix::commands {
using core::Status;

std::optional<DateTime> upcoming_occurrence(const core::Item& item, DateTime now)
{
    if (item.is_event() || !item.repeats() || item.status == Status::Pending || item.status == Status::Done)
        return std::nullopt;
    // The search starts no earlier than the end of a snooze: at 10:00, with a snooze until 12:00,
    // an hourly reminder's start at 11:00 is passed over.
    const auto after = item.status == Status::Snoozed ? std::max(now, item.snooze_until.value_or(now)) : now;
    return core::is_last_occurrence(item, after) ? std::nullopt : core::next_unskipped(item, after);
}

DateTime comes_at(const core::Item& item, DateTime start, zones::Zone pc_zone)
{
    return item.is_event() ? start : core::due_ring(item, start, pc_zone).time;
}

std::int64_t seconds_until(const core::Item& item, DateTime start, const core::Now& now)
{
    const auto moment = item.zone.value_or(now.pc_zone).instant_of(start);
    // The current instant is cut to whole seconds before the subtraction. At 10:00:00.4 a start at
    // 10:01:00 is thus 60 seconds away, where cutting the difference would give 59.
    return std::chrono::duration_cast<std::chrono::seconds>(moment -
                                                            std::chrono::floor<std::chrono::seconds>(now.instant))
        .count();
}

std::optional<std::int64_t> minutes_ahead(const core::Item& item, std::optional<DateTime> start, const core::Now& now)
{
    // A missing start counts as 0 seconds, so it ends in the same empty result as one that has
    // come.
    const auto seconds = start ? seconds_until(item, *start, now) : 0;
    if (seconds <= 0)
        return std::nullopt;
    // 60 seconds give 1 minute and 61 give 2, so a start still ahead never reads as 0.
    return (seconds + seconds_per_minute - 1) / seconds_per_minute;
}

std::string note_text(const core::Item& item)
{
    // The pair goes first, since replacing its `\n` alone would leave the `\r` in the note.
    // Shortening before that spares the work on the rest of a long description.
    auto note = text::replace_all(text::shortened(item.description, most_note_characters), "\r\n", " ");
    std::ranges::replace(note, '\n', ' ');
    return note;
}

std::string zone_text(const ViewPrefs& prefs, const core::Item& item, DateTime start)
{
    if (!item.zone || item.zone == prefs.now().pc_zone)
        return {};
    const auto here = prefs.local_time(item, start);
    // The weekday joins the time only where the two clocks show different dates, as when Monday
    // evening there is Tuesday morning here.
    return labels::trf("{0} · {1} here", zones::city_name(item.zone->name(), labels::current_language()),
                       labels::format_date_time(here, Date(here) == Date(start) ? "%H:%M" : "%a %H:%M"));
}

std::string row_repeat_sentence(const core::Item& item)
{
    return labels::capitalize_first(labels::repeat_sentence(item) +
                                    labels::repeat_end_text(item, labels::Count::Total));
}

std::string snooze_text(const core::Item& item, DateTime now)
{
    if (!item.snooze_until)
        return {};
    const auto until = *item.snooze_until;
    if (Date(until) == Date(now))
        return labels::trf("until {0}", labels::format_date_time(until, "%H:%M"));
    // A snooze of days can reach into another year, which a day and a month alone would not tell.
    return labels::trf("until {0}", until.year() == now.year() ? labels::format_date_time(until, "%a %-d %b %H:%M")
                                                               : labels::full_time_text(until));
}

std::vector<std::string> alert_texts(const core::Item& item)
{
    std::vector<std::string> texts;
    texts.reserve(item.alerts.size());
    // Walks the stored alerts backwards, so the promised order depends on the item keeping its
    // latest alert at the front.
    for (const auto alert : std::views::reverse(item.alerts))
        texts.push_back(labels::alert_text(alert, item.kind()));
    return texts;
}

} // namespace tavix::commands
