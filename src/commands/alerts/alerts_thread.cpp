#include "commands/alerts/alerts_thread.h"

#include "base/civil_text.h"
#include "base/log.h"
#include "calendars/merge.h"
#include "commands/alerts/alert_rules.h"
#include "commands/alerts/alert_times.h"
#include "commands/editing/alert_defaults.h"
#include "commands/editing/series.h"
#include "commands/shell/badge_count.h"
#include "core/due.h"
#include "desktop/desktop.h"
#include "store/store.h"
#include "sync/controls.h"
#include "windows/windows.h"

#include <algorithm>
#include <ranges>

namespace tavix::commands {
namespace {

using Entries = std::vector<const store::ItemEntry*>;

/// An event that began in the hour a clock skipped can still be ahead this long after the change.
constexpr auto hours_after_a_change = std::chrono::hours(6);
/// A clock that is about to be turned back shows the present again within this time.
constexpr auto hours_before_a_change = std::chrono::hours(3);

/// The zones' clocks at one instant. Thousands of items share a few zones, so each is read once.
class ZoneClocks {
public:
    explicit ZoneClocks(const core::Now& now)
        : m_now(now)
    {}

    ClockReading of(const core::Item& item)
    {
        const auto zone = item.zone.value_or(m_now.pc_zone);
        const auto known = std::ranges::find(m_readings, zone, &Reading::first);
        if (known != m_readings.end())
            return known->second;
        ClockReading reading{.zone = zone, .now = zone.clock_at(m_now.instant), .instant = m_now.instant};
        for (const auto change :
             zone.changes(m_now.instant - hours_after_a_change, m_now.instant + hours_before_a_change)) {
            const auto before = zone.clock_at(change - std::chrono::seconds(1));
            const auto after = zone.clock_at(change);
            // A clock turned back starts again at the reading that follows the change.
            if (change > m_now.instant && after <= reading.now)
                reading.shown_again = true;
            else if (change <= m_now.instant && after - before > 1)
                reading.skipped_since = before;
        }
        return m_readings.emplace_back(zone, reading).second;
    }

private:
    using Reading = std::pair<zones::Zone, ClockReading>;

