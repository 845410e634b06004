#include "sync/apply.h"

#include "base/civil_text.h"
#include "base/files.h"
#include "base/json.h"
#include "base/log.h"
#include "calendars/address.h"
#include "calendars/merge.h"
#include "core/clocks.h"
#include "core/due.h"
#include "core/stepping.h"
#include "labels/translate.h"
#include "sync/account_settings.h"
#include "sync/device_data.h"
#include "sync/merge.h"
#include "windows/labels.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <unordered_map>

namespace tavix::sync {

namespace {

std::vector<core::Item> own_items(const store::ItemList& items)
{
    std::vector<core::Item> copies;
    copies.reserve(items.entries().size());
    for (const auto& entry : items) {
        if (entry.is_own())
            copies.push_back(entry.item);
    }
    return copies;
}

std::set<ItemNumber> alerting_items(const store::ItemList& items)
{
    std::set<ItemNumber> numbers;
    for (const auto& entry : items) {
        if (is_alerting(entry))
            numbers.insert(entry.number);
    }
    return numbers;
}

bool has_own_label(const core::Item& item)
{
    return !item.share && item.label != core::default_label;
}

/// The steps of applying one merged answer.
class Installer {
public:
    Installer(const Device& device, store::ItemList& items, Merged merged)
        : m_device(device)
        , m_store(device.store)
        , m_items(items)
        , m_merged(std::move(merged))
    {}

    /// Writes the calendars, the settings and the items, then takes the new state. A failure leaves the items, the
    /// state, the labels and the settings as they were.
    Result<void> install(std::optional<How> mode)
    {
        if (m_merged.calendars)
            TRY(m_store.lock_calendars().readable());
        if (mode == How::Device) {
            TRY(keep_copies(m_store));
            log::commands.info("sync: this device replaced with the account's");
        }
        if (m_merged.labels) {
            note_labels_carried();
            TRY(note_relabels(mode));
        }
        auto installed = install_in_order(mode);
        // Labels saved with their new ids that couldn't be taken back still need their items.
        if (!installed && m_labels_left_renumbered)
            (void)relabel_items();
        else if (!installed)
            take_relabels_back();
        TRY(std::move(installed));
        m_replaced_device = mode == How::Device;
        return {};
    }

    Result<void> install_in_order(std::optional<How> mode)
    {
        // Before the state that remembers them as synced: else calendars.json, left behind by a kill or a full disk,
        // would later go to the account as this device's newest list.
        if (m_merged.calendars)
            TRY(install_calendars(*m_merged.calendars));
        TRY(install_settings(mode));
        if (auto installed = install_items(); !installed) {
            take_settings_back();
            return installed;
        }
        (void)m_store.change_sync_state([&](store::State& state) {
            m_merged.state.device_key = state.device_key; // the pages' requests may have been given one meanwhile
            m_merged.state.relabels = state.relabels;     // those that the items file holds since are forgotten
            state = std::move(m_merged.state);
        });
        return {};
    }

    /// What follows from the new state. It all has to happen, since the server will not say it again.
    Result<void> follow_up()
    {
        // What this device had deleted goes with the rest of what was only here: it may be another account's,
        // which a restore would hand to this one.
        if (m_replaced_device)
            (void)files::remove(m_store.deleted_path());
        update_recently_deleted();
        if (const auto carried = carry_skips_past_splits(); !carried)
            log::commands.error("sync: {}", carried.error().text);
        if (const auto kept = keep_series_ahead(); !kept)
            log::commands.error("sync: {}", kept.error().text);
        auto relabelled = relabel_items();
        if (m_merged.needs_another_sync)
            m_store.local_changes().raise();
        return relabelled;
    }

