#include "ics/reader.h"

#include "base/text.h"
#include "core/occurrences.h"
#include "ics/component.h"
#include "ics/event.h"
#include "ics/leaving_out.h"
#include "ics/stamps.h"
#include "ics/time_reader.h"
#include "ics/values.h"
#include "labels/translate.h"

#include <algorithm>
#include <deque>
#include <iterator>
#include <map>
#include <ranges>
#include <span>
#include <unordered_map>
#include <unordered_set>

namespace tavix::ics {
namespace {

constexpr std::int64_t min_refresh_minutes = 15;

/// Some programs write several calendars into one file, one after the other; a text made only of
/// events is read like a calendar, and so are the events of a file that stand outside its calendars, as
/// a program that adds events to the end of a file writes them.
std::vector<const Component*> calendars_of(const Component& root)
{
    std::vector<const Component*> calendars;
    bool outside = false;
    for (const auto& child : root.children) {
        if (child.name == "VCALENDAR")
            calendars.push_back(&child);
        else
            outside = true;
    }
    if (outside || calendars.empty())
        calendars.push_back(&root);
    return calendars;
}

/// The first calendar's text of that name that has one, in its first characters that a line of ours holds: the
/// calendar's name goes with each of its events into every view.
std::optional<std::string> first_text(const std::vector<const Component*>& calendars, std::string_view name)
{
    for (const auto* calendar : calendars) {
        if (auto value = text_value(*calendar, name))
            return std::string(text::shortened(*value, core::most_line_characters));
    }
    return std::nullopt;
}

/// A calendar sent to cancel events holds the events that it cancels, whether or not each says so.
bool cancels_its_events(const Component& calendar)
{
    const auto* method = find_property(calendar, "METHOD");
    return method && text::equal_ignoring_ascii_case(text::trim(method->value), "CANCEL");
}

std::optional<std::int64_t> refresh_minutes(const std::vector<const Component*>& calendars)
{
    for (const auto* calendar : calendars) {
        const auto* property = find_property(*calendar, "REFRESH-INTERVAL");
        if (!property)
            property = find_property(*calendar, "X-PUBLISHED-TTL");
        if (!property)
            continue;
        const auto interval = parse_duration(property->value);
        if (!interval)
            return std::nullopt;
        return std::clamp<std::int64_t>(interval->count() / seconds_per_minute, min_refresh_minutes, minutes_per_day);
    }
    return std::nullopt;
}

using Revision = std::pair<std::int32_t, std::optional<DateTime>>;

/// Of two revisions of one event, the higher SEQUENCE, then the later stamp, is the newer.
Revision revision_of(const ParsedEvent& event)
{
    return {event.sequence, event.revised};
}

/// What a series of the file loses in our items, which the summary of an import tells.
struct Losses {
    bool simplified = false;
    bool without_leap_days = false;
    std::size_t extra_dates_not_kept = 0;
    std::size_t exclusions_not_kept = 0;
    std::size_t alarms_after_start = 0;
    std::size_t alarms_over_most = 0;

    Losses() = default;
    explicit Losses(const ParsedEvent& event)
        : simplified(event.simplified)
        , without_leap_days(event.without_leap_days)
        , extra_dates_not_kept(event.extra_dates_not_kept)
        , exclusions_not_kept(event.exclusions_not_kept)
        , alarms_after_start(event.alarms_after_start)
        , alarms_over_most(event.alarms_over_most)
    {}

    /// What is told of the series, kept with a start of its own or left out for it has none.
    void add_to(ParsedCalendar& calendar, bool has_start) const
    {
        calendar.extra_dates_not_kept += extra_dates_not_kept;
        if (!has_start) {
            calendar.first_time_left_out_count += simplified ? 1 : 0;
            return;
        }
        calendar.simplified_count += simplified ? 1 : 0;
        calendar.without_leap_days_count += without_leap_days ? 1 : 0;
        calendar.exclusions_not_kept += exclusions_not_kept;
        calendar.alarms_after_start += alarms_after_start;
        calendar.alarms_over_most += alarms_over_most;
    }
};

/// The most starts that RDATE adds to one series; the rest are told of as not kept.
constexpr std::size_t max_extra_starts = 2'000;

/// The tasks of a file. The revisions and separately written occurrences of one task share its UID,
/// and a task counts unless all of it is cancelled.
class TaskCounter {
public:
    void add(const Component& vtodo, bool cancelled)
    {
        const auto uid = text_value(vtodo, "UID");
        if (!uid) {
            m_without_uid += cancelled ? 0 : 1;
            return;
        }
        auto& task = m_by_uid[*uid];
        if (!find_property(vtodo, "RECURRENCE-ID"))
            task.series_cancelled = task.series_cancelled || cancelled;
        task.live = task.live || !cancelled;
    }

