#pragma once

#include "commands/editing/change.h"
#include "commands/editing/draft.h"
#include "commands/editing/scope.h"

#include <optional>

/// Saving a draft: the one way in which the form and the calendar's drags write items.
namespace tavix::commands {

/// Where a draft goes.
struct SaveTarget {
    /// None for a new item.
    std::optional<ItemNumber> number;
    Scope scope = Scope::All;
    /// The occurrence that the user opened or dragged.
    std::optional<DateTime> at;
    /// The date that the user gave the opened occurrence, or the series' first one.
    std::optional<Date> picked;
};

/// The item that the draft describes, complete with its label, or the first problem with it. A good
/// draft's place is remembered as the one picked last. `edited` is the item that the draft rewrites, as it stands,
/// or null where the draft makes an item (a new one or a copy).
Result<core::Item> prepare_item(Context& context, const Draft& draft, const core::Item* edited);

/// Puts a prepared item into the list: as a new item, over the edited one, or split off its series.
/// Gives the entry that now holds it. A failure changes nothing; a success is still to be committed.
Result<store::ItemEntry*> write_item(Context& context, store::ItemList& items, Change& change, core::Item item,
                                     const SaveTarget& target);

} // namespace tavix::commands
