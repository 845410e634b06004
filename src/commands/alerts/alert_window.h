#pragma once

#include "commands/editing/change.h"
#include "store/item_entry.h"

#include <functional>
#include <optional>
#include <string>

/// The ways in which an alert is answered. Its page knows only its window's label, which names the item.
namespace tavix::commands {

struct Caller;

/// The item of the calling alert window; fails with "not an alert window".
Result<ItemNumber> alerting_number(const Caller& caller);

/// Changes an alerting item at `now`, a time on its clock. A failure must leave the item as it is.
using AlertAnswer = std::function<Result<void>(store::ItemEntry& entry, DateTime now)>;

/// Applies an answer to the calling window's item, undoably, and closes the window. `shown` is the start of the
/// occurrence that the window showed (`at` of `alert`): an item that a sync took out of Due is still answered while
/// it stands at that occurrence. A window whose item no longer alerts is only closed; one whose answer fails stays.
Result<void> answer_alert(Context& context, const Caller& caller, Did did, const std::optional<std::string>& shown,
                          const AlertAnswer& answer);

/// The user has closed an alert's window, which counts as done while the item still alerts.
void alert_closed(Context& context, ItemNumber number);

} // namespace tavix::commands
