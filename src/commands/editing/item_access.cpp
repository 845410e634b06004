/*
 * Finds entries by number in a locked item list and decides whether a command may change them.
 * `find_editable` chains the lookup and the check and hands on the first failure, already worded
 * for the user. An entry passes the check when it belongs to no calendar and its share, if it has
 * one, is not known to be view only.
 */
#include "commands/editing/item_access.h"

#include "labels/translate.h"

namespace tavix::commands {

namespace {

// The result type follows what `find` returns for the list given, so one body serves both
// overloads.
template <typename Items>
auto find_in(Items& items, ItemNumber number) -> Result<decltype(items.find(number))>
{
    if (auto* const entry = items.find(number))
        return entry;
    return fail(labels::tr("That reminder has been deleted."));
}

} // namespace

Result<store::ItemEntry*> find_item(store::ItemList& items, ItemNumber number)
{
    return find_in(items, number);
}

Result<const store::ItemEntry*> find_item(const store::SharedItems& items, ItemNumber number)
{
    return find_in(items, number);
}

std::optional<std::string> view_only_owner(const store::State& state, const core::Item& item)
{
    // A share whose key the state does not hold counts as not view only, so it does not block an
    // edit.
    const auto* const share = item.share ? state.find_share_key(*item.share) : nullptr;
    if (share == nullptr || !share->is_view_only())
        return std::nullopt;
    // An empty string still means view only, with no owner known: test the optional, not the text.
    return share->owner.value_or("");
}

Result<void> check_editable(store::Store& store, const store::ItemEntry& entry)
{
    if (entry.calendar) {
        return fail(labels::trf(
            "That event comes from the calendar “{0}”: change it there. Duplicate it to have a copy of your own.",
            store.lock_calendars().name_of(*entry.calendar)));
    }
    if (const auto owner = view_only_owner(*store.sync_state(), entry.item)) {
        return fail(
            labels::trf("{0} shares that label with you to view only. Duplicate it to have one of your own.", *owner));
    }
    return {};
}

Result<store::ItemEntry*> find_editable(store::Store& store, store::ItemList& items, ItemNumber number)
{
    auto* const entry = TRY(find_item(items, number));
    TRY(check_editable(store, *entry));
    return entry;
}

store::ItemEntry& append_item(store::ItemList& items, core::Item item, DateTime now)
{
    // State that the item brings along is overwritten, so a copy of a done or snoozed one starts
    // afresh.
    item.alerted = now;
    item.status = core::Status::Pending;
    item.snooze_until.reset();
    return items.add(std::move(item));
}

} // namespace tavix::commands
