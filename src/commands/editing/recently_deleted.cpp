#include "base/files.h"
#include "base/log.h"
#include "commands/editing/bindings.h"
#include "commands/editing/change.h"
#include "commands/editing/forgetting.h"
#include "commands/registry.h"
#include "core/item_json.h"
#include "desktop/desktop.h"
#include "labels/date_texts.h"
#include "labels/system_texts.h"
#include "labels/translate.h"
#include "store/store.h"

#include <algorithm>
#include <ranges>
#include <unordered_set>

// A deleted item has no number any more, so these commands name it by its lasting id.
namespace tavix::commands {
namespace {

struct DeletedRow {
    std::string id;
    std::string title;
    bool event = false;
    std::string when;
    std::string deleted;

    static constexpr auto json_form()
    {
        using json::field;
        using R = DeletedRow;
        return json::record("DeletedRow", field("id", &R::id), field("title", &R::title), field("event", &R::event),
                            field("when", &R::when), field("deleted", &R::deleted));
    }
};

/// The entries, oldest first, whose items have not come back by undo, restore or sync.
/// Valid while `items` stays locked and Recently deleted unchanged.
std::vector<const store::Gone*> still_deleted(const std::vector<store::ItemEntry>& items,
                                              const store::DeletedItems& deleted)
{
    std::unordered_set<std::string_view> listed;
    for (const auto& entry : items) {
        if (entry.item.id)
            listed.insert(*entry.item.id);
    }
    auto entries = deleted.entries();
    std::erase_if(entries, [&](const store::Gone* gone) { return !gone->id() || listed.contains(*gone->id()); });
    return entries;
}

/// An empty Recently deleted would read as everything in it gone.
Result<void> check_readable(const store::DeletedItems& deleted)
{
    if (auto read = deleted.readable(); !read) {
        return fail(labels::trf("Recently deleted couldn't be read ({0}), so nothing in it can be shown or restored "
                                "now. Check that Tavix may read its data folder.",
                                labels::system_text(read.error())));
    }
    return {};
}

/// An entry whose item has been read, newest first.
struct Deleted {
    std::string id;
    std::int64_t at = 0;
    core::Item item;
};

/// Only a look at the items, which a view being built beside it doesn't hold up.
Result<std::vector<Deleted>> newest_first(store::Store& store)
{
    auto items = store.share_items();
    TRY(check_readable(items.deleted()));
    auto entries = still_deleted(items.entries(), items.deleted());
    // The file holds them as they came, and sync brings other devices' deletions late: the newest first by when
    // each was deleted, the later come first among equals.
    std::ranges::reverse(entries);
    std::ranges::stable_sort(entries, std::ranges::greater{}, &store::Gone::at);
    std::vector<Deleted> read;
    read.reserve(entries.size());
    for (const auto* gone : entries) {
        if (auto item = core::item_from_json(gone->item))
            read.push_back({std::string(*gone->id()), gone->at, std::move(*item)});
    }
    return read;
}

Result<std::vector<DeletedRow>> deleted(Context& context)
{
    const auto now = context.now();
    // The texts are made once the list is free again.
    const auto entries = TRY(newest_first(context.store));
    std::vector<DeletedRow> rows;
    for (const auto& [id, at, item] : entries) {
        if (const auto moment = labels::instant_text(at, now)) {
            rows.push_back({id, item.title, item.is_event(), labels::span_text(item, item.due),
                            labels::trf("Deleted {0}", *moment)});
        }
    }
    return rows;
}

Result<void> put_back(Context& context, store::ItemList& items, core::Item item)
{
    if (item.status == core::Status::Due)
        item.status = core::Status::Pending;
    log::commands.info("restore: {}", item.title);
    const auto& entry = items.add(std::move(item));
    items.mark_restored(entry);
    Change change;
    change.add(entry);
    auto saved = change.commit(context, items, Did::Restored);
    // An item that is only in memory would hide its entry, and be lost to a second try.
    if (!saved)
        items.remove(entry.number);
    return saved;
}

/// The entry is the item's only copy on disk, so it goes only once the list has been saved.
Result<void> restore(Context& context, const std::string& id)
{
    auto items = context.store.lock_items();
    TRY(check_readable(items.deleted()));
    const auto entries = items.deleted().entries();
    const auto gone = std::ranges::find(entries, id, &store::Gone::id);
    if (gone == entries.end())
        return {};
    auto item = TRY(core::item_from_json((*gone)->item));
    item.updated = (*gone)->stamp();
    TRY(items.find_by_id(id) != nullptr ? items.commit() : put_back(context, items, std::move(item)));
    // The item is saved back in the list, which hides its entry until the entry can go.
    if (const auto forgotten = items.deleted().forget({id}); !forgotten)
        log::commands.error("restore: {}", forgotten.error().text);
    return {};
}

/// Removes one entry for good, or without an id all of them, here and on the account's other devices.
Result<void> forget(Context& context, const std::optional<std::string>& id)
{
    auto& store = context.store;
    const auto items = store.lock_items();
    std::vector<store::StampedId> deletions;
    for (const auto* gone : still_deleted(items.entries(), items.deleted())) {
        if (!id || gone->id() == id)
            deletions.emplace_back(*gone->id(), gone->stamp());
    }
    if (const auto forgotten = forget_for_good(context, items, deletions); !forgotten) {
        const auto reason = labels::system_text(forgotten.error());
        return fail(
            files::is_out_of_room(forgotten.error())
                ? labels::trf("Recently deleted couldn't be saved ({0}). Check that the disk isn't full, then "
                              "try again.",
                              reason)
                : labels::trf("Recently deleted couldn't be saved ({0}). Check that Tavix may write to its data "
                              "folder, then try again.",
                              reason));
    }
    context.desktop.events.emit("changed");
    return {};
}

} // namespace

void bind_recently_deleted(Registry& registry)
{
    registry.task("deleted", deleted);
    registry.task("restore", restore, {"id"});
    registry.task("forget", forget, {"id"});
}

} // namespace tavix::commands
