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
    return {.entry = &entry, .start = start, .local_start = local_start,
            .section = section_for_date(Date(local_start), prefs.today())};
}

RowPlace event_place(const store::ItemEntry& entry, const ViewPrefs& prefs)
{
    const auto now = prefs.now_for(entry.item);
    auto place = place_at(entry, core::occurrence_start(entry.item, now), prefs);

    const auto end = core::occurrence_span(entry.item, place.start).end;
    const bool happens = end > now && core::next_occurrence(entry.item, now);
    const auto start_of_today = now - time_of(prefs.local_now()).second_of_day();
    const bool reaches_today = happens || core::next_occurrence(entry.item, start_of_today);
    if (reaches_today)
        place.section = std::max(place.section, Section::Today);
    if (!(prefs.settings().keep_finished ? reaches_today : happens))
        place.unlisted = Unlisted::Over;
    return place;
}

/// A stable sort that moves only small keys about.
void sort_places(std::vector<RowPlace>& places)
{
    struct Key {
        Section section;
        std::int64_t local_start;
        std::size_t index;

        auto operator<=>(const Key&) const = default;
    };

    std::vector<Key> keys;
    keys.reserve(places.size());
    for (const auto& place : places)
        keys.push_back({place.section, place.local_start - DateTime(), keys.size()});
    std::ranges::stable_sort(keys);

    std::vector<RowPlace> sorted;
    sorted.reserve(places.size());
    for (const auto& key : keys)
        sorted.push_back(places[key.index]);
    places = std::move(sorted);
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
    std::vector<RowPlace> mains;
    mains.reserve(entries.size());
    for (const auto& entry : entries)
        mains.push_back(main_place(entry, prefs));
    sort_places(mains);
    unlist_calendar_events(mains, prefs);

    std::vector<RowPlace> places;
    places.reserve(mains.size());
    for (const auto& main : mains) {
        places.push_back(main);
        const auto& item = main.entry->item;
        if (const auto start = item.repeats() ? upcoming_occurrence(item, prefs.now_for(item)) : std::nullopt)
            places.emplace_back(place_at(*main.entry, *start, prefs)).upcoming = true;
    }
    sort_places(places);
    return places;
}

} // namespace tavix::commands
