#include "store/item_list.h"

#include "base/crypto.h"
#include "base/files.h"
#include "base/json/read_parallel.h"
#include "base/log.h"
#include "core/item_json.h"
#include "labels/system_texts.h"
#include "labels/translate.h"
#include "store/record_file.h"
#include "store/store.h"

#include <algorithm>
#include <memory_resource>
#include <unordered_map>
#include <unordered_set>

namespace tavix::store {

namespace {

Result<void> copy_once(const files::Path& older, const files::Path& path)
{
    std::error_code unknown;
    if (std::filesystem::exists(path, unknown) || unknown || !std::filesystem::exists(older, unknown))
        return {};
    const auto bytes = TRY(files::read(older));
    if (const auto copied = files::replace(path, bytes); !copied)
        return std::unexpected(
            Error{fmt::format("{}: {}", older.string(), copied.error().text), copied.error().system_code});
    log::store.info("copied reminders from {}", older.string());
    return {};
}

std::vector<const core::Item*> own_items(const std::vector<ItemEntry>& entries)
{
    std::vector<const core::Item*> items;
    items.reserve(entries.size());
    for (const auto& entry : entries) {
        if (entry.is_own())
            items.push_back(&entry.item);
    }
    return items;
}

template <typename Predicate>
ItemEntry* find_entry(std::vector<ItemEntry>& entries, Predicate predicate)
{
    const auto found = std::ranges::find_if(entries, predicate);
    return found == entries.end() ? nullptr : &*found;
}

std::optional<std::string_view> item_id(const ItemEntry& entry)
{
    return entry.item.id;
}

std::int64_t item_stamp(const ItemEntry& entry)
{
    return entry.item.updated.value_or(0);
}

} // namespace

/// Lets a stored item be read straight into its entry, which spares a second list of large records.
static json::Status from_json(json::Node node, ItemEntry& entry)
{
    return json::read(node, entry.item);
}

Result<std::vector<core::Item>> read_items(const std::filesystem::path& path)
{
    DataFile file(path);
    std::vector<core::Item> items;
    TRY(file.read(
        [&](std::string_view text) -> Result<void> {
            items = TRY(json::from_text<std::vector<core::Item>>(text));
            return {};
        },
        [&](std::string_view text) -> Result<void> {
            for (auto& row : TRY(readable_elements<ItemEntry>(text, item_id, item_stamp)))
                items.push_back(std::move(row.item));
            return {};
        }));
    return items;
}

ItemList::ItemList(Store& store, Contents& contents)
    : m_store(store)
    , m_contents(contents)
    , m_lock(contents.mutex)
{}

ItemEntry* ItemList::find(ItemNumber number) const
{
    return find_entry(m_contents.entries, [&](const ItemEntry& entry) { return entry.number == number; });
}

ItemEntry* ItemList::find_by_id(std::string_view id) const
{
    return find_entry(m_contents.entries, [&](const ItemEntry& entry) { return entry.item.id == id; });
}

ItemEntry& ItemList::add(core::Item item, std::optional<core::CalendarId> calendar)
{
    return entries().emplace_back(std::move(item), calendar, ItemNumber{m_contents.next_number.value++});
}

void ItemList::remove(ItemNumber number)
{
    std::erase_if(entries(), [&](const ItemEntry& entry) { return entry.number == number; });
}

std::size_t ItemList::open_reminders() const
{
    return static_cast<std::size_t>(std::ranges::count_if(entries(), [](const ItemEntry& entry) {
        return !entry.item.is_event() && entry.item.status != core::Status::Done;
    }));
}

void ItemList::mark_edited(const ItemEntry& entry)
{
    if (entry.item.id)
        m_contents.ledger.mark_edited(*entry.item.id);
}

void ItemList::mark_alerted(const ItemEntry& entry)
{
    if (entry.item.id)
        m_contents.ledger.mark_after_last(*entry.item.id);
}

void ItemList::mark_carried(const ItemEntry& entry)
{
    if (entry.item.id)
        m_contents.ledger.mark_after_last(*entry.item.id);
}

void ItemList::mark_relabelled(const ItemEntry& entry)
{
    if (entry.item.id)
        m_contents.ledger.mark_after_last(*entry.item.id);
}

void ItemList::mark_restored(const ItemEntry& entry)
{
    if (entry.item.id)
        m_contents.ledger.mark_restored(*entry.item.id);
}

DeletedItems ItemList::deleted() const
{
    return {m_contents.deleted_file, m_contents.deleted_copy, m_store.now_ms()};
}

SharedItems::SharedItems(Store& store, ItemList::Contents& contents)
    : m_store(store)
    , m_contents(contents)
    , m_lock(contents.mutex)
    , m_deleted_lock(contents.deleted_reading, std::defer_lock)
{}

const ItemEntry* SharedItems::find(ItemNumber number) const
{
    return find_entry(m_contents.entries, [&](const ItemEntry& entry) { return entry.number == number; });
}

DeletedItems SharedItems::deleted()
{
    if (!m_deleted_lock.owns_lock())
        m_deleted_lock.lock();
    return {m_contents.deleted_file, m_contents.deleted_copy, m_store.now_ms()};
}

void ItemList::prepare_commits()
{
    m_contents.ledger.prepare();
}

Result<void> ItemList::commit()
{
    if (refusal())
        return fail(*refusal());

    fill_next_only();
    auto [changes, removed, text] = m_contents.ledger.reconcile(entries(), m_store.stamp_ms());
    // The records go first. A crash then leaves a record too many, never a change that sync does not know of, nor
    // an item that is neither in the file nor in Recently deleted.
    const auto kept = keep_in_recently_deleted(removed);
    m_store.record_changes(std::move(changes), removed);
    const auto saved = kept ? m_contents.file.write(text) : kept;
    m_contents.unsaved = !saved;
    if (saved)
        forget_relabels_held();
    if (const auto complaint = m_contents.failed_save.note(saved))
        log::commands.error("save: {}", *complaint);

    if (m_contents.listener)
        m_contents.listener(open_reminders());
    if (!saved) {
        const auto reason = labels::system_text(saved.error());
        return fail(
            files::is_out_of_room(saved.error())
                ? labels::trf("Your reminders couldn't be saved ({0}). Check that the disk isn't full, then try again.",
                              reason)
                : labels::trf("Your reminders couldn't be saved ({0}). Check that Tavix may write to its data "
                              "folder, then try again.",
                              reason));
    }
    return {};
}

void ItemList::save_if_unsaved()
{
    if (m_contents.unsaved)
        (void)commit();
    else
        m_store.record_changes({}, {}); // saves the records for sync, when their last save failed
}

/// Takes up again the items of earlier commits that Recently deleted couldn't keep, unless they have come back.
Result<void> ItemList::keep_in_recently_deleted(const std::vector<core::Item>& removed)
{
    auto& unrecorded = m_contents.unrecorded;
    if (!unrecorded.empty()) {
        std::unordered_set<std::string_view> listed;
        for (const auto& entry : entries()) {
            if (entry.is_own() && entry.item.id)
                listed.insert(*entry.item.id);
        }
        std::erase_if(unrecorded, [&](const core::Item& item) { return listed.contains(*item.id); });
    }
    unrecorded.insert(unrecorded.end(), removed.begin(), removed.end());
    if (unrecorded.empty())
        return {};

    // Each was stamped at its deletion.
    std::vector<Removal> removals;
    removals.reserve(unrecorded.size());
    for (const auto& item : unrecorded)
        removals.push_back({item, item.updated});
    TRY(deleted().record(removals));
    unrecorded.clear();
    return {};
}

Result<void> ItemList::install(std::vector<core::Item> merged)
{
    if (refusal())
        return fail(*refusal());

    // The merged items no longer hold those that a failed commit has yet to keep in Recently deleted.
    TRY(keep_in_recently_deleted({}));
    std::vector<const core::Item*> rows;
    rows.reserve(merged.size());
    for (const auto& item : merged)
        rows.push_back(&item);
    TRY(write(rows));
    // The merged items are this list's own as they stood, moves and all, or the account's in their place.
    forget_relabels_held();

    auto before = std::exchange(entries(), {});
    std::unordered_map<std::string_view, const ItemEntry*> former;
    for (const auto& entry : before) {
        if (entry.is_own() && entry.item.id)
            former.emplace(*entry.item.id, &entry);
    }

    entries().reserve(std::max(merged.size(), before.size()));
    for (auto& item : merged) {
        const auto known = item.id ? former.extract(*item.id) : decltype(former)::node_type();
        // Those that went before it may have left, and others come: each record takes its place anew.
        if (item.id && (!known || known.mapped()->item != item))
            m_contents.ledger.replace(item, entries().size());
        else if (item.id)
            m_contents.ledger.move(*item.id, entries().size());
        // What the alert knows of moments stays: each part of it holds only while the marks it was taken with do.
        if (known)
            entries().emplace_back(std::move(item), std::nullopt, known.mapped()->number, known.mapped()->moments);
        else
            add(std::move(item));
    }
    for (const auto& [id, entry] : former)
        m_contents.ledger.forget(*entry->item.id);
    for (auto& entry : before) {
        if (!entry.is_own())
            entries().push_back(std::move(entry));
    }
    return {};
}

void ItemList::load(const std::filesystem::path& older_file)
{
    auto bytes = read_entries(older_file);
    if (!bytes) {
        log::commands.error("reminders: {}", bytes.error().text);
        m_contents.refusal = labels::trf("Tavix couldn't read your reminders ({0}), so it won't save any change over "
                                         "them. Quit Tavix and start it again.",
                                         labels::system_text(bytes.error()));
        // What was read of a damaged file that could not be kept aside is not the list either.
        entries().clear();
        return;
    }
    // Of a file read in part the bytes are not the rows taken, which then replace it; the whole is kept aside.
    const bool read_in_part = bytes->empty() && !entries().empty();
    if (read_in_part)
        hold_back_series_beside_lost_rows();
    for (auto& entry : entries())
        entry.number = ItemNumber{m_contents.next_number.value++};
    log::commands.info("{} reminders loaded", entries().size());

    const bool filled = fill_next_only();
    const bool given = give_ids();
    if (!given && !filled && !read_in_part) {
        m_contents.ledger.start_from(std::move(*bytes));
    } else {
        for (std::size_t place = 0; place < entries().size(); ++place)
            m_contents.ledger.replace(entries()[place].item, place);
        if (const auto saved = write(own_items(entries())); !saved)
            log::commands.error("reminders: {}", saved.error().text);
    }
    take_relabels();
}

/// An answer that renumbered labels saved them with their new ids, and the program ended before the items that carry
/// them were saved so. They move now, before anything else can change them: a label the person chooses later stays.
/// Where the labels don't hold the new id, the program ended before they were saved, and the items stay.
void ItemList::take_relabels()
{
    const auto state = m_store.sync_state();
    if (!state || state->relabels.empty())
        return;
    const auto labels = m_store.settings().labels;
    const auto saved = [&](core::LabelId id) { return std::ranges::find(labels, id, &Label::id) != labels.end(); };
    for (auto& entry : entries()) {
        const auto move = entry.item.id ? state->relabels.find(*entry.item.id) : state->relabels.end();
        if (entry.is_own() && !entry.item.share && move != state->relabels.end() &&
            entry.item.label == move->second.from && saved(move->second.to)) {
            entry.item.label = move->second.to;
            mark_relabelled(entry);
        }
    }
    hold_relabels();
    if (const auto committed = commit(); !committed)
        log::commands.error("reminders: the items of renumbered labels are moved but not saved yet");
}

void ItemList::hold_relabels()
{
    if (const auto state = m_store.sync_state())
        m_contents.relabels_held = state->relabels;
}

/// Once the file holds them. A move noted since, which the items have yet to take, stays noted.
void ItemList::forget_relabels_held()
{
    if (m_contents.relabels_held.empty())
        return;
    const auto held = std::exchange(m_contents.relabels_held, {});
    const auto forgotten = m_store.change_sync_state([&](State& state) {
        std::erase_if(state.relabels, [&](const auto& noted) {
            const auto move = held.find(noted.first);
            return move != held.end() && move->second == noted.second;
        });
    });
    if (!forgotten)
        log::commands.error("reminders: {}", forgotten.error().text);
}

/// Gives the bytes that the entries came from.
Result<std::string> ItemList::read_entries(const std::filesystem::path& older_file)
{
    TRY(copy_once(older_file, m_contents.file.path()));
    return m_contents.file.read(
        [&](std::string_view text) -> Result<void> {
            // The items' zones come from a database that is only read, so the rows can be read on several threads.
            entries() = TRY(json::list_from_text_in_parallel<ItemEntry>(text));
            return {};
        },
        [&](std::string_view text) -> Result<void> {
            // One bad row is not to hide all the others, nor their alerts.
            entries() = TRY(readable_elements<ItemEntry>(text, item_id, item_stamp));
            return {};
        });
}

/// Of a file read in part: a change to a series goes with the row that it made, the series that goes on from a split
/// or the occurrence moved out of it, and sent alone it would take those occurrences from every device. So when a row
/// whose change had yet to go was lost, the series whose changes had yet to go keep them here but send them no more,
/// and give way to the account's copy that the whole pull then brings back; what was lost here is in the file kept
/// aside.
void ItemList::hold_back_series_beside_lost_rows()
{
    const auto state = m_store.sync_state();
    if (!state || !state->notes_changes())
        return;
    std::unordered_set<std::string_view> kept;
    for (const auto& entry : entries()) {
        if (entry.item.id)
            kept.insert(*entry.item.id);
    }
    if (std::ranges::all_of(state->dirty, [&](const std::string& id) { return kept.contains(id); }))
        return;
    const std::unordered_set<std::string_view> dirty(state->dirty.begin(), state->dirty.end());
    std::unordered_set<std::string> held;
    for (auto& entry : entries()) {
        const auto& id = entry.item.id;
        if (entry.item.repeat == core::Repeat::None || !id || !dirty.contains(*id) ||
            std::ranges::count(state->restored, *id))
            continue;
        // Stamped before any copy that the account holds, which a copy here stamped later would otherwise beat.
        entry.item.updated = 0;
        held.insert(*id);
    }
    if (held.empty())
        return;
    log::commands.info("reminders: the changes of {} series held back with the rows that they made", held.size());
    m_store.m_state.record([held = std::move(held)](State& state) {
        std::erase_if(state.dirty, [&](const std::string& id) { return held.contains(id); });
        for (const auto& id : held) {
            state.fields.erase(id);
            state.edited.erase(id);
            state.resealed.erase(id);
            state.checklists.erase(id);
            state.splits.erase(id);
        }
    });
}

/// Gives a new id to each item without one, or with that of an earlier item. Says whether there was any.
bool ItemList::give_ids()
{
    std::pmr::monotonic_buffer_resource arena;
    std::pmr::unordered_set<std::string_view> taken(entries().size(), &arena);
    bool given = false;
    for (auto& [item, calendar, number, _] : entries()) {
        if (item.id && taken.insert(*item.id).second)
            continue;
        item.id = crypto::random_uuid();
        item.updated = m_store.stamp_ms();
        given = true;
    }
    return given;
}

bool ItemList::fill_next_only()
{
    const auto settings = m_store.settings();
    bool filled = false;
    for (auto& entry : entries()) {
        if (entry.is_own() && store::fill_next_only(entry.item, settings))
            filled = true;
    }
    return filled;
}

Result<void> ItemList::write(const std::vector<const core::Item*>& items)
{
    return m_contents.file.write(m_contents.ledger.file_text(items));
}

} // namespace tavix::store