    std::size_t count() const
    {
        return m_without_uid + static_cast<std::size_t>(std::ranges::count_if(m_by_uid, [](const auto& task) {
                   return task.second.live && !task.second.series_cancelled;
               }));
    }

private:
    struct Task {
        bool live = false;
        bool series_cancelled = false;
    };
    std::unordered_map<std::string, Task> m_by_uid;
    std::size_t m_without_uid = 0;
};

/// A separately written occurrence is an event of its own, and so is a start that RDATE adds.
core::Item as_single(core::Item item)
{
    item.repeat = core::Repeat::None;
    item.times.reset();
    item.end_date.reset();
    // Only a daily repeat may have an interval this long; without it the item would not read back.
    if (item.interval > core::max_interval(core::Repeat::None))
        item.interval = 1;
    return item;
}

/// Whether the event has a start that the file does not leave out.
bool has_start_left(const core::Item& event)
{
    return core::Occurrences(event, event.due).next().has_value();
}

/// Whether the series, its count and end included, starts at that time.
bool is_occurrence(const core::Item& series, DateTime start, zones::Zone pc_zone)
{
    const auto own = start_named_by(series, start, pc_zone);
    return own && (!series.end_date || Date(*own) <= *series.end_date) &&
           (!series.times || core::count_before(series, *own) < *series.times);
}

/// Puts series and their separately written occurrences together, whichever the file has first. Of
/// the revisions of one event, only the newest is kept.
class EventCollector {
public:
    EventCollector(ParsedCalendar& calendar, zones::Zone pc_zone, const ClockHere& clock_here)
        : m_calendar(calendar)
        , m_pc_zone(pc_zone)
        , m_clock_here(clock_here)
    {}

    void add(ParsedEvent event)
    {
        if (event.recurrence) {
            const auto key = event.uid.empty() ? "" : event.uid + "/" + recurrence_key(event);
            m_occurrences.add(std::move(event), key);
        } else {
            add_series(std::move(event));
        }
    }

    void finish()
    {
        auto& occurrences = m_occurrences.events();
        std::vector<bool> changed_series(occurrences.size());
        for (const auto index : changes_from_now_on()) {
            if (cancelled_with_series(occurrences[index]))
                continue;
            changed_series[index] = change_from_now_on(occurrences[index]);
            if (!changed_series[index] && has_starts_after(occurrences[index]))
                ++m_calendar.changes_of_one_time_only;
        }
        for (std::size_t index = 0; index < occurrences.size(); ++index) {
            const auto& occurrence = occurrences[index];
            const auto series = m_series.find(occurrence.uid);
            if (!changed_series[index] && series != m_series.end())
                leave_out(series->second.kept[series->second.last], occurrence);
        }
        auto extra_events = drop_left_out_series();
        std::ranges::move(extra_events, std::back_inserter(m_calendar.event_items));
        for (std::size_t index = 0; index < occurrences.size(); ++index) {
            if (!occurrences[index].uid.empty() && !m_series.contains(occurrences[index].uid))
                add_time_apart(occurrences[index]);
            if (occurrences[index].cancelled || cancelled_with_series(occurrences[index]))
                continue;
            m_calendar.alarms_after_start += occurrences[index].alarms_after_start;
            m_calendar.alarms_over_most += occurrences[index].alarms_over_most;
            if (!changed_series[index])
                add_occurrence(std::move(occurrences[index]));
        }
    }

private:
    /// The clock whose skipped starts a floating series' times name: the one that the series keeps here, else the
    /// PC's. A part that goes on from a series, or a start that RDATE adds, keeps its series' clock.
    zones::Zone floating_clock(const core::Item& series) const
    {
        if (!m_clock_here || !series.event || !series.event->uid)
            return m_pc_zone;
        auto uids = series_uids(*series.event->uid);
        uids.insert(uids.begin(), *series.event->uid);
        for (const auto uid : uids) {
            if (const auto zone = m_clock_here(uid))
                return *zone;
        }
        return m_pc_zone;
    }

