#pragma once

#include "base/result.h"
#include "store/complaint.h"
#include "store/data_file.h"
#include "store/deleted.h"
#include "store/item_entry.h"
#include "store/ledger.h"
#include "store/sync_state.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

namespace tavix::store {

class Store;

using CommitListener = std::function<void(std::size_t open_reminders)>;

/// The items of a reminders.json as they stand, for a look without a running store. A missing file holds none,
/// and so does a damaged one, which is copied aside.
Result<std::vector<core::Item>> read_items(const std::filesystem::path& path);

/// The item list, locked for as long as this object lives. Change the entries in place, then
/// `commit()`. Adding or removing an entry invalidates references to the others.
class ItemList {
public:
    /// The user's own items and the events of subscribed calendars, in list order.
    std::vector<ItemEntry>& entries() { return m_contents.entries; }
    const std::vector<ItemEntry>& entries() const { return m_contents.entries; }

    auto begin() { return entries().begin(); }
    auto end() { return entries().end(); }
    auto begin() const { return entries().begin(); }
    auto end() const { return entries().end(); }

    /// The entry with that number or lasting id, or null. Both scan the list.
    ItemEntry* find(ItemNumber number) const;
    ItemEntry* find_by_id(std::string_view id) const;

    /// Appends an item under the next number.
    ItemEntry& add(core::Item, std::optional<core::CalendarId> calendar = std::nullopt);

    /// Takes out the entry with that number, if there is one. For many, erase from `entries()`.
    void remove(ItemNumber);

    /// The number that the next added entry gets. Numbers only grow.
    ItemNumber next_number() const { return m_contents.next_number; }

    /// The reminders (not events) that are not done.
    std::size_t open_reminders() const;

    /// The message with which every commit fails when reminders.json could not be read at start.
    const std::optional<std::string>& refusal() const { return m_contents.refusal; }

    /// Tells the next commit that the user, not the program, changed this item.
    void mark_edited(const ItemEntry&);

    /// Tells the next commit that this item only alerted. It is then stamped just after its last
    /// change instead of now, so that it cannot outrank an edit made on another device meanwhile.
    void mark_alerted(const ItemEntry&);

    /// Tells the next commit that this item only took a date that another device left out of the series it was
    /// split from. It is stamped just after its last change too, as that date only follows from the split: so it
    /// cannot outrank a deletion of the item made on another device meanwhile, and bring it back.
    void mark_carried(const ItemEntry&);

    /// Tells the next commit that this item's label only took another id, as the labels of two devices were merged.
    /// It is stamped just after its last change too, so that it cannot outrank a label chosen on another device.
    void mark_relabelled(const ItemEntry&);

    /// Tells the next commit that this item came back from Recently deleted, its `Updated` the stamp of its
    /// deletion. It is then stamped two steps after that deletion instead of now: after a removal for good, which
    /// is stamped one step after it, but before any change that another device made to the item since.
    void mark_restored(const ItemEntry&);

    /// Tells the list that its items have taken the moves to renumbered labels noted in the sync state
    /// (`State::relabels`): the next write of the file forgets the note.
    void hold_relabels();

    /// Makes every change since the last commit durable and visible: gives ids, stamps what changed
    /// (always later than its last stamp), records it for sync, moves what has gone to the recently
    /// deleted items, writes reminders.json and tells the listener.
    ///
    /// A failure undoes nothing. The list keeps every change and the next good commit writes it. An item that
    /// has left the list is on the disk in reminders.json until it is in Recently deleted.
    /// After a failed write the ids, stamps and records are made and the listener is told; after a
    /// refusal none of that has happened.
    Result<void> commit();

    /// Commits again when the last commit couldn't write the file, as once the disk has room again: the list shows
    /// what that commit made, and may be shown until the program ends without another commit. Saves the records
    /// for sync likewise.
    void save_if_unsaved();

    /// Does on another thread what the first commit of a run would otherwise have to do itself.
    void prepare_commits();

    /// Replaces the own items by those that sync merged, which keep their numbers by id. This is no
    /// commit: nothing is stamped, recorded or announced. The file is written first, and a failure
    /// changes nothing.
    Result<void> install(std::vector<core::Item> merged);

    /// The recently deleted items, which this lock guards too.
    DeletedItems deleted() const;

private:
    friend class Store;
    friend class SharedItems;

    struct Contents {
        DataFile file;
        DataFile deleted_file;
        DeletedCopy deleted_copy;
        /// Taken whole by a change, shared by those who only read.
        std::shared_mutex mutex;
        /// Those who read share the item list, but read Recently deleted one at a time, since a read follows the
        /// file into `deleted_copy`. A change holds the item list whole, and so needs no more.
        std::mutex deleted_reading;
        std::vector<ItemEntry> entries;
        ItemNumber next_number{1};
        std::optional<std::string> refusal;
        /// Items that left the list in a commit that couldn't keep them in Recently deleted. Until that is done,
        /// reminders.json keeps them.
        std::vector<core::Item> unrecorded;
        /// The last commit couldn't write the file: what the list holds is not all on the disk yet.
        bool unsaved = false;
        /// The moves to renumbered labels that the items have taken and the file may not hold yet.
        std::map<std::string, Relabel> relabels_held;
        LastComplaint failed_save;
        Ledger ledger;
        CommitListener listener;
    };

    ItemList(Store&, Contents&);

    void load(const std::filesystem::path& older_file);
    void take_relabels();
    void forget_relabels_held();
    Result<std::string> read_entries(const std::filesystem::path& older_file);
    void hold_back_series_beside_lost_rows();
    Result<void> keep_in_recently_deleted(const std::vector<core::Item>& removed);
    bool give_ids();
    bool fill_next_only();
    Result<void> write(const std::vector<const core::Item*>& items);

    Store& m_store;
    Contents& m_contents;
    std::unique_lock<std::shared_mutex> m_lock;
};

/// The item list, locked for as long as this object lives against every change but not against others who only
/// read it, as the views do: a view being built then holds up no one else's look.
class SharedItems {
public:
    const std::vector<ItemEntry>& entries() const { return m_contents.entries; }

    auto begin() const { return entries().begin(); }
    auto end() const { return entries().end(); }

    /// The entry with that number, or null. It scans the list.
    const ItemEntry* find(ItemNumber number) const;

    /// The recently deleted items, for a look only. The first call waits for any other reader of them, and keeps
    /// them to itself until this object goes.
    DeletedItems deleted();

private:
    friend class Store;

    SharedItems(Store&, ItemList::Contents&);

    Store& m_store;
    ItemList::Contents& m_contents;
    std::shared_lock<std::shared_mutex> m_lock;
    std::unique_lock<std::mutex> m_deleted_lock;
};

} // namespace tavix::store
