// Importing the events of an iCalendar file as the user's own.

#include "base/files.h"
#include "base/log.h"
#include "base/utf8.h"
#include "commands/calendars/bindings.h"
#include "commands/context.h"
#include "commands/editing/item_access.h"
#include "commands/registry.h"
#include "core/occurrences.h"
#include "core/stepping.h"
#include "desktop/desktop.h"
#include "ics/component.h"
#include "ics/reader.h"
#include "ics/stamps.h"
#include "labels/system_texts.h"
#include "labels/translate.h"
#include "store/store.h"
#include "zones/places.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tavix::commands {
namespace {

struct Counts {
    std::size_t imported = 0;
    std::size_t there_already = 0;
    std::size_t simplified = 0;
    std::size_t first_time_left_out = 0;
    std::size_t without_leap_days = 0;
    std::size_t extra_dates_not_kept = 0;
    std::size_t exclusions_not_kept = 0;
    std::size_t changes_of_one_time_only = 0;
    std::size_t alarms_after_start = 0;
    std::size_t alarms_over_most = 0;
    std::size_t without_start = 0;
    std::size_t tasks = 0;
    bool cut_short = false;
};

std::string summary(const Counts& counts)
{
    auto text = labels::tr_count(static_cast<std::int64_t>(counts.imported), "1 event imported", "{0} events imported");
    if (counts.there_already > 0)
        text += labels::trf_count(static_cast<std::int64_t>(counts.there_already), ", {0} there already",
                                  counts.there_already);
    if (counts.simplified > 0)
        text += labels::tr_count(static_cast<std::int64_t>(counts.simplified),
                                 "; 1 with a repeat Tavix can't follow, kept as its first time",
                                 "; {0} with a repeat Tavix can't follow, kept as their first time");
    if (counts.first_time_left_out > 0)
        text += labels::tr_count(static_cast<std::int64_t>(counts.first_time_left_out),
                                 "; 1 with a repeat Tavix can't follow and its first time left out, not kept",
                                 "; {0} with a repeat Tavix can't follow and their first time left out, not kept");
    if (counts.without_leap_days > 0)
        text += labels::trf_count(static_cast<std::int64_t>(counts.without_leap_days),
                                  "; {0} repeating on the 29th, kept without 29 February", counts.without_leap_days);
    if (counts.extra_dates_not_kept > 0)
        text += labels::tr_count(static_cast<std::int64_t>(counts.extra_dates_not_kept),
                                 "; 1 extra date of a series not kept", "; {0} extra dates of series not kept");
    if (counts.exclusions_not_kept > 0)
        text += labels::tr_count(static_cast<std::int64_t>(counts.exclusions_not_kept),
                                 "; 1 time left out by the file still shown",
                                 "; {0} times left out by the file still shown");
    if (counts.changes_of_one_time_only > 0)
        text += labels::tr_count(static_cast<std::int64_t>(counts.changes_of_one_time_only),
                                 "; 1 change meant for all later times of a series made to one time only",
                                 "; {0} changes meant for all later times of series made to one time only");
    if (counts.alarms_after_start > 0)
        text += labels::tr_count(static_cast<std::int64_t>(counts.alarms_after_start),
                                 "; 1 alert after its event's start not kept",
                                 "; {0} alerts after their events' start not kept");
    if (counts.alarms_over_most > 0)
        text += labels::tr_count(static_cast<std::int64_t>(counts.alarms_over_most),
                                 "; 1 alert of an event with over 100 alerts not kept",
                                 "; {0} alerts of events with over 100 alerts not kept");
    if (counts.without_start > 0)
        text += labels::tr_count(static_cast<std::int64_t>(counts.without_start),
                                 "; 1 without a start that Tavix can read, not kept",
                                 "; {0} without a start that Tavix can read, not kept");
    if (counts.tasks > 0)
        text += labels::tr_count(static_cast<std::int64_t>(counts.tasks),
                                 "; 1 task not imported: Tavix imports only events",
                                 "; {0} tasks not imported: Tavix imports only events");
    if (counts.cut_short)
        text += labels::tr("; the file is cut short, so events after these may be missing");
    return text.append(labels::tr("."));
}

/// The user's own events by their UID.
std::unordered_map<std::string, store::ItemEntry*> own_uids(store::ItemList& items)
{
    std::unordered_map<std::string, store::ItemEntry*> uids;
    for (auto& entry : items) {
        if (entry.is_own() && entry.item.event && entry.item.event->uid)
            uids.emplace(*entry.item.event->uid, &entry);
    }
    return uids;
}

/// Those of them that the user may change: not shared with them to view only.
std::unordered_map<std::string, store::ItemEntry*>
changeable_of(store::Store& store, const std::unordered_map<std::string, store::ItemEntry*>& present)
{
    auto changeable = present;
    std::erase_if(changeable, [&](const auto& entry) { return !check_editable(store, *entry.second); });
    return changeable;
}

/// How long a series with no end is held against another.
constexpr auto years_compared = std::chrono::days(50 * 366);

/// Whether two zones keep one clock for the series: a file may name a zone otherwise from one time to the next, or
/// describe one that we know under another name.
bool keep_one_clock(std::optional<zones::Zone> one, std::optional<zones::Zone> other, const core::Item& series)
{
    if (one == other)
        return true;
    if (!one || !other)
        return false;
    const auto from = one->instant_of(series.due) - std::chrono::days(1);
    const auto to = series.end_date ? one->instant_of(DateTime(*series.end_date, {})) + std::chrono::days(2)
                                    : from + years_compared;
    const auto changes = one->changes(from, to);
    return changes == other->changes(from, to) && one->offset_at(from) == other->offset_at(from) &&
           std::ranges::all_of(changes,
                               [&](Instant change) { return one->offset_at(change) == other->offset_at(change); });
}

/// Whether two items repeat alike from one start, whatever they leave out and wherever they end.
bool repeat_alike(const core::Item& one, const core::Item& other)
{
    const auto rule = [](const core::Item& item) {
        return std::tie(item.due, item.event->all_day, item.repeat, item.interval, item.days, item.month_day, item.nth,
                        item.also, item.hours, item.weekend, item.week_start);
    };
    return one.repeats() && other.repeats() && rule(one) == rule(other) && keep_one_clock(one.zone, other.zone, one);
}

/// A series that is there already takes what another program has since taken out of it in the file:
/// the times that it leaves out or moved apart, and an earlier end where the file changes its rest
/// from a time on. Otherwise the times moved apart, which are new to the list, would show twice. A
/// series that was changed here, or whose file changed its repeat, is left as it is.
bool take_out_what_the_file_took_out(core::Item& present, const core::Item& read)
{
    if (!repeat_alike(present, read))
        return false;
    bool changed = false;
    for (const auto date : read.skip) {
        if (std::ranges::find(present.skip, date) == present.skip.end()) {
            present.skip.push_back(date);
            changed = true;
        }
    }
    if (read.times && (!present.times || *read.times < *present.times)) {
        present.times = read.times;
        changed = true;
    }
    if (read.end_date && (!present.end_date || *read.end_date < *present.end_date)) {
        present.end_date = read.end_date;
        changed = true;
    }
    std::ranges::sort(present.skip);
    return changed;
}

/// A series of the file that is here already, by its UID.
struct HeldSeries {
    store::ItemEntry* entry = nullptr;
    /// Whether the one here repeats as the file's, and so takes what the file took out of it.
    bool takes_out = false;
};
using Held = std::unordered_map<std::string, HeldSeries>;

/// The file's series that are here already. The file's items are on the PC's clock as they will be kept.
Held held_series(const std::unordered_map<std::string, store::ItemEntry*>& present,
                 const std::unordered_map<std::string, store::ItemEntry*>& changeable,
                 const ics::ParsedCalendar& calendar)
{
    Held held;
    const auto add = [&](const core::Item& series) {
        const auto found = series.event->uid ? present.find(*series.event->uid) : present.end();
        if (series.repeats() && found != present.end())
            held[found->first] = {found->second,
                                  changeable.contains(found->first) && repeat_alike(found->second->item, series)};
    };
    std::ranges::for_each(calendar.event_items, add);
    std::ranges::for_each(calendar.series_without_start, add);
    return held;
}

/// The series here of a time that the file writes apart from its series, or of a part that goes on from it.
const HeldSeries* held_series_of(const Held& held, std::string_view uid)
{
    for (const auto series : ics::series_uids(uid)) {
        if (const auto found = held.find(std::string(series)); found != held.end())
            return &found->second;
    }
    return nullptr;
}

/// The day that a time written apart from its series, in a file without the series, takes out of that series
/// here: the day of the start that it replaces, on the series' clock, whether or not it left that day out before.
/// None where the series has no start there, as after it was changed here, or shares that day with another, as a
/// series leaves out whole days.
std::optional<Date> day_replaced(const core::Item& series, const ics::TimeApart& apart, zones::Zone pc_zone)
{
    if (!series.repeats())
        return std::nullopt;
    // Of an all-day series, the date as written; of a timed one, the day of that moment.
    const bool by_moment = !series.is_all_day() && !apart.is_date;
    const auto replaced = [&](DateTime named) -> std::optional<Date> {
        const Date day(named);
        const auto first =
            Date(series.due) == day ? std::optional(series.due) : core::step_occurrence(series, DateTime(day) - 1);
        if (!first || Date(*first) != day || (by_moment && *first != named))
            return std::nullopt;
        const auto next = core::step_occurrence(series, *first);
        if ((next && Date(*next) == day) || (series.end_date && day > *series.end_date) ||
            (series.times && core::count_before(series, *first) >= *series.times))
            return std::nullopt;
        return day;
    };
    if (!by_moment)
        return replaced(DateTime(Date(apart.written)));
    // A floating time is a reading of the series' own clock, wherever the PC has been since the series came.
    if (apart.is_floating)
        return replaced(apart.written);
    const auto named = apart.instant.transform([&](Instant at) { return series.zone.value_or(pc_zone).clock_at(at); });
    const auto day = named ? replaced(*named) : std::nullopt;
    // A series on the PC's clock that the moment names at no time of it is named by the time written, as a file's own
    // series is: some programs write their floating times in UTC's form or in a zone.
    if (!day && !series.zone && named != apart.written)
        return replaced(apart.written);
    return day;
}

/// The days that times written apart take out of the user's own series, by series.
using DaysTakenOut = std::unordered_map<store::ItemEntry*, std::vector<Date>>;

/// Takes the days out of each series, so that a changed time, which the file holds in an event of its own, doesn't
/// show twice.
void take_out(store::ItemList& items, DaysTakenOut& taken_out)
{
    for (auto& [entry, days] : taken_out) {
        auto& skip = entry->item.skip;
        auto had = skip;
        std::ranges::sort(had);
        std::ranges::sort(days);
        std::vector<Date> fresh;
        std::ranges::set_difference(days, had, std::back_inserter(fresh));
        fresh.erase(std::ranges::unique(fresh).begin(), fresh.end());
        if (fresh.empty())
            continue;
        skip.insert(skip.end(), fresh.begin(), fresh.end());
        std::ranges::sort(skip);
        items.mark_edited(*entry);
    }
}

/// The timed event here that the file's event is, or is a time of: the one with its UID, else its series.
const core::Item* timed_here(const core::Item& item, const std::unordered_map<std::string, store::ItemEntry*>& present)
{
    if (!item.event || !item.event->uid)
        return nullptr;
    auto uids = ics::series_uids(*item.event->uid);
    uids.insert(uids.begin(), *item.event->uid);
    for (const auto uid : uids) {
        if (const auto found = present.find(std::string(uid)); found != present.end())
            return found->second->item.is_all_day() ? nullptr : &found->second->item;
    }
    return nullptr;
}

/// Ties an event on the PC's clock to the PC's present zone, so that it stays put when the user travels. The file's
/// floating times of an event here keep the clock that it was tied to when it first came instead: the PC may have
/// moved since, and such a time means the same reading on the same clock. A time that names a moment was read on the
/// PC's clock, and keeps that moment whatever clock the event here keeps.
void place_here(core::Item& item, zones::Zone pc_zone,
                const std::unordered_map<std::string, store::ItemEntry*>& present,
                const std::unordered_set<std::string>& moments_on_pc_clock)
{
    if (item.zone)
        return;
    const bool names_moment = item.event && item.event->uid && moments_on_pc_clock.contains(*item.event->uid);
    if (const auto* here = item.is_all_day() || names_moment ? nullptr : timed_here(item, present)) {
        item.zone = here->zone;
        item.country = here->country;
        return;
    }
    if (pc_zone.name().empty())
        return;
    if (!item.is_all_day())
        item.zone = pc_zone;
    item.country = zones::zone_country(pc_zone.name());
}

/// A separately written time of a series, by the series' UID and the moment of the start that it replaces.
using ReplacedMoment = std::pair<std::string, Instant>;

/// The moment that a timed event's UID names as the start it replaces in its series, on the event's own clock.
std::optional<ReplacedMoment> replaced_moment(const core::Item& item, zones::Zone pc_zone)
{
    if (!item.event || !item.event->uid || item.is_all_day())
        return std::nullopt;
    const std::string_view uid = *item.event->uid;
    const auto slash = uid.rfind('/');
    const auto written = slash == std::string_view::npos ? std::nullopt : ics::parse_time_stamp(uid.substr(slash + 1));
    const auto at = written ? zones::zone_to_utc(item.zone.value_or(pc_zone), *written) : std::nullopt;
    if (!at)
        return std::nullopt;
    return ReplacedMoment{std::string(uid.substr(0, slash)), *at};
}

/// The times of series here that were written apart, by the moments that they replace: a file may name the same
/// time of a series in UTC once and as a floating time the next, or the PC may have moved since.
std::set<ReplacedMoment> replaced_moments(const std::unordered_map<std::string, store::ItemEntry*>& present,
                                          zones::Zone pc_zone)
{
    std::set<ReplacedMoment> moments;
    for (const auto& [uid, entry] : present) {
        if (auto moment = replaced_moment(entry->item, pc_zone))
            moments.insert(std::move(*moment));
    }
    return moments;
}

/// What the reader says of a calendar it can't read is a part of a sentence.
std::unexpected<Error> not_imported(std::string_view reason)
{
    return fail(labels::trf("Couldn't import it: {0}.", labels::Reason{reason}));
}

Result<std::string> import_ics_text(Context& context, const std::string& name, const std::string& text)
{
    const auto now = context.now();
    // A floating series here keeps the clock that it first came on, which names the starts that its clock skips.
    const auto clocks_here = [&] {
        std::unordered_map<std::string, zones::Zone> clocks;
        for (const auto& entry : context.store.lock_items()) {
            if (entry.is_own() && entry.item.event && entry.item.event->uid && entry.item.zone &&
                !entry.item.is_all_day())
                clocks.emplace(*entry.item.event->uid, *entry.item.zone);
        }
        return clocks;
    }();
    auto parsed = ics::parse_calendar(text, now, [&](std::string_view uid) -> std::optional<zones::Zone> {
        const auto found = clocks_here.find(std::string(uid));
        return found == clocks_here.end() ? std::nullopt : std::optional(found->second);
    });
    if (!parsed)
        return not_imported(parsed.error().text);
    auto& calendar = *parsed;
    const auto has_no_events = [&] {
        return calendar.event_items.empty() && calendar.first_time_left_out_count == 0 &&
               calendar.without_start_count == 0;
    };
    const auto cancels = std::ranges::any_of(calendar.times_apart, &ics::TimeApart::cancelled);
    if (has_no_events() && !cancels)
        return fail(labels::tr("That file has no events in it."));

    auto items = context.store.lock_items();
    const auto present = own_uids(items);
    for (auto& item : calendar.event_items)
        place_here(item, now.pc_zone, present, calendar.moments_on_pc_clock);
    for (auto& series : calendar.series_without_start)
        place_here(series, now.pc_zone, present, calendar.moments_on_pc_clock);
    const auto moments_here = replaced_moments(present, now.pc_zone);
    const auto changeable = changeable_of(context.store, present);
    const auto held = held_series(present, changeable, calendar);
    std::vector<core::Item> to_add;
    Counts counts{.simplified = calendar.simplified_count,
                  .first_time_left_out = calendar.first_time_left_out_count,
                  .without_leap_days = calendar.without_leap_days_count,
                  .extra_dates_not_kept = calendar.extra_dates_not_kept,
                  .exclusions_not_kept = calendar.exclusions_not_kept,
                  .changes_of_one_time_only = calendar.changes_of_one_time_only,
                  .alarms_after_start = calendar.alarms_after_start,
                  .alarms_over_most = calendar.alarms_over_most,
                  .without_start = calendar.without_start_count,
                  .tasks = calendar.task_count,
                  .cut_short = !ics::ends_whole(text)};
    // A cancelled time of a series here counts as there already, as the series is.
    DaysTakenOut taken_out;
    for (const auto& apart : calendar.times_apart) {
        const auto found = changeable.find(apart.series_uid);
        const auto day =
            found == changeable.end() ? std::nullopt : day_replaced(found->second->item, apart, now.pc_zone);
        if (day) {
            taken_out[found->second].push_back(*day);
            counts.there_already += apart.cancelled ? 1 : 0;
        }
    }
    take_out(items, taken_out);
    if (has_no_events() && counts.there_already == 0)
        return fail(labels::tr("That file has no events in it."));
    for (const auto& series : calendar.series_without_start) {
        if (const auto found = held.find(*series.event->uid);
            found != held.end() && found->second.takes_out &&
            take_out_what_the_file_took_out(found->second.entry->item, series))
            items.mark_edited(*found->second.entry);
    }
    for (auto& item : calendar.event_items) {
        const auto found = item.event->uid ? present.find(*item.event->uid) : present.end();
        if (const auto moment = found == present.end() ? replaced_moment(item, now.pc_zone) : std::nullopt;
            moment && moments_here.contains(*moment)) {
            ++counts.there_already;
            continue;
        }
        if (found == present.end()) {
            // A time of a series that is here, moved apart or going on from there as the file changed it, is
            // the file's only where the series here takes what the file took out of it; otherwise that time
            // would show twice.
            const auto series = item.event->uid ? held_series_of(held, *item.event->uid) : nullptr;
            if (series != nullptr && !series->takes_out)
                ++counts.there_already;
            else
                to_add.push_back(std::move(item));
            continue;
        }
        ++counts.there_already;
        if (changeable.contains(found->first) && take_out_what_the_file_took_out(found->second->item, item))
            items.mark_edited(*found->second);
    }
    // Pointers into the list hold until it grows.
    for (auto& item : to_add) {
        const auto item_now = core::now_in_zone(item.zone, now);
        append_item(items, std::move(item), item_now);
        ++counts.imported;
    }

    log::commands.info("import {}: {} events, {} there already, {} repeats simplified", name, counts.imported,
                       counts.there_already, counts.simplified);
    TRY(items.commit());
    return summary(counts);
}

Result<std::optional<std::string>> import_ics(Context& context, const Caller& caller)
{
    const auto path = context.desktop.dialogs.pick_file_to_open(
        caller.label, std::string(labels::tr("Import a calendar file")), {std::string(labels::tr("Calendar")), "ics"});
    if (!path)
        return std::nullopt;

    const auto bytes = files::read(*path, ics::max_calendar_bytes);
    if (!bytes)
        return not_imported(labels::system_text(bytes.error()));
    if (bytes->size() > ics::max_calendar_bytes)
        return not_imported(labels::tr("that calendar is too large to read"));
    return import_ics_text(context, path->string(), ics::calendar_text(*bytes));
}

} // namespace

void bind_import_ics(Registry& registry)
{
    registry.task("import_ics", import_ics);
    registry.task("import_ics_text", import_ics_text, {"name", "text"});
}

} // namespace tavix::commands
