#pragma once

#include "core/item.h"
#include "store/item_list.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tavix::commands {

using UndoId = Id<struct UndoTag>;

/// Whether a change rewrote what the user had entered. Sync weighs such edits, and their undoing, higher.
enum class Edit : bool { No, Yes };

/// What one change did to one item.
struct UndoElement {
    ItemNumber number;
    /// None when the change added the item.
    std::optional<core::Item> before;
    /// The item's stamp just after the change; none when the change removed it.
    std::optional<std::int64_t> stamp;
};

struct UndoEntry {
    Edit edit = Edit::No;
    std::vector<UndoElement> elements;
};

/// An item had the stamp `from`, was put back to that state, and now has the stamp `to`.
struct Restamp {
    std::int64_t from = 0;
    std::int64_t to = 0;
};

/// The latest changes that can still be undone. Its lock is taken inside that of the item list.
class UndoStack {
public:
    static constexpr std::size_t capacity = 20;

    /// Keeps the entry under an id that is never used again, and drops the oldest when there are too many.
    UndoId push(UndoEntry entry);

    /// Removes and gives the entry, if it is still there.
    std::optional<UndoEntry> take(UndoId id);

    /// Lets older entries recognise items that an undo has put back, so that undoing twice steps back twice.
    void refresh_stamps(const std::unordered_map<ItemNumber, Restamp>& restamps);

    /// Forgets every entry: after a sign-out, undoing would bring an account's items back to a device without it.
    void clear();

private:
    std::mutex m_mutex;
    std::deque<std::pair<UndoId, UndoEntry>> m_entries;
    UndoId m_next_id;
};

} // namespace tavix::commands
