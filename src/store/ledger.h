#pragma once

#include "store/change_records.h"
#include "store/item_entry.h"

#include <cstdint>
#include <future>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tavix::store {

/// Remembers each own item as it was last committed, which tells a commit what has changed, and its text in
/// reminders.json, so that only what has changed is serialised again.
class Ledger {
public:
    struct Differences {
        std::vector<ItemChange> changes;
        /// The items that have left the list, as last committed but stamped with their removal.
        std::vector<core::Item> removed;
        /// The text of reminders.json for the own entries, as `file_text` gives it.
        std::string file_text;
    };

    /// Takes the items in these bytes of reminders.json as committed; each has an id of its own. They are parsed only
    /// when something is first written, which keeps a second copy of every item out of the program's start.
    void start_from(std::string file_bytes);

    /// Does that parsing on another thread now, so that the first commit is as quick as the others.
    void prepare();

    /// Takes an item as committed, in place of the one with its id, at that place in the list.
    void replace(const core::Item& item, std::size_t place);
    /// Notes where the item with that id, committed as it is, now stands in the list.
    void move(const std::string& id, std::size_t place);
    void forget(const std::string& id);

    void mark_edited(const std::string& id) { m_edited.insert(id); }
    void mark_after_last(const std::string& id) { m_after_last.insert(id); }
    void mark_restored(const std::string& id) { m_restored.insert(id); }

    /// Gives the own entries their ids and stamps, and takes them as committed. Uses the marks up.
    ///
    /// An item's stamps only grow. Otherwise a second change within one millisecond, or one made while this
    /// clock is behind another device's, would look like the older one and lose.
    Differences reconcile(std::vector<ItemEntry>& entries, std::int64_t now);

    /// The text of reminders.json for these items.
    std::string file_text(const std::vector<const core::Item*>& items);

private:
    struct Record {
        core::Item item;
        /// Empty until it is first needed.
        std::string text;
        /// The last `reconcile` that met the item.
        std::uint64_t pass = 0;
        /// Where that `reconcile` met it in the list.
        std::size_t place = 0;
    };

    using Records = std::unordered_map<std::string, Record>;

    static Records records_in(std::string_view file_bytes);
    void take_start();
    Record* claim(core::Item& item);
    ItemChange enter(core::Item& item, std::int64_t now, Record*& record);
    std::optional<ItemChange> compare(core::Item& item, Record& record, std::int64_t now);
    std::vector<core::Item> take_unclaimed(std::int64_t now);
    std::string text_of(const std::vector<Record*>& rows);
    static const std::string& row_of(Record& record);

    std::future<Records> m_start;
    Records m_records;
    /// The stamps of this run's removals, which an item that comes back has to outdo.
    std::unordered_map<std::string, std::int64_t> m_removed_at;
    std::unordered_set<std::string> m_edited;
    std::unordered_set<std::string> m_after_last;
    std::unordered_set<std::string> m_restored;
    std::uint64_t m_pass = 0;
    std::size_t m_last_size = 0;
};

} // namespace tavix::store
