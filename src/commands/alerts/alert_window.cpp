#include "commands/alerts/alert_window.h"

#include "base/log.h"
#include "commands/alerts/alert_rules.h"
#include "commands/alerts/bindings.h"
#include "commands/editing/item_commands.h"
#include "commands/registry.h"
#include "core/completing.h"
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

Result<void> alert_done(Context& context, const Caller& caller)
{
    return answer_alert(context, caller, Did::Done, [](core::Item& item, DateTime now) -> Result<void> {
        note_alerted(item, now);
        mark_done(item, now);
        return {};
    });
}

/// A reminder dismissed before its time alerts again when that comes; an event, for its next alert.
Result<void> alert_dismiss(Context& context, const Caller& caller)
{
    return answer_alert(context, caller, Did::Dismissed, [](core::Item& item, DateTime now) -> Result<void> {
        const bool has_come = item.due <= note_alerted(item, now);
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

Result<void> answer_alert(Context& context, const Caller& caller, Did did, const AlertAnswer& answer)
{
    const auto number = TRY(alerting_number(caller));
    auto items = context.store.lock_items();
    auto* const entry = find_alerting(items, number);
    if (entry == nullptr) {
        context.windows.destroy(caller.label);
        return {};
    }
    Change change;
    change.touch(*entry);
    TRY(answer(entry->item, core::now_in_zone(entry->item.zone, context.now())));
    return change.commit(context, items, did);
}

void alert_closed(Context& context, ItemNumber number)
{
    auto items = context.store.lock_items();
    auto* const entry = find_alerting(items, number);
    if (entry == nullptr)
        return;
    auto& item = entry->item;
    const auto now = core::now_in_zone(item.zone, context.now());
    note_alerted(item, now);
    core::complete_occurrence(item, now);
    log::commands.info("done (alert closed): {}", item.title);
    if (const auto saved = items.commit(); !saved)
        log::commands.error("{}", saved.error().text);
}

void bind_alert_window(Registry& registry)
{
    registry.task("alert_done", alert_done);
    registry.task("alert_dismiss", alert_dismiss);
}

} // namespace tavix::commands