    /// One event that `event_items` holds at `index`.
    struct Kept {
        std::size_t index = 0;
        Years years;
        Losses losses;
        bool cancelled = false;
        /// Every start of the event is left out, but for those that RDATE adds.
        bool without_start = false;
        std::vector<ExtraStart> extra_starts;
    };

    /// What is known of the events of one UID. Mostly a single event or series, but some files give
    /// one UID to events that differ, and nothing says that one of them replaces the other: those are
    /// kept by their start and title.
    struct Series {
        Revision revision;
        /// In the order of `event_items`.
        std::vector<Kept> kept;
        /// The place in `kept` of the file's last, which the separately written occurrences of the
        /// UID belong to.
        std::size_t last = 0;
        /// The places in `kept` by start and title, once it holds more than one.
        std::unordered_map<std::string, std::size_t> by_key;
    };

    /// An occurrence names the start that it replaces in a zone of its own choosing: as an instant,
    /// two revisions written in different zones name the same one.
    std::string recurrence_key(const ParsedEvent& event) const
    {
        const auto& id = *event.recurrence_id;
        const auto instant = TimeReader(id, *event.zones, zones::Zone::utc(), event.years).parse_when(id.value);
        return time_stamp(instant ? instant->local : *event.recurrence);
    }

    static std::string event_key(const core::Item& item)
    {
        return fmt::format("{} {} {}", time_stamp(item.due), item.zone ? item.zone->name() : "", item.title);
    }

    void add_series(ParsedEvent event)
    {
        if (event.uid.empty()) {
            if (!event.cancelled) {
                const bool has_start = has_start_left(event.item);
                Losses(event).add_to(m_calendar, has_start);
                auto extra_events = extra_events_of(event.item, event.extra_starts, "");
                if (has_start)
                    m_calendar.event_items.push_back(std::move(event.item));
                std::ranges::move(extra_events, std::back_inserter(m_calendar.event_items));
            }
            return;
        }
        const auto [found, is_new] = m_series.try_emplace(event.uid);
        auto& series = found->second;
        const auto revision = revision_of(event);
        if (!is_new && revision < series.revision)
            return;

        Kept kept{.index = m_calendar.event_items.size(),
                  .years = event.years,
                  .losses = Losses(event),
                  .cancelled = event.cancelled,
                  .extra_starts = std::move(event.extra_starts)};
        // A newer revision replaces every event of the UID, in the place of the first; of equal
        // revisions of one event, the file's last is kept in the place of the first.
        if (revision > series.revision && !series.kept.empty()) {
            kept.index = series.kept.front().index;
            for (const auto& older : series.kept | std::views::drop(1))
                m_replaced.push_back(older.index);
            series.kept.clear();
            series.by_key.clear();
        }
        series.revision = revision;
        if (series.kept.empty()) {
            series.kept.push_back(kept);
            series.last = 0;
        } else {
            if (series.by_key.empty())
                series.by_key.emplace(event_key(m_calendar.event_items[series.kept.front().index]), 0);
            const auto [same, is_other] = series.by_key.try_emplace(event_key(event.item), series.kept.size());
            if (is_other)
                series.kept.push_back(kept);
            else
                kept.index = series.kept[same->second].index;
            series.kept[same->second] = kept;
            series.last = same->second;
        }
        event.item.event->uid = std::move(event.uid);
        if (kept.index == m_calendar.event_items.size())
            m_calendar.event_items.push_back(std::move(event.item));
        else
            m_calendar.event_items[kept.index] = std::move(event.item);
    }

