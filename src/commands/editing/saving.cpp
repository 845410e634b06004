#include "commands/editing/saving.h"

#include "base/civil_text.h"
#include "base/log.h"
#include "commands/editing/draft_checks.h"
#include "commands/editing/item_access.h"
#include "commands/editing/series.h"
#include "core/day_rules.h"
#include "core/due.h"
#include "core/occurrences.h"
#include "labels/repeat_texts.h"

#include <algorithm>

namespace tavix::commands {
namespace {

void assign_label(core::Item& item, core::LabelId label, const store::Settings& settings, const store::State& state)
{
    if (std::ranges::count(settings.labels, label, &store::Label::id) > 0)
        item.label = label;
    for (const auto& share : state.received_shares()) {
        if (!item.share && core::share_label_id(share.id) == label)
            item.share = share.id;
    }
}

void remember_picked_place(store::Store& store, const store::Settings& settings, const Draft& draft)
{
    if (!draft.zone || !draft.country)
        return;
    const store::Spot place{.country = *draft.country, .zone = *draft.zone};
    if (settings.picked == place)
        return;
    if (const auto saved = store.change_settings([&](store::Settings& changed) { changed.picked = place; }); !saved)
        log::commands.error("settings: {}", saved.error().text);
}

void log_save(const core::Item& item, const SaveTarget& target)
{
    const std::string_view verb = target.number ? "edit" : "add";
    const auto start = iso_date_time(item.due);
    if (item.is_event())
        log::commands.info("{} event ({}): {} at {}", verb, json::name_of(target.scope), item.title, start);
    else
        log::commands.info("{}: {} at {}, {}", verb, item.title, start, labels::repeat_tag(item));
}

bool splits_series(const core::Item& series, const SaveTarget& target)
{
    if (!target.at || target.scope == Scope::All || (series.is_event() && series.repeat == core::Repeat::Hourly))
        return false;
    if (target.scope == Scope::This)
        return true;
    return series.is_event() ? has_occurrence_before(series, *target.at) : *target.at != series.due;
}

/// The form shows one date, which is not the rule's day of the month in a shorter month or after a weekend
/// shift. While the user leaves that date alone, "the 31st" must not become "the 28th".
void keep_month_day(core::Item& item, const core::Item& old, const SaveTarget& target)
{
    const bool occurrence = target.at && target.scope != Scope::All;
    const auto start = occurrence ? Date(*target.at) : Date(old.due);
    const auto shown = occurrence ? start : core::anchor_date(old);
    // Without a day of its own, a series keeps the day of its first date.
    const bool same_rule =
        item.repeat == old.repeat && core::counts_months(old.repeat) && item.weekend == old.weekend && !old.nth;
    if (same_rule && Date(item.due) == start && item.month_day == static_cast<std::uint32_t>(shown.day()))
        item.month_day = old.month_day.value_or(old.due.day());
}

/// How many days the user moved the series by: from the date that the form showed to the one picked, when its
/// rule starts there. A date that the rule moves further, or a new rule alone, moves nothing.
std::int64_t days_moved(const core::Item& item, const core::Item& old, const SaveTarget& target)
{
    if (!target.picked || Date(item.due) != *target.picked)
        return 0;
    const bool occurrence = target.at && target.scope != Scope::All;
    return *target.picked - (occurrence ? Date(*target.at) : core::anchor_date(old));
}

/// The dates left out of a series move with it, so that what was deleted or moved on its own stays so.
std::vector<Date> moved_skips(std::vector<Date> skip, std::int64_t days)
{
    for (auto& date : skip)
        date += days;
    std::erase_if(skip, [](Date date) { return !check_storable(date); });
    return skip;
}

/// Whether an edit leaves a reminder where its last ring left it: at the occurrence it stood at, or at the one after,
/// which the form shows once that has been answered.
bool keeps_its_place(const core::Item& old, const core::Item& item)
{
    if (item.due == old.due)
        return true;
    if (item.is_event() || old.is_event() || !old.repeats())
        return false;
    core::Occurrences walk(old, old.due);
    auto next = walk.next();
    while (next && *next <= old.due)
        next = walk.next();
    return next == item.due;
}

/// Replaces `old` by `item`, keeping what a draft has no place for.
void overwrite(core::Item& old, core::Item item, std::int64_t days)
{
    item.id = old.id;
    item.updated = old.updated;
    item.invite = old.invite;
    item.skip = moved_skips(old.skip, days);
    // The mark of the last ring stays while the item keeps its place: it tells that ring's hour, on any clock, from
    // one the series has yet to come to.
    if (item.is_event() || keeps_its_place(old, item))
        item.fired = old.fired;
    // A snooze is an alert still to come, which an edit that leaves the time alone must not take away.
    if (old.status == core::Status::Snoozed && item.due == old.due && item.kind() == old.kind()) {
        item.status = old.status;
        item.snooze_until = old.snooze_until;
    }
    if (!item.is_event()) {
        item.history = old.history;
        item.earlier_done = old.earlier_done;
        item.earlier_on_time = old.earlier_on_time;
    } else if (old.is_event())
        item.event->uid = old.event->uid;
    old = std::move(item);
}

/// The occurrence split off a series takes the snooze that its alert was given, when it keeps its time.
void keep_snooze(core::Item& item, const core::Item& series, DateTime at, const core::Now& now)
{
    if (series.status == core::Status::Snoozed && item.due == at && item.kind() == series.kind() &&
        alerting_start(series, now) == at) {
        item.status = series.status;
        item.snooze_until = series.snooze_until;
    }
}

store::ItemEntry* add_entry(store::ItemList& items, Change& change, core::Item item)
{
    auto& entry = items.add(std::move(item));
    change.add(entry);
    return &entry;
}

} // namespace

Result<core::Item> prepare_item(Context& context, const Draft& draft, const core::Item* edited)
{
    const auto now = core::now_in_zone(draft.known_zone(), context.now());
    auto item = TRY(item_from_draft(draft, context.now(), edited));
    // An edited item's alerts until now have been answered. A new one has never alerted: an alert that
    // was due before it existed would otherwise never come, so it comes at once.
    if (edited == nullptr && core::alert_passed_before_start(item, now, context.now().instant, context.now().pc_zone))
        item.alerted.reset();
    const auto settings = context.store.settings();
    assign_label(item, draft.label, settings, *context.store.sync_state());
    store::fill_next_only(item, settings);
    remember_picked_place(context.store, settings, draft);
    return item;
}

Result<store::ItemEntry*> write_item(Context& context, store::ItemList& items, Change& change, core::Item item,
                                     const SaveTarget& target)
{
    // One occurrence of a reminder stands on its own, so it is saved even when its series has gone.
    const bool outlives_series = !item.is_event() && target.scope == Scope::This && target.at;
    if (!target.number || (outlives_series && items.find(*target.number) == nullptr)) {
        core::keep_week_start(item);
        log_save(item, target);
        return add_entry(items, change, std::move(item));
    }

    auto& entry = *TRY(find_editable(context.store, items, *target.number));
    if (target.at && target.scope != Scope::All)
        TRY(check_occurs(entry.item, *target.at, context.now()));
    change.touch(entry);
    keep_month_day(item, entry.item, target);
    core::keep_week_start(item, &entry.item);
    log_save(item, target);
    const auto days = days_moved(item, entry.item, target);
    if (!splits_series(entry.item, target)) {
        items.mark_edited(entry);
        overwrite(entry.item, std::move(item), days);
        return &entry;
    }

    if (target.scope == Scope::Following) {
        std::vector<Date> following;
        std::ranges::copy_if(entry.item.skip, std::back_inserter(following),
                             [&](Date date) { return date >= Date(*target.at); });
        std::ranges::move(moved_skips(std::move(following), days), std::back_inserter(item.skip));
        context.store.record_split(entry.item, item, days);
    }
    keep_snooze(item, entry.item, *target.at, context.now());
    core::keep_week_start(entry.item);
    context.store.record_item_origin(item, entry.item.id);
    remove_occurrence(items, entry, *target.at, target.scope, context.now());
    return add_entry(items, change, std::move(item));
}

} // namespace tavix::commands
