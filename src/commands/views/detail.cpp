#include "commands/views/detail.h"

#include "base/json.h"
#include "base/text.h"
#include "commands/views/item_facts.h"
#include "core/completing.h"
#include "core/occurrences.h"
#include "labels/date_texts.h"
#include "labels/translate.h"
#include "zones/places.h"

#include <algorithm>

namespace tavix::commands {

namespace {

using core::Item;
using core::Status;

std::string history_text(const Item& item, const ViewPrefs& prefs)
{
    if (item.history.empty())
        return {};
    const auto streak = core::on_time_in_a_row(item);

    std::vector parts{labels::tr_count(core::times_done(item), "Done once", "Done {0} times")};
    if (streak > 1)
        parts.push_back(labels::trf_count(streak, "{0} on time in a row", streak));
    const auto last_done = prefs.local_time(item, item.history.back().done);
    parts.push_back(labels::trf("last {0}|done", labels::day_at_time(last_done, prefs.today())));
    return text::join(parts, "  ·  ");
}

std::string place_text(const Item& item, const ViewPrefs& prefs)
{
    if (!item.country || !item.zone)
        return {};
    return zones::zone_text({*item.country, item.zone->name()}, labels::current_language(), prefs.now().instant);
}

/// The item's main row, moved to the occurrence that starts at `at`.
ListRow detail_row(RowPlace place, DateTime at, const ViewPrefs& prefs)
{
    const auto& item = place.entry->item;
    place.start = at;
    place.unlisted = Unlisted::No;
    place.beyond = false;
    auto row = list_row(place, prefs);
    if (upcoming_occurrence(item, prefs.now_for(item)) == at)
        row.status = Status::Pending;
    return row;
}

/// Whether the item still has an occurrence that starts at `start`. One that a change moved or took
/// away, or that was done and left behind, has none.
bool still_occurs(const Item& item, DateTime start, const ViewPrefs& prefs)
{
    if (start == item.due || upcoming_occurrence(item, prefs.now_for(item)) == start)
        return true;
    return core::Occurrences(item, start).next() == start;
}

} // namespace

void to_json(json::Writer& writer, const Detail& detail)
{
    writer.begin_object();
    json::write_members(writer, detail.row);
    json::write_members(writer, detail);
    writer.end_object();
}

Detail item_detail(Entries entries, const store::ItemEntry& entry, std::optional<DateTime> at, Around around,
                   const ViewPrefs& prefs)
{
    const auto& item = entry.item;
    const auto place = main_place(entry, prefs);
    // A window left open on an occurrence that has gone since shows the item as it is now.
    const auto start = at && still_occurs(item, *at, prefs) ? *at : place.start;
    const bool is_current_reminder = !item.is_event() && start == item.due;

    Detail detail{
        .row = detail_row(place, start, prefs),
        .alerts = alert_texts(item),
        .place = place_text(item, prefs),
        .can_complete = is_current_reminder && item.status != Status::Done,
        .can_snooze = is_current_reminder && (item.status == Status::Overdue || item.status == Status::Snoozed),
        .history = history_text(item, prefs),
    };
    if (around == Around::Yes) {
        detail.prev = neighbour(entries, entry, start, Direction::Backward, prefs);
        detail.next = neighbour(entries, entry, start, Direction::Forward, prefs);
    }
    return detail;
}

} // namespace tavix::commands