    core::Now m_now;
    std::vector<Reading> m_readings;
};

/// A snooze ends at a moment, which a person who travels keeps: when the PC's zone changes, the snoozes of the
/// items without a zone of their own, kept as readings of the PC's clock, are read again on the new one. So is the
/// `Fired` of a reminder whose alert is up or snoozed, from which its repeats count; they come in real minutes from
/// the moments that its entry keeps. `Alerted` stays the reading it was, as it does for an alert answered before the
/// move: it tells which of the occurrence's alerts have rung, and read again on a clock to the west it would fall
/// before them, so that they rang again when that clock came to them (after a restart the repeats count from `Fired`
/// then, see `count_returns_from_when_it_came_up`), but for an hourly reminder's, which keeps its hours
/// (`keep_hourly_steps_after_a_move`). An event's marks stay too, as
/// its first names the occurrence shown, on a clock that its floating times follow, but for the `Fired` of a
/// persistent one that is up, read again where that names the same occurrence. Each keeps the moment that it meant
/// where the old clock showed its reading twice: a mark the last time by `now`, a snooze's end the moment that it was
/// given for, which is kept for the new reading, as the new clock may show that twice too. Gives whether any moved.
bool keep_alert_moments(store::ItemList& items, zones::Zone from, zones::Zone to, Instant now)
{
    const auto read_again = [&](std::optional<DateTime>& time, std::optional<Instant> moment) {
        if (!time || !moment || to.clock_at(*moment) == *time)
            return false;
        time = to.clock_at(*moment);
        return true;
    };
    const auto mark_moment = [&](std::optional<DateTime> mark) {
        return mark ? core::mark_moment(from, *mark, now) : std::nullopt;
    };
    bool moved = false;
    for (auto& entry : items) {
        auto& item = entry.item;
        if (item.zone || !entry.is_own())
            continue;
        if (item.is_event() && item.status == core::Status::Due) {
            // Its `Fired` names the occurrence shown, and says when its returns count from: read again only where the
            // new reading names the same one, as after a move east. An event that does not repeat has but one, which
            // a reading of the new clock past its end or before its start names no longer, though its alert is up.
            const auto moment = mark_moment(item.fired);
            const auto again = moment ? std::optional(to.clock_at(*moment)) : std::nullopt;
            const auto names = again ? core::fired_start(item, *again, to) : std::nullopt;
            if (item.persistent && again && again != item.fired &&
                ((!item.repeats() && !names) || names == core::fired_start(item, *item.fired, from))) {
                item.fired = again;
                items.mark_alerted(entry);
                moved = true;
            }
            continue;
        }
        auto& moments = entry.moments;
        const auto alerted = item.alerted;
        if (keep_hourly_steps_after_a_move(item, from, to, now)) {
            if (moments.returns && moments.returns->alerted == alerted)
                moments.returns->alerted = *item.alerted;
            items.mark_alerted(entry);
            moved = true;
        }
        const bool up = !item.is_event() && item.status == core::Status::Due;
        if (item.status != core::Status::Snoozed && !up)
            continue;
        const bool came_back = moments.back_from_snooze && item.snooze_until == moments.back_from_snooze->snooze_until;
        if (item.snooze_until) {
            const auto& end = moments.snooze_end;
            if (!end || from.clock_at(*end) != *item.snooze_until)
                moments.snooze_end = zones::zone_to_utc(from, *item.snooze_until);
        }
        bool changed = read_again(item.snooze_until, moments.snooze_end);
        if (came_back)
            moments.back_from_snooze->snooze_until = *item.snooze_until;
        if (!item.is_event())
            changed |= read_again(item.fired, mark_moment(item.fired));
        if (changed)
            items.mark_alerted(entry);
        moved |= changed;
    }
    return moved;
}

/// The clock set while alerts are up moves the moments of their returns with it, so they still come in real minutes:
/// set back, though their marks stay ahead; set forward, as the person heard them all along, where after a sleep they
/// count again.
void keep_returns_in_real_time(store::ItemList& items, std::chrono::milliseconds set_by)
{
    for (auto& entry : items) {
        if (auto& returns = entry.moments.returns) {
            returns->up += set_by;
            returns->counted_from += set_by;
        }
    }
}

/// What one look at the items did besides raising alerts.
struct Look {
    /// Where the repeating reminders that the alerts thread moves on stood before.
    CaughtUpItems& caught_up;
    /// Whether the clock has just been put back by more than a day, so that the marks it left ahead go.
    bool clock_put_back = false;
    /// The items whose marks went so (see `forget_a_clock_ahead`).
    Entries put_right = {};
};

/// Whether it is this device's quiet hours, in which only loud items alert.
bool is_quiet(store::Store& store, const core::Now& now)
{
    const auto settings = store.settings();
    return settings.quiet_on && quiet_hours(settings).contains(time_of(core::local_now(now)));
}

/// Marks the items whose alerts are due, and gives them.
Entries raise_due_alerts(store::Store& store, store::ItemList& items, const core::Now& now, bool quiet, Look& look)
{
    const auto state = store.sync_state();

    ZoneClocks clocks(now);
    Entries raised;
    for (auto& entry : items) {
        auto& item = entry.item;
        if (state->share_alerts_off(item))
            continue;
        const auto clock = clocks.of(item);
        if (look.clock_put_back) {
            const auto known = look.caught_up.find(entry.number);
            if (forget_a_clock_ahead(item, known == look.caught_up.end() ? CaughtUpSteps{} : known->second, clock)) {
                if (entry.is_own())
                    items.mark_alerted(entry);
                look.put_right.push_back(&entry);
            }
            if (known != look.caught_up.end())
                look.caught_up.erase(known);
        }
        if (auto before = catch_up(item, clock))
            note_caught_up(look.caught_up[entry.number], *before);
        count_returns_from_when_it_came_up(entry, clock);
        if ((quiet && !item.loud) || !alert_is_due(entry, clock))
            continue;
        raise_alert(entry, clock);
        if (entry.is_own())
            items.mark_alerted(entry);
        raised.push_back(&entry);
    }
    return raised;
}

/// The events of subscribed calendars are not saved, so their calendars remember where their alerts stand.
void record_calendar_alerts(store::Store& store, Entries changed)
{
    std::erase_if(changed, [](const auto* entry) { return entry->is_own() || !entry->item.event; });
    if (changed.empty())
        return;

    auto calendars = store.lock_calendars();
    for (const auto* const entry : changed) {
        auto* const calendar = calendars.find(*entry->calendar);
        if (calendar == nullptr)
            continue;
        const auto& event = entry->item;
        const auto key = calendars::alert_key(event);
        const auto record = [&](std::map<std::string, std::string>& marks, std::optional<DateTime> mark) {
            if (mark)
                marks[key] = iso_date_time(*mark);
            else
                marks.erase(key);
        };
        record(calendar->alerted, event.alerted);
        record(calendar->fired, event.fired);
    }
    if (const auto saved = calendars.save(); !saved)
        log::calendars.error("calendars: {}", saved.error().text);
    store.local_changes().raise();
}

/// An alert that was up when the program ended has not been answered, and needs its window again.
void queue_unanswered_alerts(store::Store& store, const store::ItemList& items)
{
    const auto state = store.sync_state();
    for (const auto& entry : items) {
        if (entry.item.status == core::Status::Due && !state->share_alerts_off(entry.item))
            store.alert_queue().push(entry.number, store::ShownFor::Alert);
    }
}

/// An alert up on another device comes up here too, and one up when the program ended comes up again, but not in
/// quiet hours, which this device may keep for itself: it waits in the queue until they end, and goes once answered.
void add_queued_alerts(store::Store& store, const store::ItemList& items, Entries& to_show, bool quiet)
{
    using Queued = store::AlertQueue::Entry;
    std::vector<Queued> held;
    for (const auto& queued : store.alert_queue().take()) {
        const auto* const entry = items.find(queued.number);
        if (entry == nullptr || entry->item.status != core::Status::Due || std::ranges::count(to_show, entry) > 0)
            continue;
        if (quiet && !entry->item.loud && queued.shown_for == store::ShownFor::Alert) {
            if (std::ranges::count(held, queued) == 0)
                held.push_back(queued);
            continue;
        }
        to_show.push_back(entry);
    }
    for (const auto& queued : held)
        store.alert_queue().push(queued.number, queued.shown_for);
}

/// Alerts that come together, at the start or after a sleep, open in the order of the times they are for, whatever
/// order the item list keeps: so the latest stands in front, as the last one made, and a screen reader hears it last.
void in_order_of_their_times(Entries& to_show, const core::Now& now)
{
    std::vector<std::pair<Instant, const store::ItemEntry*>> timed;
    timed.reserve(to_show.size());
    for (const auto* const entry : to_show) {
        const auto& item = entry->item;
        const auto moment = start_moment(item, alerting_start(item, now), now);
        timed.emplace_back(moment.value_or(now.instant), entry);
    }
    std::ranges::stable_sort(timed, {}, &decltype(timed)::value_type::first);
    std::ranges::copy(timed | std::views::values, to_show.begin());
}

} // namespace

void AlertsThread::tick()
{
    if (!alerts_wait())
        pop_alerts();
    m_context.windows.set_badge(badge_count(m_context));

    const auto minute = whole_minute(core::local_now(m_context.now()));
    if (std::exchange(m_announced_minute, minute) != minute) {
        m_context.desktop.events.emit("changed");
        // A change whose save failed, as on a full disk, is shown: it may get no other commit before the end.
        m_context.store.save_if_unsaved();
    }
    // Not at the start, whose first moments are the List's.
    const DateTime hour = cctz::civil_hour(minute);
    if (const auto last = std::exchange(m_swept_hour, hour); last && *last != hour) {
        if (const auto dropped = m_context.store.lock_items().deleted().drop_expired(); !dropped)
            log::store.error("recently deleted: {}", dropped.error().text);
    }
}

bool AlertsThread::alerts_wait()
{
    const bool waiting = m_context.desktop.session.is_locked() && m_context.store.settings().wait_locked.value_or(true);
    if (std::exchange(m_waiting, waiting) != waiting)
        log::lib.info("{}", waiting ? "locked: alerts wait" : "unlocked: alerts pop");
    return waiting;
}

/// An alert that was up when the program ended, or that came due while it was not running or the PC slept, may have
/// been answered on another device meanwhile: popping it up before the next sync would ring it a second time.
bool AlertsThread::waits_for_sync()
{
    const Cycle cycle{.steady = m_context.clock.steady().time_since_epoch().count(),
                      .since_boot = m_context.clock.since_boot().count(),
                      .wall = m_context.clock.now_ms()};
    const bool starts = !m_last_cycle;
    // How far the wall clock went on beyond the steady one: a sleep, or the clock set forward or back; and beyond the
    // time since the PC started, which goes on in a sleep: the clock set.
    const auto jump = starts ? 0 : (cycle.wall - m_last_cycle->wall) - (cycle.steady - m_last_cycle->steady);
    const auto set = starts ? 0 : (cycle.wall - m_last_cycle->wall) - (cycle.since_boot - m_last_cycle->since_boot);
    constexpr auto minute = std::chrono::milliseconds(std::chrono::minutes(1)).count();
    const bool slept = jump > minute;
    if (starts)
        m_started = cycle.steady;
    constexpr auto hours = std::chrono::milliseconds(clock_put_right).count();
    if (jump < -longest_clock_change * 1000 || (jump < -hours && is_put_right(cycle)))
        m_clock_put_back = true;
    if (jump < -hours)
        m_set_forward_at.reset();
    if (set > hours)
        m_set_forward_at = cycle.since_boot;
    if (set > minute || set < -minute)
        m_clock_set += std::chrono::milliseconds(set);
    m_last_cycle = cycle;
    if (starts || slept)
        m_sync_wait = {m_context.clock.steady(), m_context.sync.pulls()};
    // The sync thread pulls as it starts, and after a sleep only at its next turn.
    if (slept)
        m_context.sync.wake();
    if (!m_sync_wait)
        return false;

    const auto state = m_context.store.sync_state();
    const auto waited = m_context.clock.steady() - m_sync_wait->first;
    const bool waits =
        state->token && state->key && m_context.sync.pulls() == m_sync_wait->second &&
        (waited < longest_wait_for_sync || (m_context.sync.is_pulling() && waited < longest_wait_for_pull));
    if (!waits)
        m_sync_wait.reset();
    return waits;
}

bool AlertsThread::is_put_right(const Cycle& cycle) const
{
    constexpr auto an_hour = std::chrono::milliseconds(clock_put_right_after_start).count();
    // Set forward by hours here and back within the hour, it was set wrong by mistake, however long the program has
    // run.
    if (m_set_forward_at && cycle.since_boot - *m_set_forward_at <= an_hour)
        return true;
    // Where the sync server has told its time, a clock put back to it was wrong, and one put back away from it is
    // set to another place's time by hand. One that agrees with it neither before nor after tells nothing (the
    // server's own clock is wrong, or its answer is): as where no server has told its time, only soon after the start
    // is the clock likely to have been wrong.
    const auto& server = m_context.store.server_clock();
    const auto agrees = server.agrees(from_unix_ms(cycle.wall), std::chrono::milliseconds(cycle.since_boot));
    const auto agreed =
        server.agrees(from_unix_ms(m_last_cycle->wall), std::chrono::milliseconds(m_last_cycle->since_boot));
    if (agrees && agreed && *agrees != *agreed)
        return *agrees;
    return cycle.steady - m_started <= an_hour;
}

void AlertsThread::pop_alerts()
{
    if (waits_for_sync())
        return;
    auto& store = m_context.store;
    auto items = store.lock_items();
    if (!std::exchange(m_has_popped, true))
        queue_unanswered_alerts(store, items);

    const auto now = m_context.now();
    bool marks_moved = false;
    if (const auto before = std::exchange(m_pc_zone, now.pc_zone); before && *before != now.pc_zone) {
        log::lib.info("zone: {} after {}", now.pc_zone.name(), before->name());
        marks_moved = keep_alert_moments(items, *before, now.pc_zone, now.instant);
    }

    if (const auto set_by = std::exchange(m_clock_set, {}); set_by != std::chrono::milliseconds::zero())
        keep_returns_in_real_time(items, set_by);

    Look look{.caught_up = m_caught_up, .clock_put_back = std::exchange(m_clock_put_back, false)};
    const bool quiet = is_quiet(store, now);
    auto to_show = raise_due_alerts(store, items, now, quiet, look);
    if (!to_show.empty() || !look.put_right.empty()) {
        auto changed = look.put_right;
        changed.insert(changed.end(), to_show.begin(), to_show.end());
        record_calendar_alerts(store, std::move(changed));
    }
    // A window that a clock ahead brought up for an occurrence that is yet to come goes until that comes.
    for (const auto* const entry : look.put_right) {
        if (entry->item.status != core::Status::Due)
            m_context.windows.destroy(windows::alert_label(entry->number));
    }
    if (!to_show.empty() || marks_moved || !look.put_right.empty()) {
        // A full disk must not cost an alert. The marks stay in memory, and the next commit writes them.
        if (const auto saved = items.commit(); !saved)
            log::commands.error("{}", saved.error().text);
    }
    add_queued_alerts(store, items, to_show, quiet);
    in_order_of_their_times(to_show, now);

    // Still under the lock, so that a command that answers one of these alerts closes its window after it opened.
    for (const auto* const entry : to_show) {
        log::lib.info("alert: {}", entry->item.title);
        m_context.windows.show_alert(entry->number);
    }
}

} // namespace tavix::commands
