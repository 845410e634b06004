#include "calendars/merge.h"

#include "base/civil_text.h"
#include "core/due.h"
#include "core/occurrences.h"
#include "ics/reader.h"
#include "ics/stamps.h"

#include <algorithm>
#include <ranges>
#include <unordered_map>
#include <utility>

namespace tavix::calendars {
namespace {

core::Item without_alert_state(core::Item item)
{
    item.status = core::Status::Pending;
    item.snooze_until = item.alerted = item.fired = std::nullopt;
    return item;
}

std::optional<DateTime> stored_time(const std::map<std::string, std::string>& times, const std::string& key)
{
    const auto found = times.find(key);
    if (found == times.end())
        return std::nullopt;
    const auto time = parse_at(found->second);
    return time ? std::optional(*time) : std::nullopt;
}

/// What lives only in an event's entry, and must outlast the entry being made anew.
struct LiveState {
    /// The name under which its record keeps the rest of its alert state.
    std::string key;
    ItemNumber number;
    core::Status status = core::Status::Pending;
    std::optional<DateTime> snooze_until;
    /// The clock that its marks and its snooze are readings of.
    std::optional<zones::Zone> zone;
    /// For a series whose alert is up or snoozed, the time that the alert is for, and when it rang.
    std::optional<DateTime> shown;
    std::optional<DateTime> fired;
};

/// A mark read on one event's clock, as the same moment reads on another's: a feed may put an event in another
/// zone, and a mark taken as a reading of the new clock would put its alerts hours off, so that they ring twice or
/// never.
std::optional<DateTime> on_clock(std::optional<DateTime> time, std::optional<zones::Zone> from,
                                 std::optional<zones::Zone> to, const core::Now& now)
{
    const auto from_zone = from.value_or(now.pc_zone);
    const auto to_zone = to.value_or(now.pc_zone);
    if (!time || from_zone == to_zone)
        return time;
    const auto instant = from_zone.first_instant(*time);
    return instant ? to_zone.clock_at(*instant) : time;
}

/// What tells an event of a feed from the others but its UID.
std::string content_key(const core::Item& event)
{
    // A UID is trimmed, so it never begins with a tab.
    return fmt::format("\t{} {} {}", iso_date_time(event.due), event.zone ? event.zone->name() : "", event.title);
}

using Counts = std::unordered_map<std::string, int>;

int count_of(const Counts& counts, const std::string& key)
{
    const auto found = counts.find(key);
    return found == counts.end() ? 0 : found->second;
}

/// An alert that is up or snoozed for a time that a series no longer has, or no longer alerts for then, goes with that
/// time, and its window with it, where the feed now writes it apart: renamed or moved, it is still that appointment.
/// Cancelled, left out, moved with the series or its alerts changed, it goes: the series would show another time of
/// its own in the window, and one moved rings for its own alert.
void follow_times_written_apart(std::unordered_map<std::string, LiveState>& states,
                                const std::vector<core::Item>& events, const core::Now& now)
{
    std::unordered_map<std::string, LiveState> moved;
    for (const auto& event : events) {
        const auto state = states.find(alert_key(event));
        if (state == states.end() || !state->second.shown)
            continue;
        const auto shown = on_clock(state->second.shown, state->second.zone, event.zone, now);
        const auto fired = on_clock(state->second.fired, state->second.zone, event.zone, now);
        if (core::fired_start(event, *fired, now.pc_zone) == shown)
            continue;
        moved.emplace(fmt::format("{}/{}", state->first, ics::time_stamp(*shown)), state->second);
        states.erase(state);
    }
    for (auto& [key, state] : moved) {
        const bool written_apart =
            std::ranges::any_of(events, [&](const auto& event) { return alert_key(event) == key; });
        if (written_apart && !states.contains(key))
            states.emplace(key, std::move(state));
    }
}

/// The state of each present event that is just one of the new ones, by the name of the new one: the
/// event of a UID that names just one event both now and among the new ones. Some feeds give their
/// events new UIDs at each fetch, so a new UID takes the state of the one event of its start, zone and
/// title whose UID is gone.
std::unordered_map<std::string, LiveState> live_states(const store::ItemList& items, core::CalendarId id,
                                                       const std::vector<core::Item>& events, const core::Now& now)
{
    Counts new_count;
    Counts new_content_count;
    for (const auto& event : events) {
        ++new_count[alert_key(event)];
        ++new_content_count[content_key(event)];
    }

    Counts old_count;
    Counts old_content_count;
    std::unordered_map<std::string, LiveState> states;
    std::unordered_map<std::string, LiveState> gone;
    for (const auto& entry : items) {
        if (entry.calendar != id)
            continue;
        const auto key = alert_key(entry.item);
        const auto& item = entry.item;
        const bool up = item.status == core::Status::Due || item.status == core::Status::Snoozed;
        const bool series_up = up && item.repeats() && item.fired;
        const LiveState state{key,
                              entry.number,
                              item.status,
                              item.snooze_until,
                              item.zone,
                              series_up ? core::fired_start(item, *item.fired, now.pc_zone) : std::nullopt,
                              series_up ? item.fired : std::nullopt};
        if (++old_count[key] == 1 && count_of(new_count, key) == 1)
            states[key] = state;
        else
            states.erase(key);
        const auto content = content_key(entry.item);
        if (++old_content_count[content] == 1 && count_of(new_count, key) == 0)
            gone[content] = state;
        else
            gone.erase(content);
    }
    for (const auto& event : events) {
        const auto key = alert_key(event);
        const auto content = content_key(event);
        const auto earlier = gone.find(content);
        if (earlier != gone.end() && count_of(old_count, key) == 0 && count_of(new_content_count, content) == 1)
            states.emplace(key, earlier->second);
    }
    follow_times_written_apart(states, events, now);
    return states;
}

/// The key of the series that has marks and that an event is a time or a part of.
std::optional<std::string> series_key(const std::map<std::string, std::string>& marks, std::string_view key)
{
    for (const auto uid : ics::series_uids(key)) {
        if (const auto found = marks.find(std::string(uid)); found != marks.end())
            return found->first;
    }
    return std::nullopt;
}

} // namespace

std::string alert_key(const core::Item& event)
{
    return event.event && event.event->uid ? *event.event->uid : content_key(event);
}

bool holds_events(const store::ItemList& items, core::CalendarId id, const std::vector<core::Item>& events)
{
    auto present = items.entries() | std::views::filter([id](const auto& entry) { return entry.calendar == id; });
    return std::ranges::equal(present, events, [](const store::ItemEntry& entry, const core::Item& event) {
        return without_alert_state(entry.item) == event;
    });
}

void apply_events(store::ItemList& items, store::Calendar& calendar, std::vector<core::Item> events,
                  const core::Now& now)
{
    const auto states = live_states(items, calendar.id, events, now);
    const auto alerted = std::exchange(calendar.alerted, {});
    const auto fired = std::exchange(calendar.fired, {});
    // The clocks that the present events' marks are readings of.
    std::unordered_map<std::string, std::optional<zones::Zone>> clocks;
    for (const auto& entry : items) {
        if (entry.calendar == calendar.id)
            clocks.emplace(alert_key(entry.item), entry.item.zone);
    }
    remove_events(items, calendar.id);

    for (auto& event : events) {
        const auto key = alert_key(event);
        const auto state = states.find(key);
        const auto& earlier_key = state == states.end() ? key : state->second.key;
        const auto zone = event.zone;
        const auto earlier_zone = state == states.end() ? zone : state->second.zone;
        const auto earlier = [&](const std::optional<DateTime>& time) {
            return on_clock(time, earlier_zone, zone, now);
        };
        event.alerted = earlier(stored_time(alerted, earlier_key));
        // An event new to the calendar brings up none of its past alerts, but one whose coming occurrence is still to
        // begin rings at once for an alert that has passed, as an item made here does. A time of a series that the
        // feed now writes apart, renamed or going on with other times, is the same appointment until then: it rings
        // at once only if its alert is later than the series' last.
        if (!event.alerted) {
            const auto event_now = core::now_in_zone(event.zone, now);
            if (!core::alert_passed_before_start(event, event_now, now.instant, now.pc_zone)) {
                event.alerted = event_now;
            } else if (const auto series = series_key(alerted, key)) {
                const auto clock = clocks.find(*series);
                event.alerted =
                    on_clock(stored_time(alerted, *series), clock == clocks.end() ? zone : clock->second, zone, now);
            }
        }
        event.fired = earlier(stored_time(fired, earlier_key));
        if (event.alerted)
            calendar.alerted[key] = iso_date_time(*event.alerted);
        if (event.fired)
            calendar.fired[key] = iso_date_time(*event.fired);

        auto& entry = items.add(std::move(event), calendar.id);
        if (state != states.end()) {
            entry.number = state->second.number;
            entry.item.status = state->second.status;
            entry.item.snooze_until = earlier(state->second.snooze_until);
        }
    }
}

std::vector<ItemNumber> alerting_events(const store::ItemList& items, core::CalendarId id)
{
    std::vector<ItemNumber> numbers;
    for (const auto& entry : items) {
        if (entry.calendar == id && entry.item.status == core::Status::Due)
            numbers.push_back(entry.number);
    }
    return numbers;
}

void remove_events(store::ItemList& items, core::CalendarId id)
{
    std::erase_if(items.entries(), [id](const store::ItemEntry& entry) { return entry.calendar == id; });
}

} // namespace tavix::calendars
