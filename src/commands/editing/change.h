#pragma once

#include "base/result.h"
#include "commands/context.h"
#include "commands/editing/undo_stack.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tavix::commands {

/// What a change was, as its undo notice tells the user.
enum class Did : std::uint8_t { Done, Deleted, Moved, Saved, Added, Snoozed, Dismissed, Restored };

constexpr auto json_names(Did)
{
    return std::array{"Done", "Deleted", "Moved", "Saved", "Added", "Snoozed", "Dismissed", "Restored"};
}

/// One change that the user makes to the item list, from its first touch to its undo notice:
///
///     Change change;
///     change.touch(entry);
///     entry.item.status = ...;
///     return change.commit(context, items, Did::Snoozed);
///
/// Events of subscribed calendars may be touched too, but cannot be put back.
class Change {
public:
    /// Remembers an entry as it is, unless the change knows it already. Call it before changing or removing it.
    void touch(const store::ItemEntry& entry);

    /// Remembers that the entry is new.
    void add(const store::ItemEntry& entry);

    /// Closes the alert windows of the touched items that no longer alert, and commits. When that succeeds
    /// and anything has changed, the change becomes undoable and every window hears "undoable".
    Result<void> commit(Context& context, store::ItemList& items, Did did, Edit edit = Edit::No) const;

private:
    std::vector<store::ItemEntry> m_touched;
    std::vector<ItemNumber> m_added;
    std::unordered_set<ItemNumber> m_known;
};

/// The list's entries by their numbers, for commands that look up many. Valid until one is added or removed.
class EntryIndex {
public:
    explicit EntryIndex(store::ItemList& items);

    store::ItemEntry* find(ItemNumber number) const;

private:
    std::unordered_map<ItemNumber, store::ItemEntry*> m_entries;
};

/// The stamp by which undo tells whether an item has changed.
inline std::int64_t stamp_of(const core::Item& item)
{
    return item.updated.value_or(0);
}

} // namespace tavix::commands
