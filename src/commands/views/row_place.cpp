#include "commands/views/row_place.h"

#include "base/shares.h"
#include "commands/views/item_facts.h"
#include "core/due.h"
#include "core/occurrences.h"
#include "labels/translate.h"
#include "zones/zone.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <set>
#include <span>
#include <tuple>

namespace tavix::commands {

namespace {

/// The section of a date that many days after today.
Section section_for(std::int64_t days)
{
    constexpr int days_per_month = 30;
    if (days < 0)
        return Section::Past;
    if (days <= 1)
        return days == 0 ? Section::Today : Section::Tomorrow;
    if (days <= days_per_week)
        return Section::NextWeek;
    return days <= days_per_month ? Section::NextMonth : Section::Later;
}

/// The place of an occurrence, in the section of its date or, when that comes earlier, in `earliest`.
RowPlace place_at(const store::ItemEntry& entry, DateTime start, Section earliest, const ViewPrefs& prefs)
{
    constexpr std::int64_t ranks_per_section = std::int64_t{1} << 50; // more seconds than any two dates are apart
    const auto local_start = prefs.local_time(entry.item, start);
    // Ordered by the moment, so that the second pass through an hour that the PC's clock repeats comes after the
    // first; a reading of a time that the clock skips has the moment at which its alerts ring, and is on that day.
    const auto& now = prefs.now();
    const auto moment = zones::zone_to_utc(entry.item.zone.value_or(now.pc_zone), start);
    const auto day = moment && !entry.item.is_all_day() ? Date(now.pc_zone.clock_at(*moment)) : Date(local_start);
    const auto days_ahead = prefs.days_ahead(day);
    const auto section = std::max(section_for(days_ahead), earliest);
    const auto ahead = moment ? std::chrono::duration_cast<std::chrono::seconds>(*moment - now.instant).count()
                              : local_start - prefs.local_now();
    const auto rank = std::to_underlying(section) * ranks_per_section + ahead;
    const auto later_days = prefs.settings().later_days;
    return {
        .entry = &entry,
        .start = start,
        .rank = rank,
        .main_rank = rank,
        .section = section,
        .beyond = section == Section::Later && later_days && days_ahead > *later_days,
    };
}

RowPlace event_place(const store::ItemEntry& entry, const ViewPrefs& prefs)
{
    const auto& item = entry.item;
    const auto now = prefs.now_for(item);
    const auto next = core::unended_occurrence_at(item, now, prefs.now().pc_zone, prefs.now().instant);
    const auto start_of_today = now - time_of(prefs.local_now()).second_of_day();
    const bool reaches_today = next || core::next_occurrence(item, start_of_today);

    const auto start = next ? next->start : core::occurrence_start(item, now);
    auto place = place_at(entry, start, reaches_today ? Section::Today : Section::Past, prefs);
    if (!next && !(reaches_today && prefs.settings().keep_finished))
        place.unlisted = Unlisted::Over;
    return place;
}

std::optional<RowPlace> upcoming_place(const RowPlace& main, const ViewPrefs& prefs)
{
    const auto& item = main.entry->item;
    const auto start = item.repeats() ? upcoming_occurrence(item, prefs.now_for(item)) : std::nullopt;
    if (!start)
        return std::nullopt;
    auto place = place_at(*main.entry, *start, Section::Past, prefs);
    place.main_rank = main.rank;
    place.upcoming = true;
    return place;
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
    return place_at(entry, entry.item.due, entry.item.status == core::Status::Done ? Section::Done : Section::Past,
                    prefs);
}

std::vector<RowPlace> row_places(Entries entries, const ViewPrefs& prefs)
{
    // Finding an item's occurrences is most of the work, and each item's are its own.
    const auto threads = share_count(entries.size(), 1024, 4);
    std::vector<std::vector<RowPlace>> shares(threads);
    run_in_shares(entries.size(), threads, [&](std::size_t share, std::size_t first, std::size_t last) {
        auto& places = shares[share];
        places.reserve(2 * (last - first));
        for (const auto& entry : entries.subspan(first, last - first)) {
            if (const auto upcoming = upcoming_place(places.emplace_back(main_place(entry, prefs)), prefs))
                places.push_back(*upcoming);
        }
    });
    auto places = std::move(shares.front());
    for (const auto& share : std::span(shares).subspan(1))
        places.insert(places.end(), share.begin(), share.end());
    // The entries lie in memory in the order of the item list.
    std::ranges::sort(places, {}, [](const RowPlace& place) {
        return std::tie(place.rank, place.main_rank, place.entry, place.upcoming);
    });
    unlist_calendar_events(places, prefs);
    return places;
}

} // namespace tavix::commands
