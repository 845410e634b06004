/*
 * Ties the data files of one folder to the sync state, so that local edits are recorded for sync
 * and a damaged file can be filled again from the account. Files are opened with a callback that
 * lists a damaged path for the person; for the items, settings and calendars it also sets the
 * state's version to 0 and forgets what was known of that file. `record_changes` writes changed
 * and removed items into the same state, while `note_changes` only stamps when settings changed.
 * One mutex guards the lists of damaged files, and each take method empties its own.
 */
#include "store/store.h"

#include "base/civil_text.h"
#include "base/crypto.h"

#include <algorithm>

namespace tavix::store {

namespace {

// What the sync state forgets when a file is lost. A document without a last-synced text gives way to the
// account's, instead of going out as the user's latest change.

void forget_items(State& state)
{
    state.dirty.clear();
    state.fields.clear();
    state.edited.clear();
    state.resealed.clear();
    state.restored.clear();
    state.restored_at.clear();
    state.from.clear();
    state.checklists.clear();
    state.splits.clear();
}

void forget_settings(State& state)
{
    state.labels.reset();
    state.settings.reset();
    state.labels_unanswered.clear();
    state.labels_unanswered_at.clear();
    state.settings_unanswered.clear();
}

void forget_calendars(State& state)
{
    state.calendars.reset();
    state.calendars_unanswered.clear();
}

/// The records of the items that were read still hold, and those of the rows that weren't send nothing: the items
/// that the account holds of those come back with the whole pull.
void forget_nothing(State&) {}

} // namespace

// `m_state` is declared, and so built, before the three synced files, whose callbacks record into
// it. Settings and calendars forget the same whether all or part of the file was lost; items read
// in part forget nothing. A damaged sync.json or deleted.json is only noted.
Store::Store(std::filesystem::path folder, const Clock& clock, desktop::Secrets& secrets)
    : m_folder(std::move(folder))
    , m_clock(clock)
    , m_state(noted_file(state_path()), secrets)
    , m_settings(synced_file(settings_path(), forget_settings, forget_settings, DataFile::Memory::LastText), secrets)
    , m_calendars(synced_file(calendars_path(), forget_calendars, forget_calendars))
    , m_items{.file = synced_file(items_path(), forget_items, forget_nothing),
              .deleted_file = noted_file(deleted_path(), {}, DataFile::Memory::LastText)}
{}

std::filesystem::path Store::cache_path(core::CalendarId id) const
{
    return m_folder / "calendars" / fmt::format("{}.ics", id);
}

void Store::load_items(const std::filesystem::path& older_file)
{
    auto items = lock_items();
    items.load(older_file);
    // Locked after the load, not before: a damaged file found while loading runs the callback of
    // `noted_file`, which takes this same mutex, and one thread can't lock it twice.
    const std::scoped_lock lock(m_set_aside_mutex);
    m_items_refusal = items.refusal();
}

ItemList Store::lock_items()
{
    return {*this, m_items};
}

SharedItems Store::share_items()
{
    return {*this, m_items};
}

void Store::save_if_unsaved()
{
    // Each temporary list gives up its lock at the end of its statement, so the items are free
    // again before the calendars are locked.
    lock_items().save_if_unsaved();
    lock_calendars().save_if_unsaved();
}

void Store::on_commit(CommitListener listener)
{
    const auto items = lock_items();
    m_items.listener = std::move(listener);
}

void Store::record_item_origin(core::Item& item, const std::optional<std::string>& origin)
{
    if (!origin || !item.share)
        return;
    // The origin is filed under the item's id, so the id must exist before the capture below
    // copies it.
    if (!item.id)
        item.id = crypto::random_uuid();
    m_state.record([id = *item.id, origin = *origin](State& state) { state.from[id] = origin; });
}

void Store::record_split(const core::Item& series, core::Item& next, std::int64_t days)
{
    if (!series.id)
        return;
    if (!next.id)
        next.id = crypto::random_uuid();
    m_state.record([id = *series.id, split = Split{.next = *next.id, .days = days}](State& state) {
        if (!state.notes_changes())
            return;
        // Split again, before where it was split first: what goes on from the split now ends where that split
        // began, and so goes on to the series split off then, whose dates moved by the difference.
        if (const auto earlier = state.splits.find(id); earlier != state.splits.end()) {
            // Say A went on to C after 10 days and is now split to B after 3: B goes on to C after
            // 10 - 3 = 7, and a carried date on the 1st moves to the 4th. This is a copy, as A's
            // own entry is overwritten below.
            auto on = earlier->second;
            on.days -= split.days;
            for (auto& date : on.carried) {
                // A text that doesn't parse as a date stays as it was.
                if (const auto parsed = parse_date(date))
                    date = iso_date(*parsed + split.days);
            }
            state.splits.insert_or_assign(split.next, std::move(on));
        }
        state.splits.insert_or_assign(id, split);
    });
}

DataFile Store::noted_file(std::filesystem::path path, std::function<void(DataFile::Taken)> also,
                           DataFile::Memory memory)
{
    return DataFile(
        path,
        [this, path, also = std::move(also)](DataFile::Taken taken) {
            {
                // Let go before the calls below, so that it isn't held while the sync state is
                // locked, and so that the listener can call the take methods.
                const std::scoped_lock lock(m_set_aside_mutex);
                auto& told = taken == DataFile::Taken::Part      ? m_read_in_part
                             : taken == DataFile::Taken::Earlier ? m_put_back
                                                                 : m_set_aside;
                if (std::ranges::find(told, path) == told.end())
                    told.push_back(path);
            }
            if (also)
                also(taken);
            // Read from the member at each call, so a listener named after the constructor made
            // this callback is still told.
            if (m_on_file_set_aside)
                m_on_file_set_aside();
        },
        memory);
}

DataFile Store::synced_file(std::filesystem::path path, StateChange forget_file, StateChange forget_part,
                            DataFile::Memory memory)
{
    return noted_file(
        std::move(path),
        [this, forget_file = std::move(forget_file), forget_part = std::move(forget_part)](DataFile::Taken taken) {
            // Put back as it was, it lacks nothing that the account would have to bring back.
            if (taken == DataFile::Taken::Earlier)
                return;
            ++m_files_set_aside;
            m_state.record([forget = taken == DataFile::Taken::Part ? forget_part : forget_file](State& state) {
                // Set even where `forget` does nothing, as for items read in part: their missing
                // rows come back only with a whole pull.
                state.version = 0;
                forget(state);
            });
        },
        memory);
}

std::vector<std::filesystem::path> Store::take_files_set_aside()
{
    const std::scoped_lock lock(m_set_aside_mutex);
    return std::exchange(m_set_aside, {});
}

std::vector<std::filesystem::path> Store::take_files_read_in_part()
{
    const std::scoped_lock lock(m_set_aside_mutex);
    return std::exchange(m_read_in_part, {});
}

std::vector<std::filesystem::path> Store::take_files_put_back()
{
    const std::scoped_lock lock(m_set_aside_mutex);
    return std::exchange(m_put_back, {});
}

std::optional<std::string> Store::take_items_refusal()
{
    const std::scoped_lock lock(m_set_aside_mutex);
    return std::exchange(m_items_refusal, std::nullopt);
}

void Store::note_changes(const Settings& before, const Settings& after)
{
    const auto now = stamp_ms();
    if (before.labels != after.labels)
        m_labels_changed_at = now;
    const auto was = settings_to_json(before);
    const auto is = settings_to_json(after);
    const auto differs = [&](std::string_view key) {
        const auto* old = was.find(key);
        const auto* value = is.find(key);
        // A key missing on both sides gives two equal null pointers, so no change; missing on one
        // side counts as a change. Where both have it, the values are compared, not the pointers.
        return old && value ? !(*old == *value) : old != value;
    };
    if (std::ranges::any_of(account_keys, differs))
        m_account_settings_changed_at = now;
}

void Store::record_changes(std::vector<ItemChange> changes, const std::vector<core::Item>& removed)
{
    if (changes.empty() && removed.empty()) {
        // What an earlier commit recorded may have been kept in memory alone.
        m_state.save_if_unsaved();
        return;
    }

    std::vector<StampedId> deletions;
    deletions.reserve(removed.size());
    // Each removed item has to come with an id and an updated time, which together make its
    // deletion record.
    for (const auto& item : removed)
        deletions.emplace_back(*item.id, *item.updated);

    m_state.record([this, changes = std::move(changes), deletions = std::move(deletions)](State& state) {
        if (!state.notes_changes()) {
            // With changes not being noted, only a pending removal of data keeps a record, of what
            // was made since; deletions are dropped and the sync thread isn't called.
            if (state.removes_data)
                record_made(state.made_since_removal, changes);
            return;
        }
        // These changes are recorded twice, here and in the ordinary records below.
        if (state.replaces == Replaced::Device)
            record_made(state.made_since_choice, changes);
        record_item_changes(state, changes, deletions);
        // Raised from inside the change, so that a commit which recorded nothing for sync doesn't
        // raise it.
        m_local_changes.raise();
    });
}

} // namespace tavix::store