    /// Replaced revisions, a series whose newest revision is cancelled and an event whose every start
    /// the file leaves out are left out altogether. Gives the events of the starts that RDATE adds to
    /// the series that are not cancelled, in the order of the series.
    std::vector<core::Item> drop_left_out_series()
    {
        std::vector<bool> left_out(m_calendar.event_items.size());
        for (const auto index : m_replaced)
            left_out[index] = true;
        std::map<std::size_t, std::vector<core::Item>> extra_events;
        for (auto& [uid, series] : m_series) {
            for (auto& kept : series.kept) {
                kept.without_start = !kept.cancelled && !has_start_left(m_calendar.event_items[kept.index]);
                left_out[kept.index] = kept.cancelled || kept.without_start;
                if (kept.without_start)
                    m_calendar.series_without_start.push_back(m_calendar.event_items[kept.index]);
                if (!kept.cancelled)
                    kept.losses.add_to(m_calendar, !kept.without_start);
            }
            tell_apart(uid, series);
            for (const auto& kept : series.kept) {
                if (!kept.cancelled && !kept.extra_starts.empty())
                    extra_events[kept.index] =
                        extra_events_of(m_calendar.event_items[kept.index], kept.extra_starts, uid);
            }
        }
        std::size_t index = 0;
        std::erase_if(m_calendar.event_items, [&](const core::Item&) { return left_out[index++]; });
        std::vector<core::Item> events;
        for (auto& [place, of_one_series] : extra_events)
            std::ranges::move(of_one_series, std::back_inserter(events));
        return events;
    }

    /// The starts that RDATE adds to a series as events of their own, but for those that the series has
    /// already and those that a separately written occurrence replaces. A change of the series from a
    /// start on changes the added starts from there on too: it moves them as it moved its own, and gives
    /// them its texts and length, or cancels them.
    std::vector<core::Item> extra_events_of(const core::Item& series, const std::vector<ExtraStart>& starts,
                                            const std::string& uid)
    {
        const auto cuts = m_cuts.find(uid);
        std::vector<core::Item> events;
        std::vector<DateTime> taken;
        for (const auto& extra : starts) {
            const auto* owner = &series;
            std::optional<DateTime> start = extra.start;
            for (const auto& cut : cuts == m_cuts.end() ? std::span<const Cut>() : std::span(cuts->second)) {
                if (start && *start >= cut.start) {
                    owner = cut.part ? &m_calendar.event_items[*cut.part] : owner;
                    start = cut.part ? std::optional(*start + cut.shift) : std::nullopt;
                }
            }
            if (!start || is_occurrence(*owner, *start, floating_clock(*owner)) ||
                std::ranges::find(taken, *start) != taken.end() ||
                (!uid.empty() && m_occurrences.has(uid + "/" + extra.key)))
                continue;
            if (events.size() == max_extra_starts) {
                ++m_calendar.extra_dates_not_kept;
                continue;
            }
            taken.push_back(*start);
            auto& event = events.emplace_back(as_single(*owner));
            event.due = *start;
            event.skip.clear();
            const auto own_end = owner->event->end.transform([&](DateTime end) { return *start + (end - owner->due); });
            event.event->end = extra.end && owner == &series ? extra.end : own_end;
            if (owner == &series)
                event.alerts = extra.alerts;
            if (series.event->uid)
                event.event->uid = *series.event->uid + "/" + time_stamp(extra.start);
        }
        return events;
    }

    /// Events that share a UID get one each of their own, made from what they hold and not from their
    /// place in the file, so that each keeps its alerts and its place across refreshes: the UID and the
    /// start, and the title where the start is shared too.
    void tell_apart(const std::string& uid, const Series& series) const
    {
        std::vector<core::Item*> events;
        for (const auto& kept : series.kept) {
            if (!kept.cancelled && !kept.without_start)
                events.push_back(&m_calendar.event_items[kept.index]);
        }
        if (events.size() < 2)
            return;
        std::map<DateTime, int> starts;
        for (const auto* event : events)
            ++starts[event->due];
        for (auto* event : events) {
            auto own = fmt::format("{}#{}", uid, time_stamp(event->due));
            if (starts[event->due] > 1)
                own.append(" ").append(event->title);
            event->event->uid = std::move(own);
        }
    }

