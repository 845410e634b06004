#include "commands/alerts/alert_window.h"

#include "base/log.h"
#include "commands/alerts/alert_rules.h"
#include "commands/alerts/bindings.h"
#include "commands/editing/item_commands.h"
#include "commands/editing/series.h"
#include "commands/registry.h"
#include "core/completing.h"
#include "core/due.h"
#include "store/store.h"
#include "windows/labels.h"
#include "windows/windows.h"

namespace tavix::commands {
namespace {

using core::Status;

store::ItemEntry* find_alerting(store::ItemList& items, ItemNumber number)
{
    auto* const entry = items.find(number);
    return entry != nullptr && entry->item.status == Status::Due ? entry : nullptr;
}

/// The item that a press in its alert window answers. Its status says that the alert is up only until a sync brings
/// another device's copy, which may stand Pending, Overdue or Snoozed at the very occurrence that the window showed
/// (an edit there, or an answer given there in the same moment): the press then acts on the item as it now is. Once
/// the item has moved to another occurrence, is done or is gone, the press has nothing left to act on.
store::ItemEntry* find_answerable(store::ItemList& items, ItemNumber number, std::optional<DateTime> shown,
                                  const core::Now& now)
{
    auto* const entry = find_alerting(items, number);
    if (entry != nullptr || !shown)
        return entry;
    auto* const changed = items.find(number);
    if (changed == nullptr || changed->item.status == Status::Done || alerting_start(changed->item, now) != *shown)
        return nullptr;
    log::commands.info("alert: answered as changed meanwhile: {}", changed->item.title);
    return changed;
}

Result<void> alert_done(Context& context, const Caller& caller, const std::optional<std::string>& at)
{
    const auto present = context.now();
    return answer_alert(context, caller, Did::Done, at, [&](store::ItemEntry& entry, DateTime now) -> Result<void> {
        auto& item = entry.item;
        note_alerted(item, now);
        mark_done(item, present);
        return {};
    });
}

/// A reminder dismissed before its time alerts again when that comes; an event, for its next alert.
Result<void> alert_dismiss(Context& context, const Caller& caller, const std::optional<std::string>& at)
{
    const auto present = context.now();
    return answer_alert(
        context, caller, Did::Dismissed, at, [&](store::ItemEntry& entry, DateTime now) -> Result<void> {
            auto& item = entry.item;
            const auto noted = note_alerted(item, now);
            const bool has_come = core::due_ring(item, item.due, present.pc_zone).has_come(noted, present.instant);
            item.status = has_come && !item.is_event() ? Status::Overdue : Status::Pending;
            item.snooze_until.reset();
            log::commands.info("dismiss: {}", item.title);
            return {};
        });
}

} // namespace

Result<ItemNumber> alerting_number(const Caller& caller)
{
    if (const auto number = windows::alert_window_number(caller.label))
        return *number;
    return fail("not an alert window");
}

Result<void> answer_alert(Context& context, const Caller& caller, Did did, const std::optional<std::string>& shown,
                          const AlertAnswer& answer)
{
    const auto number = TRY(alerting_number(caller));
    const auto occurrence = shown ? std::optional(TRY(parse_occurrence(*shown))) : std::nullopt;
    auto items = context.store.lock_items();
    auto* const entry = find_answerable(items, number, occurrence, context.now());
    if (entry == nullptr) {
        context.windows.destroy(caller.label);
        return {};
    }
    const bool was_due = entry->item.status == Status::Due;
    Change change;
    change.touch(*entry);
    TRY(answer(*entry, core::now_in_zone(entry->item.zone, context.now())));
    auto committed = change.commit(context, items, did);
    // The commit closes the window of an item that leaves Due; that of one a sync took out of Due is closed here.
    if (!was_due)
        context.windows.destroy(caller.label);
    return committed;
}

void alert_closed(Context& context, ItemNumber number)
{
    auto items = context.store.lock_items();
    auto* const entry = find_alerting(items, number);
    if (entry == nullptr)
        return;
    auto& item = entry->item;
    const auto present = context.now();
    const auto now = core::now_in_zone(item.zone, present);
    note_alerted(item, now);
    core::complete_occurrence(item, now, present.pc_zone, present.instant);
    log::commands.info("done (alert closed): {}", item.title);
    if (const auto saved = items.commit(); !saved)
        log::commands.error("{}", saved.error().text);
}

void bind_alert_window(Registry& registry)
{
    registry.task("alert_done", alert_done, {"at"});
    registry.task("alert_dismiss", alert_dismiss, {"at"});
}

} // namespace tavix::commands
