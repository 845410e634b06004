#include "sync/item_merge.h"

#include "base/log.h"
#include "base/text.h"
#include "core/alert.h"
#include "core/checklist.h"
#include "core/item_json.h"
#include "sync/sealing.h"

#include <algorithm>

namespace tavix::sync {

namespace {

constexpr std::string_view checklist_key = "Checklist";

/// Cuts a text that has been opened, or came in the clear, to the characters that an item keeps of it. A sealed one
/// is left whole, for the key that opens it.
void keep_first_characters(std::string& text, std::size_t most = core::most_line_characters)
{
    if (text.size() > most && !text.starts_with(lock_prefix))
        text = std::string(text::shortened(text, most));
}

/// What this device keeps of an item that came by sync: another member of a shared label may send anything. Texts
/// that only the person's own devices can have sealed are theirs, and stay whole.
void bound_received(core::Item& item, bool own_texts)
{
    // Each alert is a row of the form.
    if (const auto dropped = core::keep_most_alerts(item.alerts))
        log::sync.warn("sync: {} alerts of an item beyond the {} that it keeps left out", dropped, core::most_alerts);
    if (own_texts)
        return;
    keep_first_characters(item.title);
    if (item.event)
        keep_first_characters(item.event->location);
    keep_first_characters(item.description, core::most_description_characters);
    if (item.checklist.starts_with(lock_prefix))
        return;
    if (const auto dropped = core::keep_most_steps(item.checklist))
        log::sync.warn("sync: {} steps of a checklist beyond the {} that it keeps left out", dropped, core::most_steps);
}

void add_once(std::vector<std::string>& keys, std::string_view key)
{
    if (std::ranges::find(keys, key) == keys.end())
        keys.emplace_back(key);
}

/// Whether `item` finished the occurrence that `other` is still on.
bool finished_occurrence_of(const core::Item& item, const core::Item& other)
{
    return item.due != other.due &&
           std::ranges::any_of(item.history, [&](const core::HistoryEntry& done) { return done.start == other.due; });
}

/// Whether `item` finished, on its own, an occurrence that `other` finished too. The account keeps the history of
/// the side that finished later, so this is known only when that was `item`.
bool finished_on_its_own_as_well(const core::Item& item, const core::Item& other)
{
    return std::ranges::any_of(item.history, [&](const core::HistoryEntry& done) {
        return std::ranges::find(other.history, done) == other.history.end() &&
               std::ranges::find(other.history, done.start, &core::HistoryEntry::start) != other.history.end();
    });
}

std::string* sealed_member(core::Item& item, std::string_view key)
{
    if (key == "Title")
        return &item.title;
    if (key == "Description")
        return &item.description;
    if (key == "Checklist")
        return &item.checklist;
    if (key == "Invite")
        return &item.invite;
    return key == "Location" && item.event ? &item.event->location : nullptr;
}

/// A text that arrives sealed under a key that this device lacks never takes the place of one that it reads. It may be
/// another account's, served in its place, or one that the new key of a share sealed before this device had it:
/// either way the item keeps what the person last read in it, until an answer brings a text that opens.
bool keep_readable_texts(core::Item& taken, core::Item& mine, const std::vector<std::string_view>& unopened)
{
    bool kept = false;
    for (const auto key : unopened) {
        auto* theirs = sealed_member(taken, key);
        auto* own = sealed_member(mine, key);
        if (theirs && own && !is_sealed(*own)) {
            *theirs = *own;
            kept = true;
        }
    }
    return kept;
}

} // namespace

ItemMerge::ItemMerge(std::vector<core::Item> items, store::State& state, const store::Settings& settings)
    : m_state(state)
    , m_settings(settings)
    , m_merged{.items = std::move(items)}
    , m_dirty(state.dirty.begin(), state.dirty.end())
    , m_deleted(state.deleted.rbegin(), state.deleted.rend())
    , m_checklists(state.checklists)
{
    m_positions.reserve(m_merged.items.size());
    for (std::size_t position = 0; position < m_merged.items.size(); ++position) {
        if (const auto& id = m_merged.items[position].id)
            m_positions.emplace(*id, position);
    }
}

void ItemMerge::settle(const InFlight& flight)
{
    for (const auto& [id, stamp] : flight.items) {
        if (const auto* item = find(id); item && item->updated.value_or(0) == stamp)
            clear_pending(id);
        m_sent.insert(id);
    }
    for (const auto& id : flight.deletions)
        m_deleted.erase(id);

    const std::unordered_set<std::string_view> purged(flight.purges.begin(), flight.purges.end());
    std::erase_if(m_state.purged, [&](const store::StampedId& purge) { return purged.contains(purge.first); });
}

void ItemMerge::take(core::ItemChange change, Keys& keys)
{
    const bool just_sent = m_sent.erase(change.id) > 0;
    const bool is_removal = change.deleted || change.data.empty();
    if (keeps_local(change)) {
        if (auto* mine = find(change.id); mine && !is_removal && m_checklists.contains(change.id)) {
            keys.open_item(change.data);
            fold_into_local(*mine, change);
        }
        return;
    }
    if (const auto* mine = find(change.id); mine && !is_removal && mine->updated.value_or(0) > change.updated &&
                                            !(just_sent && is_restamped(change, *mine, keys))) {
        keep_newer_copy(change.id);
        return;
    }
    clear_pending(change.id);
    m_deleted.erase(change.id);
    // Back from another device's restore, which holds against a deletion here that hadn't heard of it: a removal for
    // good of it from Recently deleted made meanwhile would take it from the others and leave it here.
    if (!is_removal)
        std::erase_if(m_state.purged, [&](const store::StampedId& purge) { return purge.first == change.id; });
    m_merged.changed = true;
    if (is_removal) {
        remove(change);
    } else {
        const auto opened = keys.open_item(change.data);
        update(std::move(change), opened, keys);
    }
}

/// What this device has just sent comes back stamped lower when its clock is far ahead, as the server holds no stamp
/// far past its own clock: the same item, but for its stamp. An older copy in its place is not.
bool ItemMerge::is_restamped(const core::ItemChange& change, const core::Item& mine, Keys& keys) const
{
    auto data = change.data;
    const auto opened = keys.open_item(data);
    auto theirs = core::item_from_json(std::move(data));
    if (!theirs)
        return false;
    theirs->id = mine.id;
    theirs->updated = mine.updated;
    store::fill_next_only(*theirs, m_settings);
    bound_received(*theirs, opened.own_texts);
    return *theirs == mine;
}

void ItemMerge::keep_only(const std::vector<std::string>& live)
{
    const std::unordered_set<std::string_view> held(live.begin(), live.end());
    std::size_t count = 0;
    for (std::size_t position = 0; position < m_merged.items.size(); ++position) {
        const auto id = m_merged.items[position].id;
        if (m_gaps.contains(position) || !id || held.contains(*id) || m_dirty.contains(*id))
            continue;
        if (auto item = take_out(*id)) {
            // When it was deleted is not known.
            m_merged.removed.push_back({std::move(*item), std::nullopt});
            clear_pending(*id);
            ++count;
        }
    }
    if (count == 0)
        return;
    log::sync.info("sync: {} deleted on another device while this one was away", count);
    m_merged.changed = true;
}

MergedItems ItemMerge::finish() &&
{
    std::erase_if(m_state.dirty, [&](const std::string& id) { return !m_dirty.contains(id); });
    for (auto& id : m_dirty_again) {
        if (m_dirty.contains(id) && std::ranges::find(m_state.dirty, id) == m_state.dirty.end())
            m_state.dirty.push_back(std::move(id));
    }

    // A checklist that went and did not come back is what the account holds now.
    for (const auto& id : m_sent) {
        const auto checklist = m_checklists.find(id);
        if (checklist != m_checklists.end() && !checklist->second.sent.empty())
            checklist->second = {.base = std::move(checklist->second.sent.back())};
    }
    std::erase_if(m_checklists, [&](const auto& entry) { return !m_dirty.contains(entry.first); });
    m_state.checklists = std::move(m_checklists);
    std::erase_if(m_state.deleted, [&](const store::StampedId& gone) { return !m_deleted.contains(gone.first); });

    const auto* const first = m_merged.items.data();
    std::erase_if(m_merged.items,
                  [&](const core::Item& item) { return m_gaps.contains(static_cast<std::size_t>(&item - first)); });
    return std::move(m_merged);
}

core::Item* ItemMerge::find(const std::string& id)
{
    const auto found = m_positions.find(id);
    return found == m_positions.end() ? nullptr : &m_merged.items[found->second];
}

bool ItemMerge::keeps_local(const core::ItemChange& change)
{
    if (const auto* item = find(change.id); item && m_dirty.contains(change.id)) {
        // Keys that were changed while the request was under way go next, and come back merged with this change,
        // also when it has the same stamp: two devices whose clocks are behind the item's last stamp both stamp
        // their changes just after it. (What went with the request and came back unchanged is settled by now.)
        const bool merges_later = !change.deleted && m_state.fields.contains(change.id);
        // The person put it back from Recently deleted before hearing of this deletion: the account keeps it too.
        const bool restored = change.deleted && std::ranges::count(m_state.restored, change.id) > 0;
        const auto stamp = item->updated.value_or(0);
        return stamp > change.updated || merges_later || restored;
    }
    const auto deletion = m_deleted.find(change.id);
    return deletion != m_deleted.end() && deletion->second > change.updated;
}

/// The server keeps the newest stamp of each item, so an older copy than this device's comes from a server that lost
/// it or lies, or from one replaced from a device whose clock is behind that of the change that this one holds (a
/// deletion may carry an older stamp: that of a device whose clock is behind). This device's copy stays, and goes
/// again whole, so that the account holds the later of the two.
void ItemMerge::keep_newer_copy(const std::string& id)
{
    ++m_merged.older_copies;
    m_state.fields.erase(id);
    if (m_dirty.insert(id).second)
        m_dirty_again.push_back(id);
    m_merged.resend = true;
}

void ItemMerge::clear_pending(const std::string& id)
{
    m_dirty.erase(id);
    m_state.fields.erase(id);
    m_state.edited.erase(id);
    m_state.resealed.erase(id);
    std::erase(m_state.restored, id);
    m_state.restored_at.erase(id);
    m_state.from.erase(id);
}

std::optional<core::Item> ItemMerge::take_out(const std::string& id)
{
    const auto position = m_positions.extract(id);
    if (!position)
        return std::nullopt;
    m_gaps.insert(position.mapped());
    return std::move(m_merged.items[position.mapped()]);
}

void ItemMerge::remove(const core::ItemChange& change)
{
    auto item = take_out(change.id);
    if (change.data.get("Purged") == true) {
        m_merged.purged.push_back(change.id);
    } else if (item) {
        // No deletion comes before the last change that this device knew of.
        item->updated = std::max(item->updated.value_or(0), change.updated);
        const auto at = *item->updated;
        m_merged.removed.push_back({std::move(*item), at});
    }
}

void ItemMerge::update(core::ItemChange change, const Keys::Opened& opened, const Keys& keys)
{
    auto item = core::item_from_json(std::move(change.data));
    if (!item) {
        log::sync.error("sync: an item that doesn't read ({})", item.error().text);
        return;
    }
    item->id = change.id;
    item->updated = change.updated;
    store::fill_next_only(*item, m_settings);
    bound_received(*item, opened.own_texts);

    if (auto* present = find(change.id)) {
        // A share's items come sealed under its new key before this device has fetched that key, which the pages
        // do on the account's next look at its shares. Only the account's own items have no such reason.
        if (keep_readable_texts(*item, *present, opened.unopened) && !item->share && !present->share)
            m_merged.kept_own_texts = true;
        auto mine = std::exchange(*present, std::move(*item));
        if (m_checklists.contains(change.id))
            fold_into_taken(*present, mine);
        reseal(*present, keys.sealed_otherwise(*present, opened));
        return;
    }
    if (item->share)
        m_merged.new_shared.insert(change.id);
    m_positions.emplace(std::move(change.id), m_merged.items.size());
    auto& taken = m_merged.items.emplace_back(std::move(*item));
    reseal(taken, keys.sealed_otherwise(taken, opened));
}

/// The checklist with the steps of both sides, once `theirs` has come from the account. None when it arrived
/// sealed under a key that this device lacks.
std::optional<std::string> ItemMerge::merged_checklist(const std::string& id, const core::Item& mine,
                                                       const core::Item& theirs)
{
    if (theirs.checklist.starts_with(lock_prefix))
        return std::nullopt;
    auto& record = m_checklists.at(id);
    // What was ticked for an occurrence that one side finished does not carry to the next. What the other side
    // ticked after finishing it too is for the next.
    auto mine_steps = mine.checklist;
    auto theirs_steps = theirs.checklist;
    if (record.moved_on && !finished_on_its_own_as_well(theirs, mine))
        theirs_steps = core::unticked(std::move(theirs_steps));
    else if (finished_occurrence_of(theirs, mine))
        mine_steps = core::unticked(std::move(mine_steps));

    // This device's versions since the two sides parted: the other side's grew from one of them.
    auto bases = std::move(record.sent);
    bases.insert(bases.begin(), std::move(record.base));
    const auto later = mine.updated.value_or(0) >= theirs.updated.value_or(0) ? core::Later::Mine : core::Later::Theirs;
    auto merged = core::merge_checklists(bases, mine_steps, theirs_steps, later);
    record = {.base = theirs.checklist};
    return merged;
}

/// A change that waits here keeps this device's version of the item, with the other side's steps added.
void ItemMerge::fold_into_local(core::Item& mine, const core::ItemChange& theirs)
{
    auto theirs_item = core::item_from_json(theirs.data);
    if (!theirs_item)
        return;
    theirs_item->updated = theirs.updated;
    auto merged = merged_checklist(theirs.id, mine, *theirs_item);
    if (!merged || *merged == mine.checklist)
        return;
    mine.checklist = std::move(*merged);
    // The merged steps are the user's, and reach those that the item is shared with.
    if (const auto fields = m_state.fields.find(theirs.id); fields != m_state.fields.end())
        add_once(fields->second, checklist_key);
    add_once(m_state.edited[theirs.id], checklist_key);
    m_merged.changed = true;
}

/// The account's version of the item was taken. Its checklist gets this device's steps back, and goes again when
/// that added any.
void ItemMerge::fold_into_taken(core::Item& taken, const core::Item& mine)
{
    auto merged = merged_checklist(*taken.id, mine, taken);
    if (!merged || *merged == taken.checklist)
        return;
    taken.checklist = std::move(*merged);
    // Just after the account's, so that the account takes it and no later edit elsewhere gives way to it.
    taken.updated = core::stamp_after(taken.updated);
    // Only the checklist goes, so that nothing else of the item undoes a change made elsewhere meanwhile.
    m_dirty.insert(*taken.id);
    m_dirty_again.push_back(*taken.id);
    m_state.fields[*taken.id] = m_state.edited[*taken.id] = {std::string(checklist_key)};
    m_merged.resend = true;
}

/// A device that had not heard that its item moved into or out of a shared label sealed its edit for the label that the
/// item was in, and the account took it: those who share the item now can't read it, or, once the label is no longer
/// shared, nobody but the devices that hold its old key. Those texts go again as this device reads them, sealed for
/// where the item is now, as texts sealed anew: the account takes them without a stamp of their own, so that no edit
/// made elsewhere gives way to them.
void ItemMerge::reseal(core::Item& taken, const std::vector<std::string>& keys)
{
    if (keys.empty())
        return;
    m_dirty.insert(*taken.id);
    m_dirty_again.push_back(*taken.id);
    m_state.fields.try_emplace(*taken.id); // only what it names goes, which may be nothing else
    auto& resealed = m_state.resealed[*taken.id];
    for (const auto& key : keys)
        add_once(resealed, key);
    m_merged.resend = true;
}

} // namespace tavix::sync