    void announce() const
    {
        if (m_merged.kept_own_texts)
            m_device.events.emit_to(windows::main_label, "error",
                                    json::to_text(labels::tr("The server sent texts that this account's keys don't "
                                                             "open in place of ones on this device, which keeps its "
                                                             "own.")));
        if (m_merged.invites_grew)
            m_device.events.emit("invited");
        if (m_merged.settings || m_merged.labels || m_merged.calendars || m_merged.items.changed ||
            m_merged.account_changed)
            m_device.events.emit("changed");
        m_device.events.emit("sync");
    }

private:
    Result<void> install_settings(std::optional<How> mode)
    {
        if (!m_merged.labels && !m_merged.settings)
            return {};
        TRY(m_store.change_settings(
            [&](store::Settings& settings) {
                m_settings_before = settings;
                if (m_merged.labels)
                    put_labels(settings, mode);
                if (m_merged.settings)
                    put_account_settings(settings, *m_merged.settings);
                m_settings_installed = settings;
            },
            store::Origin::Account));
        m_labels_left_renumbered = !m_moves.empty();

        if (m_merged.settings) {
            m_device.windows.apply_theme();
            m_device.events.emit("language", json::to_text(language_code(labels::current_language())));
            m_device.windows.show_open_count(m_items.open_reminders());
        }
        return {};
    }

    MergedLabels merged_labels(const Labels& here, std::optional<How> mode) const
    {
        const auto& received = *m_merged.labels;
        return mode == How::Device
                   ? MergedLabels{received.remote}
                   : merge_labels(received.remote, received.base, here, labels_on_items(), received.newer);
    }

    /// The items to move with their renumbered labels go into the state before the labels go into the settings.
    Result<void> note_relabels(std::optional<How> mode)
    {
        m_relabels_before = m_merged.state.relabels;
        m_labels_planned = m_store.settings().labels;
        m_planned = merged_labels(m_labels_planned, mode);
        for (const auto& [id, label] : m_labels_before) {
            if (const auto move = std::ranges::find(m_planned.moves, label, &LabelMove::from);
                move != m_planned.moves.end())
                m_merged.state.relabels.insert_or_assign(id, store::Relabel{move->from, move->to});
        }
        const auto& relabels = m_merged.state.relabels;
        if (relabels.empty() || relabels == m_store.sync_state()->relabels)
            return {};
        return m_store.change_sync_state([&](store::State& state) { state.relabels = relabels; });
    }

    void put_labels(store::Settings& settings, std::optional<How> mode)
    {
        // Planned from the labels as they were: a label changed here since is merged as it is now.
        auto [labels, moves] =
            settings.labels == m_labels_planned ? std::move(m_planned) : merged_labels(settings.labels, mode);
        settings.labels = std::move(labels);
        move_own_looks(settings.own_labels, moves);
        m_moves = std::move(moves);
    }

    static void put_account_settings(store::Settings& settings, const json::Value& document)
    {
        if (auto merged = with_account_settings(settings, document))
            settings = std::move(*merged);
        else
            log::commands.error("sync: shared settings: {}", merged.error().text);
    }

    /// Renumbered labels without their items would put those items under other labels for good. And what the
    /// answer put in has to go with the state that it was merged against, which stays: kept without it, what the
    /// account holds would go back to it next time as this device's own change, over a newer one made elsewhere.
    void take_settings_back()
    {
        if (!m_merged.labels && !m_merged.settings)
            return;
        // A change made here meanwhile stays, and goes as this device's own.
        const auto restored = m_store.change_settings(
            [&](store::Settings& settings) {
                if (settings == m_settings_installed)
                    settings = m_settings_before;
            },
            store::Origin::Account);
        if (!restored)
            log::commands.error("sync: {}", restored.error().text);
        else
            m_labels_left_renumbered = false;
        if (m_merged.settings)
            m_device.windows.apply_theme();
    }

    /// The items noted to move with labels that keep their ids after all stay where they are.
    void take_relabels_back()
    {
        if (m_merged.state.relabels == m_relabels_before)
            return;
        if (const auto taken =
                m_store.change_sync_state([&](store::State& state) { state.relabels = m_relabels_before; });
            !taken)
            log::sync.error("sync: {}", taken.error().text);
    }