    /// Whether the occurrence's series was cancelled in a revision that is known to be newer than the
    /// occurrence: the cancellation takes the times moved before it with the series.
    bool cancelled_with_series(const ParsedEvent& occurrence) const
    {
        const auto found = m_series.find(occurrence.uid);
        if (found == m_series.end() || !found->second.kept[found->second.last].cancelled)
            return false;
        const auto& [sequence, stamp] = revision_of(occurrence);
        const auto& [series_sequence, series_stamp] = found->second.revision;
        return sequence < series_sequence ||
               (sequence == series_sequence && stamp && series_stamp && *stamp < *series_stamp);
    }

    /// The start that an occurrence replaces, read on the clock of its series.
    std::optional<When> replaced_start(const Kept& place, const ParsedEvent& occurrence) const
    {
        const auto& series = m_calendar.event_items[place.index];
        const auto& id = *occurrence.recurrence_id;
        return TimeReader(id, *occurrence.zones, series.zone.value_or(m_pc_zone), place.years).parse_when(id.value);
    }

    /// The start that a value names in a series: that of an all-day one is the date written.
    static DateTime time_named(const When& named, bool all_day)
    {
        return all_day ? DateTime(Date(named.written)) : named.local;
    }

    /// The part of a series that has a start at the time that an occurrence names, and that start. A
    /// part that an occurrence changed from a start on has its starts named as they were before the
    /// change or as they are after it.
    std::optional<std::pair<std::size_t, DateTime>> part_with_start(const std::string& uid, std::size_t series,
                                                                    DateTime named) const
    {
        // A start that the series still has before its first change is its own, though a later part
        // may have moved one of its starts onto that time.
        const auto& whole = m_calendar.event_items[series];
        if (const auto own = start_named_by(whole, named, floating_clock(whole));
            own && is_occurrence(whole, *own, floating_clock(whole)))
            return std::pair(series, *own);
        if (const auto parts = m_changed_parts.find(uid); parts != m_changed_parts.end()) {
            for (const auto& part : parts->second | std::views::reverse) {
                const auto& item = m_calendar.event_items[part.index];
                for (const auto time : {named, named + part.shift}) {
                    if (const auto start = start_named_by(item, time, floating_clock(item));
                        start && *start >= item.due)
                        return std::pair(part.index, *start);
                }
            }
        }
        const auto start = start_named_by(whole, named, floating_clock(whole));
        return start ? std::optional(std::pair(series, *start)) : std::nullopt;
    }

    /// The occurrences that change their series from their start on, in the order of those starts.
    std::vector<std::size_t> changes_from_now_on() const
    {
        const auto& occurrences = m_occurrences.events();
        std::vector<std::size_t> changes;
        for (std::size_t index = 0; index < occurrences.size(); ++index) {
            if (occurrences[index].this_and_future && m_series.contains(occurrences[index].uid))
                changes.push_back(index);
        }
        std::ranges::stable_sort(changes, {}, [&](std::size_t index) { return *occurrences[index].recurrence; });
        return changes;
    }

    /// Ends the series before the start that the occurrence names, and goes on from there as the
    /// occurrence changed it; a cancelled one ends it there. False where the series has no such start
    /// or its days cannot move as the occurrence moved: it then replaces its own start alone.
    bool change_from_now_on(const ParsedEvent& occurrence)
    {
        const auto& series = m_series.at(occurrence.uid);
        const auto& place = series.kept[series.last];
        const auto named = replaced_start(place, occurrence);
        const bool all_day = m_calendar.event_items[place.index].is_all_day();
        if (!named || all_day != occurrence.item.is_all_day() || (named->is_date && !all_day))
            return false;
        const auto part = part_with_start(occurrence.uid, place.index, time_named(*named, all_day));
        if (!part || !is_occurrence(m_calendar.event_items[part->first], part->second,
                                    floating_clock(m_calendar.event_items[part->first])))
            return false;
        auto& changed = m_calendar.event_items[part->first];
        const auto start = part->second;
        if (occurrence.cancelled) {
            cut_before(changed, start);
            m_cuts[occurrence.uid].push_back({.start = start});
            return true;
        }
        const auto& on_clock = occurrence.on_series_clock;
        auto from =
            changed_from(changed, on_clock && on_clock->zone == changed.zone ? *on_clock : occurrence.item, start);
        if (!from)
            return false;
        cut_before(changed, start);
        from->event->uid = occurrence.uid + "/" + time_stamp(*occurrence.recurrence);
        m_changed_parts[occurrence.uid].push_back({m_calendar.event_items.size(), from->due - start});
        m_cuts[occurrence.uid].push_back(
            {.start = start, .part = m_calendar.event_items.size(), .shift = from->due - start});
        m_calendar.event_items.push_back(std::move(*from));
        return true;
    }

