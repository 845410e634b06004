#include "commands/views/row_place.h"

#include "commands/views/item_facts.h"
#include "core/occurrences.h"
#include "labels/translate.h"

#include <algorithm>
#include <array>
#include <set>

namespace tavix::commands {

namespace {

Section section_for_date(Date date, Date today)
{
    constexpr int days_per_month = 30;
    const auto days = date - today;
    if (days < 0)
        return Section::Past;
    if (days <= 1)
        return days == 0 ? Section::Today : Section::Tomorrow;
    if (days <= days_per_week)
        return Section::NextWeek;
    return days <= days_per_month ? Section::NextMonth : Section::Later;
}

RowPlace place_at(const store::ItemEntry& entry, DateTime start, const ViewPrefs& prefs)
{
    const auto local_start = prefs.local_time(entry.item, start);
    return {.entry = &entry,
            .start = start,
            .local_start = local_start,
            .section = section_for_date(Date(local_start), prefs.today())};
}

RowPlace event_place(const store::ItemEntry& entry, const ViewPrefs& prefs)
{
    const auto& item = entry.item;
    const auto now = prefs.now_for(item);
    const auto next = core::next_occurrence(item, now);
    auto place = place_at(entry, next ? next->start : core::occurrence_start(item, now), prefs);

    const bool happens = next.has_value();
    const bool reaches_today = happens || core::next_occurrence(item, now - time_of(prefs.local_now()).second_of_day());
    if (reaches_today)
        place.section = std::max(place.section, Section::Today);
    if (!(prefs.settings().keep_finished ? reaches_today : happens))
        place.unlisted = Unlisted::Over;
    return place;
}

/// What the rows are ordered by. Rows that tie follow their items' main rows, and those the item list.
struct Rank {
    /// The section and the local start in one number.
    std::int64_t own;
    std::int64_t of_main_row;
    std::size_t index;

    auto operator<=>(const Rank&) const = default;
};

std::int64_t position_of(const RowPlace& place)
{
    constexpr std::int64_t section_width = std::int64_t{1} << 50; // more seconds than any two dates are apart
    return std::to_underlying(place.section) * section_width + (place.local_start - DateTime());
}

/// A subscribed calendar holds each lesson of a course as an event of its own, so only the first of a name is listed.
void unlist_calendar_events(std::vector<RowPlace>& sorted, const ViewPrefs& prefs)
{
    std::set<std::pair<core::CalendarId, std::string_view>> listed;
    for (auto& place : sorted) {
        const auto& calendar = place.entry->calendar;
        if (!calendar || place.unlisted == Unlisted::Over)
            continue;
        if (prefs.is_hidden(*calendar))
            place.unlisted = Unlisted::HiddenCalendar;
        else if (!listed.emplace(*calendar, place.entry->item.title).second)
            place.unlisted = Unlisted::SameName;
    }
}

} // namespace

std::string_view section_name(Section section)
{
    static constexpr std::array names{"Past", "Today", "Tomorrow", "Next 7 days", "Next 30 days", "Later", "Done"};
    return labels::tr(names[std::to_underlying(section)]);
}

std::string_view unlisted_reason(Unlisted unlisted)
{
    switch (unlisted) {
    case Unlisted::Over: return labels::tr("Over: the List leaves past events out");
    case Unlisted::HiddenCalendar: return labels::tr("Its calendar's “Show its events in the List” is off (Settings)");
    case Unlisted::SameName: return labels::tr("The List shows only the next of its calendar's events with this name");
    case Unlisted::No: break;
    }
    return "";
}

RowPlace main_place(const store::ItemEntry& entry, const ViewPrefs& prefs)
{
    if (entry.item.is_event())
        return event_place(entry, prefs);
    auto place = place_at(entry, entry.item.due, prefs);
    if (entry.item.status == core::Status::Done)
        place.section = Section::Done;
    return place;
}

std::vector<RowPlace> row_places(Entries entries, const ViewPrefs& prefs)
{
    std::vector<RowPlace> places;
    std::vector<Rank> ranks;
    places.reserve(2 * entries.size());
    ranks.reserve(2 * entries.size());
    for (const auto& entry : entries) {
        const auto main_position = position_of(places.emplace_back(main_place(entry, prefs)));
        ranks.push_back({main_position, main_position, ranks.size()});
        const auto& item = entry.item;
        if (const auto start = item.repeats() ? upcoming_occurrence(item, prefs.now_for(item)) : std::nullopt) {
            places.emplace_back(place_at(entry, *start, prefs)).upcoming = true;
            ranks.push_back({position_of(places.back()), main_position, ranks.size()});
        }
    }
    std::ranges::sort(ranks);

    std::vector<RowPlace> sorted;
    sorted.reserve(ranks.size());
    for (const auto& rank : ranks)
        sorted.push_back(places[rank.index]);
    unlist_calendar_events(sorted, prefs);
    return sorted;
}

} // namespace tavix::commands