    void note_labels_carried()
    {
        for (const auto& [item, calendar, number, _] : m_items) {
            if (item.id && has_own_label(item))
                m_labels_before.emplace(*item.id, item.label);
        }
    }

    /// Only then does the item's label id mean this device's label. On an item that just arrived it is another's.
    bool carried_its_label_here(const core::Item& item) const
    {
        const auto before = item.id ? m_labels_before.find(*item.id) : m_labels_before.end();
        return before != m_labels_before.end() && before->second == item.label;
    }

    LabelsOnItems labels_on_items() const
    {
        LabelsOnItems labels;
        for (const auto& item : m_merged.items.items) {
            labels.highest = std::max(labels.highest, item.label);
            if (has_own_label(item) && !carried_its_label_here(item))
                labels.arriving.insert(item.label);
        }
        return labels;
    }

    Result<void> install_items()
    {
        if (!m_merged.items.changed)
            return {};
        silence_new_shared_items();
        const auto here = own_items_here();
        keep_rings_to_this_clock(here);
        keep_hours_rung_here(here);
        const auto alerting_before = alerting_items(m_items);
        TRY(m_items.install(std::move(m_merged.items.items)));
        log::commands.info("sync: changes from other devices");
        follow_alerts(alerting_before);
        m_device.windows.show_open_count(m_items.open_reminders());
        return {};
    }

    /// Joining a share must not bring up the alerts of its past: a reminder whose time has gone arrives as if its
    /// alert had been answered, and moves on at its next time. Answers to alerts don't pass between the copies, so
    /// an item new here whose coming occurrence is still to begin rings at once for an alert that has passed, as
    /// one made here does: that of a call added a few minutes before it starts.
    void silence_new_shared_items()
    {
        const auto now = m_device.now();
        for (auto& item : m_merged.items.items) {
            if (!item.id || !m_merged.items.new_shared.contains(*item.id))
                continue;
            const auto item_now = core::now_in_zone(item.zone, now);
            if (item.status == core::Status::Due)
                item.status = core::Status::Pending;
            if (core::alert_passed_before_start(item, item_now, now.instant, now.pc_zone)) {
                item.alerted.reset();
                continue;
            }
            item.alerted = std::max(item.alerted, std::optional(item_now));
            if (!item.is_event() && item.status == core::Status::Pending &&
                core::due_ring(item, item.due, now.pc_zone).has_come(item_now, now.instant))
                item.status = core::Status::Overdue;
        }
    }

    using ItemsById = std::unordered_map<std::string_view, const core::Item*>;

    /// The items of this device's own as they stood before the merge, by id.
    ItemsById own_items_here() const
    {
        ItemsById here;
        for (const auto& entry : m_items) {
            if (entry.is_own() && entry.item.id)
                here.emplace(*entry.item.id, &entry.item);
        }
        return here;
    }

    /// A device that moves west reads the ring of a reminder without a zone that repeats every few hours again on its
    /// new clock, earlier, and moves its `Due` back to the hours that follow there. This clock, which stayed, has
    /// shown the readings up to its own `Alerted`, whose hours rang here: the copy keeps that mark where it is the
    /// later, and stands as answered where its time has passed here, so the last of them does not ring again as one
    /// missed. The next rings at its time here. Where the copy is the same series that this one moved on from, this
    /// one's progress stays too (`keep_series_ahead`).
    void keep_hours_rung_here(const ItemsById& here)
    {
        const auto now = m_device.now();
        for (auto& item : m_merged.items.items) {
            if (item.repeat != core::Repeat::Hourly || item.is_event() || item.zone || !item.alerted ||
                item.status == core::Status::Due)
                continue;
            const auto mine = item.id ? here.find(*item.id) : here.end();
            if (mine == here.end() || !mine->second->alerted || item.due >= mine->second->due)
                continue;
            const auto theirs = core::mark_moment(now.pc_zone, *item.alerted, now.instant);
            const auto ours = core::mark_moment(now.pc_zone, *mine->second->alerted, now.instant);
            if (!theirs || !ours || *theirs >= *ours)
                continue;
            item.alerted = mine->second->alerted;
            if (same_series_further_on(item, *mine->second))
                m_series_ahead.push_back(*mine->second);
            if (item.status == core::Status::Pending &&
                core::due_ring(item, item.due, now.pc_zone).has_come(core::local_now(now), now.instant))
                item.status = core::Status::Overdue;
        }
    }