    /// Whether the series of an occurrence, or a part of it that an earlier change goes on with, has a
    /// start after the one that the occurrence names.
    bool has_starts_after(const ParsedEvent& occurrence) const
    {
        const auto& series = m_series.at(occurrence.uid);
        const auto& place = series.kept[series.last];
        if (place.cancelled)
            return false;
        const auto& item = m_calendar.event_items[place.index];
        const auto named = replaced_start(place, occurrence);
        const auto after = named ? time_named(*named, item.is_all_day()) : *occurrence.recurrence;
        std::vector<std::size_t> parts{place.index};
        if (const auto changed = m_changed_parts.find(occurrence.uid); changed != m_changed_parts.end()) {
            for (const auto& part : changed->second)
                parts.push_back(part.index);
        }
        return std::ranges::any_of(parts, [&](std::size_t index) {
            return core::Occurrences(m_calendar.event_items[index], after + 1).next().has_value();
        });
    }

    /// An occurrence may have moved to another zone, where the start that it replaces falls on another
    /// date. That of an all-day series is the date written.
    void leave_out(const Kept& place, const ParsedEvent& occurrence) const
    {
        auto* series = &m_calendar.event_items[place.index];
        auto start = replaced_start(place, occurrence);
        const bool all_day = series->is_all_day();
        if (start && (all_day || !start->is_date) && m_changed_parts.contains(occurrence.uid)) {
            if (const auto part = part_with_start(occurrence.uid, place.index, time_named(*start, all_day))) {
                series = &m_calendar.event_items[part->first];
                start->local = start->written = part->second;
            }
        }
        if (!start)
            series->skip.emplace_back(*occurrence.recurrence);
        else if (!leave_out_occurrence(*series, *start, floating_clock(*series)))
            ++m_calendar.exclusions_not_kept;
    }

    /// An occurrence of a series that the file does not have.
    void add_time_apart(const ParsedEvent& occurrence)
    {
        const auto& id = *occurrence.recurrence_id;
        const TimeReader reader(id, *occurrence.zones, m_pc_zone, occurrence.years);
        const auto replaced = reader.parse_when(id.value);
        if (!replaced)
            return;
        m_calendar.times_apart.push_back({.series_uid = occurrence.uid,
                                          .written = replaced->written,
                                          .is_date = replaced->is_date,
                                          .instant = reader.instant_at(id.value),
                                          .is_floating = !replaced->is_date && reader.is_floating(replaced->is_utc),
                                          .cancelled = occurrence.cancelled});
    }

    void add_occurrence(ParsedEvent event)
    {
        event.item.event->uid = event.uid + "/" + time_stamp(*event.recurrence);
        if (event.names_moments_on_pc_clock)
            m_calendar.moments_on_pc_clock.insert(*event.item.event->uid);
        m_calendar.event_items.push_back(as_single(std::move(event.item)));
    }

    /// The newest revision of each separately written occurrence.
    class Occurrences {
    public:
        void add(ParsedEvent event, const std::string& key)
        {
            const auto [found, is_new] =
                key.empty() ? std::pair(m_by_key.end(), true) : m_by_key.try_emplace(key, m_events.size());
            if (is_new)
                m_events.push_back(std::move(event));
            else if (revision_of(event) >= revision_of(m_events[found->second]))
                m_events[found->second] = std::move(event);
        }

        /// In the order in which the file first has each.
        std::vector<ParsedEvent>& events() { return m_events; }
        const std::vector<ParsedEvent>& events() const { return m_events; }

        bool has(const std::string& key) const { return m_by_key.contains(key); }

    private:
        std::vector<ParsedEvent> m_events;
        std::unordered_map<std::string, std::size_t> m_by_key;
    };

