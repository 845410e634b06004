#include "sync/device_data.h"

#include "base/files.h"
#include "base/log.h"
#include "labels/system_texts.h"
#include "labels/translate.h"

#include <algorithm>

namespace tavix::sync {

namespace {

Result<void> keep_copy(const files::Path& path)
{
    const auto bytes = TRY(files::read_if_exists(path));
    return bytes ? files::replace(files::with_suffix(path, ".bak"), *bytes) : Result<void>{};
}

void delete_calendars(store::Store& store)
{
    auto calendars = store.lock_calendars();
    const auto removed = std::exchange(calendars.records(), {});
    if (const auto saved = calendars.save(); !saved)
        log::calendars.error("calendars: {}", saved.error().text);
    store.local_changes().raise();
    for (const auto& calendar : removed)
        (void)files::remove(store.cache_path(calendar.id));
}

} // namespace

bool is_made_since_removal(const store::State& state, const core::Item& item)
{
    return item.id && std::ranges::count(state.made_since_removal, *item.id) > 0;
}

Result<void> keep_copies(const store::Store& store)
{
    for (const auto& path : {store.items_path(), store.settings_path(), store.calendars_path(), store.deleted_path()}) {
        if (const auto kept = keep_copy(path); !kept)
            return fail(labels::trf("couldn't keep a copy of {0} first ({1})", path.string(),
                                    labels::system_text(kept.error())));
    }
    return {};
}

Result<void> delete_device_data(store::Store& store, store::ItemList& items, const desktop::Events& events,
                                const std::function<void(ItemNumber)>& close_alert)
{
    if (auto ready = items.refusal() ? fail(*items.refusal()) : keep_copies(store); !ready) {
        events.emit("changed");
        return ready;
    }
    TRY(store.change_settings([](store::Settings& settings) { settings.labels.clear(); }));
    delete_calendars(store);

    // What was made here after another device signed this one out is no data of the account's: it stays, as the
    // person's own, in no label.
    const auto state = store.sync_state();
    auto removed = std::exchange(items.entries(), {});
    const auto kept = std::ranges::stable_partition(
        removed, [&](const store::ItemEntry& entry) { return is_made_since_removal(*state, entry.item); });
    items.entries().assign(std::make_move_iterator(removed.begin()), std::make_move_iterator(kept.begin()));
    removed.erase(removed.begin(), kept.begin());
    for (auto& entry : items.entries()) {
        entry.item.label = core::default_label;
        entry.item.share.reset();
    }
    log::commands.info("sync: this device's reminders, events, labels and calendars deleted");
    events.emit("calendars");
    auto committed = items.commit();
    (void)files::remove(store.deleted_path());
    // An alert left up would show an item that this device no longer has to whoever uses it next.
    for (const auto& entry : removed)
        close_alert(entry.number);
    return committed;
}

Result<void> drop_received_shares(store::ItemList& items, const store::State& state,
                                  const std::function<void(ItemNumber)>& close_alert)
{
    // An item made here waits to go with no key changed yet; one that came from the account, with those changed.
    const auto is_added_here = [&](const core::Item& item) {
        const auto fields = item.id ? state.fields.find(*item.id) : state.fields.end();
        return fields != state.fields.end() && fields->second.empty() &&
               std::ranges::find(state.dirty, *item.id) != state.dirty.end();
    };
    std::vector<core::Item> kept;
    std::vector<ItemNumber> dropped;
    bool made_own = false;
    for (const auto& entry : items) {
        if (!entry.is_own())
            continue;
        if (!entry.item.share) {
            kept.push_back(entry.item);
        } else if (is_added_here(entry.item)) {
            kept.push_back(entry.item);
            kept.back().share.reset();
            kept.back().label = core::default_label;
            made_own = true;
        } else {
            dropped.push_back(entry.number);
        }
    }
    if (dropped.empty() && !made_own)
        return {};
    TRY(items.install(std::move(kept)));
    log::commands.info("sync: the items of the former account's shares removed from this device");
    // Their alerts would stay up for an item that this device no longer has.
    std::ranges::for_each(dropped, close_alert);
    return {};
}

} // namespace tavix::sync