    /// Whether `mine` is `theirs` moved on by its own rings: its `Due` a later start of the same rule, its count
    /// spent by the starts between. An edit of the rule or the count elsewhere is no such copy.
    static bool same_series_further_on(const core::Item& theirs, const core::Item& mine)
    {
        auto rule = theirs;
        rule.due = mine.due;
        rule.times = mine.times;
        rule.alerted = mine.alerted;
        rule.fired = mine.fired;
        rule.status = mine.status;
        rule.snooze_until = mine.snooze_until;
        rule.history = mine.history;
        rule.updated = mine.updated;
        rule.earlier_done = mine.earlier_done;
        rule.earlier_on_time = mine.earlier_on_time;
        if (rule != mine || core::step_occurrence(theirs, mine.due - 1) != mine.due)
            return false;
        const auto passed = core::count_steps(theirs, mine.due, std::numeric_limits<std::int32_t>::max());
        return theirs.times.has_value() == mine.times.has_value() &&
               (!theirs.times || *theirs.times - passed == *mine.times);
    }

    /// Two devices whose clocks differ by whole hours ring each hour of such a reminder at one moment. The copy of
    /// the one behind, taken here, would hold the series back at its readings: this clock would spend the hours
    /// between again at its next ring, so that the series ends early here, and the device behind, that never hears of
    /// the hours rung here, would go on ringing its own. So this copy's progress through the series stays, and goes
    /// to the others, stamped just after the copy taken so that no edit made since gives way to it: the answer
    /// given there holds, and the device behind waits for the hours this clock has yet to show.
    Result<void> keep_series_ahead()
    {
        if (m_series_ahead.empty())
            return {};
        const auto now = m_device.now();
        for (const auto& mine : std::exchange(m_series_ahead, {})) {
            auto* entry = m_items.find_by_id(*mine.id);
            if (entry == nullptr || entry->item.due >= mine.due)
                continue;
            auto& item = entry->item;
            item.due = mine.due;
            item.times = mine.times;
            if (mine.fired)
                item.fired = mine.fired;
            if (item.status == core::Status::Pending &&
                core::due_ring(item, item.due, now.pc_zone).has_come(core::local_now(now), now.instant))
                item.status = core::Status::Overdue;
            m_items.mark_alerted(*entry);
        }
        return m_items.commit();
    }

    /// A device whose clock is ahead rings before this one, and the account passes its ring on. Taken here, it would
    /// bring the alert up early, and its marks, made by that clock, would hold back the ring at this device's own
    /// time. So an item that another device rang at a time that neither this clock nor the server's has shown yet
    /// keeps where it stood here, and rings here when this clock comes to it; one new here stands as answered until
    /// now. One rung at a time that the server's clock has shown comes up at once, though this clock is behind. An
    /// answer given there, which is no ring, is taken as ever.
    void keep_rings_to_this_clock(const ItemsById& here)
    {
        const auto now = m_device.now();
        auto latest = now;
        latest.instant = std::max(now.instant, m_store.server_clock().now(now.instant).value_or(now.instant));
        for (auto& item : m_merged.items.items) {
            const auto ring = item.fired ? item.fired : item.alerted;
            const auto item_now = core::now_in_zone(item.zone, latest);
            if (item.status != core::Status::Due || !ring || *ring <= item_now)
                continue;
            const auto mine = item.id ? here.find(*item.id) : here.end();
            const auto* const before = mine == here.end() ? nullptr : mine->second;
            if (before && before->status == core::Status::Due)
                continue;
            log::commands.info("sync: rung by a clock ahead of this one: {}", item.title);
            item.alerted = before ? before->alerted : std::optional(item_now);
            if (before && item.due == before->due) {
                item.status = before->status;
                item.fired = before->fired;
                item.snooze_until = before->snooze_until;
            } else {
                // That device moved a repeating reminder on to a time that is still to be alerted here.
                item.status = core::Status::Pending;
                item.fired.reset();
                item.snooze_until.reset();
            }
        }
    }