    ParsedCalendar& m_calendar;
    zones::Zone m_pc_zone;
    const ClockHere& m_clock_here;
    std::unordered_map<std::string, Series> m_series;
    /// The places in `event_items` of revisions that a newer one replaced.
    std::vector<std::size_t> m_replaced;
    Occurrences m_occurrences;
    /// A part of a series that an occurrence changed from a start on: the event at `index` of
    /// `event_items`, whose starts are those of the series before the change moved by `shift`.
    struct ChangedPart {
        std::size_t index = 0;
        std::int64_t shift = 0;
    };
    /// By UID, in the order of their starts.
    std::unordered_map<std::string, std::vector<ChangedPart>> m_changed_parts;
    /// Where an occurrence changed its series from its start on: that start, on the clock of the part
    /// that it changed, and the part that goes on from there, moved by `shift`; none where it cancelled
    /// the rest.
    struct Cut {
        DateTime start;
        std::optional<std::size_t> part;
        std::int64_t shift = 0;
    };
    /// By UID, in the order of their starts.
    std::unordered_map<std::string, std::vector<Cut>> m_cuts;
};

/// Whether we wrote the calendar: its notes are then text as it was typed, never HTML.
bool is_ours(const Component& calendar)
{
    return text::trim(text_value(calendar, "PRODID").value_or("")).starts_with("-//Tavix//");
}

} // namespace

std::vector<std::string_view> series_uids(std::string_view uid)
{
    std::vector<std::string_view> uids;
    for (auto slash = uid.rfind('/'); slash != std::string_view::npos && slash > 0; slash = uid.rfind('/', slash - 1))
        uids.push_back(uid.substr(0, slash));
    return uids;
}

Result<ParsedCalendar> parse_calendar(std::string_view text, const core::Now& now, const ClockHere& clock_here)
{
    const auto document = TRY(Document::parse(text));
    const auto calendars = calendars_of(document.root());
    const auto pc_zone = now.pc_zone;

    ParsedCalendar parsed{
        .calendar_name = first_text(calendars, "X-WR-CALNAME"),
        .refresh_minutes = refresh_minutes(calendars),
    };
    parsed.event_items.reserve(calendars.front()->children.size());
    // Each calendar names its zones for its own events; the events of all are put together, since one
    // file may hold the revisions of an event in calendars of their own.
    std::deque<ZoneTable> tables;
    EventCollector collector(parsed, pc_zone, clock_here);
    TaskCounter tasks;
    // What stands outside the calendars is read last. A copy of one of their events there, as a program that
    // writes a file's end twice leaves, whole or broken off, is not the event's: the calendar's own copy holds.
    std::unordered_set<std::string> uids_inside;
    std::size_t times_named = 0;
    for (const auto* calendar : calendars) {
        const auto& table = tables.empty() ? tables.emplace_back(*calendar, pc_zone, core::today(now).year())
                                           : tables.emplace_back(*calendar, tables.front());
        const bool cancelled = cancels_its_events(*calendar);
        const auto descriptions = is_ours(*calendar) ? Descriptions::AsTyped : Descriptions::MayBeHtml;
        const bool is_outside = calendar == &document.root();
        for (const auto& child : calendar->children) {
            if (const auto uid = text_value(child, "UID")) {
                if (is_outside && uids_inside.contains(*uid))
                    continue;
                if (!is_outside)
                    uids_inside.insert(*uid);
            }
            if (child.name == "VTODO")
                tasks.add(child, cancelled || is_cancelled(child));
            if (child.name != "VEVENT")
                continue;
            const auto uid = text_value(child, "UID");
            const auto here = uid && clock_here ? clock_here(*uid) : std::nullopt;
            auto event = parse_event(child, table, pc_zone, here.value_or(pc_zone), descriptions);
            if (!event) {
                parsed.without_start_count += cancelled || is_cancelled(child) ? 0 : 1;
                continue;
            }
            times_named += 1 + std::min(event->extra_starts.size(), max_extra_starts) + event->item.skip.size();
            if (times_named > max_calendar_times)
                return fail(labels::tr("that calendar is too large to read"));
            event->cancelled = event->cancelled || cancelled;
            event->zones = &table;
            collector.add(std::move(*event));
        }
    }
    collector.finish();
    parsed.task_count = tasks.count();
    return parsed;
}

} // namespace tavix::ics