    /// An alert that was answered elsewhere closes here, and one that is up elsewhere comes up here too.
    void follow_alerts(std::set<ItemNumber> alerting_before)
    {
        for (const auto& entry : m_items) {
            if (!is_alerting(entry) || alerting_before.erase(entry.number) > 0)
                continue;
            log::commands.info("sync: alerting on another device: {}", entry.item.title);
            m_store.alert_queue().push(entry.number, store::ShownFor::Alert);
        }
        std::ranges::for_each(alerting_before, m_device.windows.close_alert);
    }

    void update_recently_deleted()
    {
        const auto deleted = m_items.deleted();
        // The store logs a failure; what another device deleted stays in its Recently deleted.
        std::ignore = deleted.record(m_merged.items.removed);
        if (m_merged.items.purged.empty())
            return;
        if (const auto forgotten = deleted.forget(m_merged.items.purged); !forgotten)
            log::sync.error("recently deleted: {}", forgotten.error().text);
    }

    /// A date that a device which hadn't heard of a split here left out of the series after the split is left out
    /// of the series that goes on from it too, moved as its dates were: else an occurrence moved on its own would
    /// show twice, and one deleted would come back. A reminder counts what is left without it, as when it was left
    /// out here. Each date is carried once, so that the next series moved since, or given a date back, keeps that.
    Result<void> carry_skips_past_splits()
    {
        const auto state = m_store.sync_state();
        const auto now = m_device.now();
        std::map<std::string, std::vector<std::string>> past_ends;
        const auto carry_once = [&] {
            bool carried = false;
            for (const auto& [id, split] : state->splits) {
                const auto* series = m_items.find_by_id(id);
                auto* next = m_items.find_by_id(split.next);
                if (!series || !next || !series->item.end_date)
                    continue;
                auto& item = next->item;
                std::vector<std::string> past_end;
                for (auto date : series->item.skip) {
                    if (date <= *series->item.end_date)
                        continue;
                    past_end.push_back(iso_date(date));
                    if (std::ranges::count(split.carried, past_end.back()))
                        continue;
                    date += split.days;
                    if (std::ranges::count(item.skip, date))
                        continue;
                    item.skip.push_back(date);
                    if (!item.is_event() && item.times > 1 && date > Date(core::now_in_zone(item.zone, now)))
                        --*item.times;
                    m_items.mark_carried(*next);
                    carried = true;
                }
                if (past_end != split.carried)
                    past_ends.insert_or_assign(id, std::move(past_end));
            }
            return carried;
        };
        // A series split again goes on to the next one, and a date may pass along each.
        bool carried = false;
        for (std::size_t pass = 0; pass <= state->splits.size() && carry_once(); ++pass)
            carried = true;
        if (carried)
            TRY(m_items.commit());
        if (past_ends.empty())
            return {};
        // Only once the items hold them: a date that a failed save left uncarried is carried at the next sync.
        return m_store.change_sync_state([&](store::State& state) {
            for (auto& [id, past_end] : past_ends) {
                if (const auto split = state.splits.find(id); split != state.splits.end())
                    split->second.carried = std::move(past_end);
            }
        });
    }

    /// The label that an item carries keeps the person's choice: only its number changes. So it goes stamped just
    /// after the item's last change, and a label chosen for the item on another device meanwhile still wins.
    Result<void> relabel_items()
    {
        if (m_moves.empty())
            return {};
        for (auto& entry : m_items) {
            if (!carried_its_label_here(entry.item))
                continue;
            if (const auto move = std::ranges::find(m_moves, entry.item.label, &LabelMove::from);
                move != m_moves.end()) {
                entry.item.label = move->to;
                m_items.mark_relabelled(entry);
            }
        }
        m_items.hold_relabels();
        return m_items.commit();
    }

    Result<void> install_calendars(const std::vector<store::Shared>& received)
    {
        auto calendars = m_store.lock_calendars();
        auto before = calendars.records();
        auto dropped = std::exchange(calendars.records(), {});
        // One that the list holds twice, under two spellings or as the address it moved to, is kept once.
        CalendarPlaces places(before);
        std::set<const std::string*> taken;
        for (const auto& shared : received) {
            if (taken.insert(&places.of(shared.url)).second)
                calendars.records().push_back(take_calendar(dropped, shared));
        }
        if (auto saved = calendars.save(); !saved) {
            log::calendars.error("calendars: {}", saved.error().text);
            calendars.records() = std::move(before);
            return saved;
        }

        for (const auto& calendar : dropped) {
            std::ranges::for_each(calendars::alerting_events(m_items, calendar.id), m_device.windows.close_alert);
            calendars::remove_events(m_items, calendar.id);
            (void)files::remove(m_store.cache_path(calendar.id));
        }
        m_store.wake_calendars().raise();
        m_store.local_changes().raise();
        m_device.events.emit("calendars");
        return {};
    }

    /// The record for a received calendar. The same subscription, its address perhaps written otherwise, keeps its
    /// fetch state, and leaves `known`.
    static store::Calendar take_calendar(std::vector<store::Calendar>& known, const store::Shared& shared)
    {
        store::Calendar calendar{.id = shared.id};
        const auto same = std::ranges::find_if(known, [&](const store::Calendar& other) {
            return other.id == shared.id &&
                   (other.url == shared.url || calendars::same_calendar(other.url, shared.url) ||
                    (other.moved_to && calendars::same_calendar(*other.moved_to, shared.url)));
        });
        if (same != known.end()) {
            calendar = std::move(*same);
            known.erase(same);
        }
        calendar.url = shared.url;
        calendar.name = shared.name;
        calendar.color = shared.color;
        calendar.hidden = shared.hidden;
        return calendar;
    }

    const Device& m_device;
    store::Store& m_store;
    store::ItemList& m_items;
    Merged m_merged;
    bool m_replaced_device = false;

    store::Settings m_settings_before;
    store::Settings m_settings_installed;
    std::vector<LabelMove> m_moves;
    std::unordered_map<std::string, core::LabelId> m_labels_before;
    /// This device's copies of hourly reminders that another clock, behind this one, rang at the same moments.
    std::vector<core::Item> m_series_ahead;
    /// The labels' merge as planned before anything was written, and the labels here that it was planned from.
    MergedLabels m_planned;
    Labels m_labels_planned;
    std::map<std::string, store::Relabel> m_relabels_before;
    bool m_labels_left_renumbered = false;
};

} // namespace

bool is_alerting(const store::ItemEntry& entry)
{
    return entry.is_own() && entry.item.status == core::Status::Due;
}

Result<void> apply_answer(const Device& device, store::ItemList& items, Message answer, InFlight& flight)
{
    auto& store = device.store;
    const auto settings = store.settings();
    const auto calendars = store.lock_calendars().records();
    auto merged = TRY(merge_answer(std::move(answer), flight, own_items(items), *store.sync_state(), settings,
                                   calendars, store.now_ms()));

    Installer installer(device, items, std::move(merged));
    TRY(installer.install(flight.mode));
    flight.mode.reset();
    TRY(installer.follow_up());
    installer.announce();
    return {};
}

} // namespace tavix::sync
