#include "server/items/item_exchange.h"

#include "core/item_json.h"
#include "server/items/answer_parts.h"
#include "server/items/item_table.h"
#include "server/sharing/copies.h"
#include "server/sharing/shares.h"

#include <algorithm>
#include <array>
#include <functional>
#include <iterator>
#include <unordered_map>
#include <unordered_set>

namespace tavix::server {

namespace {

using Change = core::ItemChange;
using State = StoredItem::State;

/// A checklist is merged step by step, which only a device can do, since only a device can read it. So a checklist
/// that would overwrite one that its sender has not seen yet is left, and the sender gets the item back.
constexpr std::string_view checklist_key = "Checklist";

/// The occurrences that an item finished, each as its start and the time it was finished, and the counts of those
/// done before them, which go with them.
constexpr std::string_view history_key = "History";
constexpr std::array<std::string_view, 2> earlier_keys{"EarlierDone", "EarlierOnTime"};
/// The keys whose texts travel sealed, under the account's key or that of the share that the item is in.
constexpr std::array<std::string_view, 5> sealed_texts{"Title", "Description", "Location", "Checklist", "Invite"};

/// How far ahead of the server's clock a device's may run and its stamps still count as they are.
constexpr std::chrono::milliseconds stamps_ahead = std::chrono::days(7);

/// Whether both histories hold the same occurrences, finished at other times: each side finished them on its own.
bool finished_the_same_apart(const json::Value& stored, const json::Value& sent)
{
    const auto* ours = stored.as_array();
    const auto* theirs = sent.as_array();
    if (!ours || !theirs || ours->size() != theirs->size() || *ours == *theirs)
        return false;
    for (std::size_t at = 0; at < ours->size(); ++at) {
        const auto* our_entry = (*ours)[at].as_array();
        const auto* their_entry = (*theirs)[at].as_array();
        if (!our_entry || !their_entry || our_entry->empty() || their_entry->empty() ||
            our_entry->front() != their_entry->front())
            return false;
    }
    return true;
}

/// The start of the latest occurrence that a history finished, or nothing.
std::string_view latest_finished(const json::Value& history)
{
    const auto* entries = history.as_array();
    const auto* entry = entries && !entries->empty() ? entries->back().as_array() : nullptr;
    return entry && !entry->empty() ? entry->front().text() : std::string_view{};
}

/// Whether the account's copy holds an answer that the sender's lacks: it is done where the sender's isn't, or it
/// finished a later occurrence. A sender that had not heard of that answer yet was answering an alert that the
/// person had already dealt with on another device.
bool answered_past(const json::Object& stored, const json::Object& sent)
{
    constexpr std::string_view done = "Done";
    if (stored.get("Status") == done && sent.get("Status") != done)
        return true;
    return latest_finished(stored.get(history_key)) > latest_finished(sent.get(history_key));
}

/// Whether the change itself holds an answer that the account's copy lacks: it marks the item done, or finishes a
/// later occurrence. A copy that is only done because its sender hadn't heard of an undo holds none.
bool answers_past(const Change& change, const json::Object& stored)
{
    constexpr std::string_view done = "Done";
    const auto sets = [&](std::string_view key) { return change.fields && change.fields->contains(std::string(key)); };
    if (change.data.get("Status") == done && stored.get("Status") != done && sets("Status"))
        return true;
    return sets(history_key) &&
           latest_finished(change.data.get(history_key)) > latest_finished(stored.get(history_key));
}

/// An alert's status and the end of its snooze are one answer: a snooze, a dismissal, a Done, an undo, a ring, the
/// reset of an edited time. A change that sets either sets both, an absent end removed, when it is newer than each;
/// else it sets neither. Taken key by key, a snooze given offline and a dismissal given later elsewhere would leave
/// the item overdue with the snooze's end, a state that no device held. The marks of its rings (`Alerted`, `Fired`)
/// go by their own stamps, so that a persistent alert coming back on a device that hadn't heard of a snooze takes
/// nothing of it.
void take_answer_together(const StoredItem& item, std::int64_t stamp, KeySet& keys)
{
    static constexpr std::array<std::string_view, 2> answer{"Status", "SnoozeUntil"};
    if (std::ranges::none_of(answer, [&](std::string_view key) { return keys.contains(std::string(key)); }))
        return;
    const bool is_newest =
        std::ranges::all_of(answer, [&](std::string_view key) { return stamp >= item.stamps.of(std::string(key)); });
    for (const auto key : answer) {
        if (is_newest)
            keys.emplace(key);
        else
            keys.erase(std::string(key));
    }
}

/// Whether a change holds nothing that the person edited: only what alerts and their answers did.
bool is_only_progress(const Change& change)
{
    return change.fields && !change.fields->empty() && change.edited.empty() &&
           std::ranges::all_of(*change.fields, [](const auto& key) { return is_progress(key); });
}

/// A reminder whose next time lies past the end of its series has no time left: it is done. Two devices can leave
/// one so between them, when one finishes an occurrence and the other ends the series before the next.
void finish_past_its_end(StoredItem& item, std::int64_t stamp)
{
    constexpr std::string_view status_key = "Status";
    constexpr std::string_view done = "Done";
    if (!item.data.find("EndDate") || item.data.get(status_key) == done)
        return;
    const auto reminder = core::item_from_json(json::Value(item.data));
    if (!reminder || reminder->is_event() || !reminder->repeats() || !reminder->end_date ||
        Date(reminder->due) <= *reminder->end_date)
        return;
    item.merge(json::Object{{std::string(status_key), std::string(done)}}, {std::string(status_key)}, stamp);
}

State state_asked_by(const Change& change)
{
    if (!change.deleted)
        return State::Live;
    return change.data.get("Purged") == true ? State::Purged : State::Deleted;
}

bool is_as_sent(const StoredItem& item, const Change& change)
{
    return item.state == state_asked_by(change) &&
           (!item.is_live() || (item.updated == change.updated && item.data == change.data));
}

Change answer_form(const StoredItem& item)
{
    Change change{.id = item.id, .updated = item.updated, .deleted = !item.is_live()};
    if (item.state != State::Deleted)
        change.data = item.is_live() ? item.data : json::Object{{"Purged", true}};
    return change;
}

/// Applies one account's changes, within what its shares allow it.
class ItemWriter {
public:
    /// `heard`: the account's version that the sender last heard of, 0 for a first sync; `unseen`: the items that
    /// were changed since.
    ItemWriter(Call& call, const Account& account, bool replacing, std::int64_t heard,
               std::unordered_set<std::string> unseen)
        : m_call(call)
        , m_account(account.id)
        , m_replacing(replacing)
        , m_shares(shares_open_to(call, account))
        , m_heard(heard)
        , m_unseen(std::move(unseen))
    {
        for (const auto& share : m_shares) {
            if (share.owner == m_account)
                m_owned_by_label.emplace(share.label, &share);
            else
                m_received_by_id.emplace(share.id, &share);
        }
    }
    ItemWriter(const ItemWriter&) = delete; // it points into its own shares
    ItemWriter& operator=(const ItemWriter&) = delete;

    /// Gives the item as it is stored afterwards.
    StoredItem apply(Change change) { return apply(std::move(change), Removal::Asked); }

    /// Takes away an item that a replacement of the account's items leaves out. One sealed under a key that the
    /// account gave up goes for that alone, as nobody could read it here any more, and the person's other devices
    /// that still hold it give it back.
    void leave_out(const std::string& id)
    {
        apply({.id = id, .updated = m_call.now, .deleted = true}, Removal::LeftOut);
    }

private:
    /// Whether a deletion was asked for by the person, or is a replacement's of an item that its sender lacks.
    enum class Removal : std::uint8_t { Asked, LeftOut };

    StoredItem apply(Change change, Removal removal)
    {
        const auto before = find_item(m_call, m_account, change.id);
        change.updated = std::min(change.updated, latest_stamp(before));
        KeySet edited;
        auto after = change.deleted                ? removed(change, before, removal)
                     : before && before->is_live() ? changed(change, *before, edited)
                                                   : added(change, before);
        if (after.is_live() && answered_past(after.data, before && before->is_live() ? before->data : json::Object{})) {
            after.stamps.answered = next_version(m_call, m_account);
            after.stamps.answered_by = m_call.session.id;
            after.stamps.answered_on = m_call.device_key_hash();
        }
        // A restore that meets the item put back on another device that the sender hadn't heard of is noted as well:
        // a deletion made there since, without having heard of it, leaves the item as it would had this come first.
        const bool was_live = before && before->is_live();
        const bool back_unheard = was_live && missed_restore(*before);
        if (change.restored && after.is_live() && (!was_live || back_unheard)) {
            after.stamps.restored = back_unheard ? std::max(before->stamps.restored, change.updated) : change.updated;
            after.stamps.restored_by = m_call.session.id;
            after.stamps.restored_in = next_version(m_call, m_account);
            after.stamps.restored_on = m_call.device_key_hash();
        }
        if (after.is_live())
            note_edit(change, before, after);
        if (!after.is_live())
            after.stamps.buried =
                before && !before->is_live() ? before->stamps.buried : next_version(m_call, m_account);
        if (after != before) {
            store_item(m_call, m_account, after);
            pass_on(before ? share_of(*before) : nullptr, after, edited, change.updated);
        }
        return after;
    }

    /// Keeps the stamp of the latest change that a person may have made, which a deletion has to be older than to
    /// give way. One that only alerts made leaves it, and of an item stored before it was kept, takes the latest stamp
    /// from before as the bound of the person's last change.
    static void note_edit(const Change& change, const std::optional<StoredItem>& before, StoredItem& after)
    {
        const bool was_live = before && before->is_live();
        if (!is_only_progress(change))
            after.stamps.edited = std::max(was_live ? after.stamps.edited : 0, change.updated);
        else if (!was_live || after.stamps.edited == 0)
            after.stamps.edited = was_live ? before->updated : change.updated;
    }

    /// The latest stamp that a change of the item may have. A device's clock may run days ahead, and its changes
    /// then win over those made meanwhile on the others, as they would a little later anyway. A stamp further ahead,
    /// from a clock set years wrong or from someone who wants their change to stand against everyone's, would hold
    /// the item against the others' changes for as long: it is taken as a week ahead, and the sender gets the item
    /// back with that stamp. One that the item already has still holds, so that nothing stored before is held.
    std::int64_t latest_stamp(const std::optional<StoredItem>& before) const
    {
        return std::max(m_call.after(stamps_ahead), before ? before->updated : 0);
    }

    /// The share that a live item is in: the one it was received from, or that of its label (Share::holds). Each
    /// change looks for it several times, and an account may have many shares.
    const Share* share_of(const StoredItem& item) const
    {
        if (!item.is_live())
            return nullptr;
        if (const auto from = item.received_from(); !from.empty()) {
            const auto found = m_received_by_id.find(from);
            return found == m_received_by_id.end() ? nullptr : found->second;
        }
        const auto& label = item.data.get("Label");
        const auto number = label.is_null() ? std::optional<std::int64_t>(0) : label.as_int();
        const auto found = number ? m_owned_by_label.find(*number) : m_owned_by_label.end();
        return found == m_owned_by_label.end() ? nullptr : found->second;
    }

    bool is_view_only(const StoredItem& item) const
    {
        const auto* share = share_of(item);
        return share && share->owner != m_account && !share->lets_members_edit();
    }

    bool replaces(const StoredItem& item) const { return m_replacing && item.received_from().empty(); }

    StoredItem removed(const Change& change, const std::optional<StoredItem>& before, Removal removal) const
    {
        auto item = before.value_or(StoredItem{.id = change.id});
        const auto asked = state_asked_by(change);
        // What a new key's replacement took away was not deleted by the person. Their deletion, made before they heard
        // of it, holds at its own stamp: a copy that another device still holds comes back only if changed since.
        if (kept_past_new_key(item)) {
            item.bury(asked, change.updated);
            item.updated = change.updated;
            return item;
        }
        // What the item's alerts did since, on devices that hadn't heard of the deletion, doesn't undo it: only a
        // change that a person may have made does.
        const auto last_edit = item.is_live() && item.stamps.edited != 0 ? item.stamps.edited : item.updated;
        const bool is_late = change.updated < last_edit && !replaces(item);
        // Made of the copy from before a restore elsewhere, a deletion leaves the item live, and a removal for good
        // leaves it in Recently deleted where it was deleted again since, with the item back.
        const bool of_before =
            missed_restore(item) && (item.is_live() || (asked == State::Purged && item.state == State::Deleted));
        const bool under_old_key = item.is_live() && item.stamps.old_key;
        if (!is_late && !is_view_only(item) && !of_before) {
            item.bury(asked, change.updated);
            item.stamps.old_key = under_old_key && removal == Removal::LeftOut;
        }
        return item;
    }

    StoredItem added(const Change& change, const std::optional<StoredItem>& marker) const
    {
        auto item = StoredItem::whole(change.id, change.data, change.updated);
        // A new key's replacement gives the account back what nobody could read any more, from a device that may
        // have been away: a deletion made before the key that is newer than the copy it sends stands. A replacement
        // that the person chose is stamped at its time, and so puts back what it holds. What an earlier key's
        // replacement left out, for want of reading it, was never deleted by the person, and comes back.
        if (marker && replaces(item) && marker->stamps.before_new_key && !marker->stamps.old_key &&
            change.updated < marker->updated)
            return *marker;
        // The person's other devices unlock again with a new key, and what they hold goes back to the account: only
        // what was on the server alone is lost with the old key. It comes back at its own stamp, as the replacement
        // deleted nothing the person chose, so that a deletion they made elsewhere without having heard of it wins.
        if (marker && change.updated < marker->updated && !replaces(item) && !kept_past_new_key(*marker)) {
            if (!change.restored || took_before(change, *marker))
                return *marker;
            // A restore is stamped just after the deletion that it undoes, and a deletion made elsewhere that the
            // person hadn't heard of when they asked for the item back (or one stamped by a clock ahead) can be
            // newer: the item stays all the same, as a deletion can be made again and a lost item can't be found.
            // Its keys keep the restore's stamp, so that a change made elsewhere after the deletion still wins, and
            // the item comes two steps after the deletion, as a restore of it would: the deletion sent again by a
            // device that missed its answer is late, and so is its removal for good, made one step after it.
            item.updated = restore_stamp(*marker);
        }
        // A deletion the sender had not heard of holds against an answer to the item's alert given meanwhile. One
        // that had heard of it can only have put the item back, and a removal for good since doesn't make it unheard.
        if (marker && is_only_progress(change) && !change.restored && !replaces(item) && !kept_past_new_key(*marker) &&
            missed_deletion(change, *marker))
            return *marker;
        // An edit made without having heard of the deletion brings the item back as the sender's copy, of which only
        // the keys it names were changed after the deletion: the rest holds no later than the deletion, so that a
        // change made to them since (on a device that put the item back) still wins, whichever comes in first. A
        // restore brings it back just after the deletion, as it is stamped, and only what its sender changed since
        // (the keys it names, or those that the person edited when it goes whole) holds the later stamp: two devices
        // that put the item back apart keep each other's changes, whichever comes in first.
        if (marker && (change.fields || change.restored) && !replaces(item) && marker->updated < change.updated) {
            const auto back = change.restored ? std::min(restore_stamp(*marker), change.updated) : marker->updated;
            item.stamps.whole = back;
            if (back < change.updated) {
                for (const auto& key : change.fields.value_or(change.edited))
                    item.stamps.by_key[key] = change.updated;
            }
        }
        if (item.received_from().empty() || may_enter(item, change, marker))
            return item;
        if (marker && marker->received_from() == item.received_from())
            item.bury(State::Deleted, change.updated); // a left-over copy from a share that is gone
        else
            item.data.erase("Share"); // its author's work is not lost: it becomes their own
        return item;
    }

    /// Where a restore puts an item back that the marker holds as deleted: two steps after the deletion, as a device
    /// stamps one, so that the deletion sent again is late, and so is a removal for good made one step after it.
    static std::int64_t restore_stamp(const StoredItem& marker)
    {
        return core::stamp_after(core::stamp_after(marker.updated));
    }

    /// Whether a key of an item that a restore put back was changed after the item came back: by another change, or
    /// by the restore itself, where it came from the deletion's marker and its keys came back before its stamp.
    static bool changed_since_back(const StoredItem& item, const std::string& key)
    {
        return item.stamps.of(key) > std::min(item.stamps.restored, item.stamps.whole);
    }

    /// Whether the account took this restore before the deletion that it meets now: the sender sends it again, its
    /// answer lost, and the deletion was made with the item back.
    bool took_before(const Change& change, const StoredItem& marker) const
    {
        return marker.stamps.restored_by == m_call.session.id && change.updated <= marker.stamps.restored;
    }

    /// Whether this device gave the item's last answer: in this session, or in an earlier one that the server ended
    /// while the answer to its request was on its way.
    bool answered_here(const Stamps& stamps) const
    {
        return stamps.answered_by == m_call.session.id ||
               (!stamps.answered_on.empty() && stamps.answered_on == m_call.device_key_hash());
    }

    /// Whether the item was put back from Recently deleted on another device since the sender last heard: its
    /// deletion or removal for good was made of the copy from before, and doesn't hold against the restore, as a
    /// restore holds against a deletion that its device had not heard of when the two meet the other way round.
    bool missed_restore(const StoredItem& item) const
    {
        const auto& stamps = item.stamps;
        return !replaces(item) && m_heard > 0 && stamps.restored_in > m_heard &&
               stamps.restored_by != m_call.session.id &&
               (stamps.restored_on.empty() || stamps.restored_on != m_call.device_key_hash());
    }

    /// Whether the change is a restore of an item that was put back since the sender last heard, by this device (the
    /// answer lost, also to its first sync) or by another, no earlier than that restore. A restore of an item whose
    /// deletion went without an answer goes whole until an answer comes, at the stamp of the device's last change of
    /// it.
    bool restores_again(const Change& change, const StoredItem& before) const
    {
        const auto& stamps = before.stamps;
        return change.restored && !change.fields && !replaces(before) && stamps.restored_in > m_heard &&
               change.updated >= stamps.restored;
    }

    /// The stamp at which a restore that goes whole, other than one sent again, put the item back, where a later
    /// edit of it goes with it.
    std::optional<std::int64_t> restored_whole_at(const Change& change, const StoredItem& before,
                                                  bool restore_again) const
    {
        if (!change.restored || change.fields || restore_again || replaces(before) || change.restored_at <= 0 ||
            change.restored_at >= change.updated)
            return std::nullopt;
        return change.restored_at;
    }

    /// Whether the change is of an item that a new key's replacement took away only because nobody could read it
    /// any more, from a device that still holds it and hadn't heard of that.
    bool kept_past_new_key(const StoredItem& marker) const
    {
        return marker.state == State::Deleted && marker.stamps.old_key &&
               (m_heard == 0 || m_heard < marker.stamps.buried);
    }

    bool missed_deletion(const Change& change, const StoredItem& marker) const
    {
        if (marker.stamps.buried == 0) // stored before the deletion's version was kept
            return m_unseen.contains(change.id);
        return m_heard > 0 && m_heard < marker.stamps.buried;
    }

    StoredItem changed(const Change& change, const StoredItem& before, KeySet& edited) const
    {
        auto item = before;
        auto keys = change.fields.value_or(item.keys_with(change.data));
        keys.erase("Id");
        keys.erase("Updated");
        if (is_view_only(before))
            std::erase_if(keys, [&](const auto& key) { return change.edited.contains(key) || !is_progress(key); });
        if (replaces(before))
            item.stamps = {};
        else if (m_unseen.contains(change.id) && before.data.get(checklist_key) != change.data.get(checklist_key)) {
            keys.erase(std::string(checklist_key)); // the sender merges the two, and sends the result
            // The sender tells by the history which occurrence the steps here were ticked for. Where both sides
            // finished the same ones, the account's history shows that it moved on too, and nothing is lost by it
            // but the times.
            if (finished_the_same_apart(before.data.get(history_key), change.data.get(history_key))) {
                keys.erase(std::string(history_key));
                for (const auto key : earlier_keys)
                    keys.erase(std::string(key));
            }
        }

        // An answer the sender had not heard of holds against its own answers to the same alert or an earlier one:
        // Done stays done, and the series stays where the other device moved it. The sender's own answer it knows,
        // though it may not have heard that it arrived, and may take back with Undo.
        if (change.fields && !replaces(before) && m_heard > 0 && before.stamps.answered > m_heard &&
            !answered_here(before.stamps) && answered_past(before.data, change.data))
            std::erase_if(keys, [&](const auto& key) { return is_progress(key) && !change.edited.contains(key); });

        // The item is back already: of the sender's copy, only what it changed since and the keys that nobody has
        // changed since the item came back go, so that a change made elsewhere meanwhile stands. Those that it didn't
        // edit keep their stamps, so that a later change made elsewhere still wins when it comes in after.
        const bool restore_again = restores_again(change, before);
        KeySet unedited;
        if (restore_again) {
            const auto is_edited = [&](const std::string& key) { return change.edited.contains(key); };
            std::erase_if(keys, [&](const auto& key) { return !is_edited(key) && changed_since_back(before, key); });
            std::ranges::copy_if(keys, std::inserter(unedited, unedited.end()), std::not_fn(is_edited));
            std::erase_if(keys, std::not_fn(is_edited));
        }

        // A change made before the item was deleted and put back elsewhere, on a device that heard of neither, was
        // made to the copy that the restore brought back: what it names that nobody has changed since the item came
        // back goes over that copy, at the restore's stamp, so that a later change still wins. Else a date carried
        // over a split, stamped just after the series' last change, would be lost to the restore. An answer to the
        // alert keeps its own rules.
        KeySet over_restore;
        if (change.fields && missed_restore(before)) {
            std::ranges::copy_if(keys, std::inserter(over_restore, over_restore.end()), [&](const std::string& key) {
                return change.updated < before.stamps.of(key) && !changed_since_back(before, key) &&
                       !std::ranges::count(alert_state_keys(), key);
            });
        }

        // A restore that goes whole to an item whose deletion never reached the account brings back the copy from
        // before that deletion, with what the person edited since: only those edits hold the change's stamp, the
        // rest no later than the restore, so that what another device changed after it still wins. Whole at the
        // stamp of a later edit, it would undo that.
        const auto back = restored_whole_at(change, before, restore_again);
        KeySet as_restored;
        if (back) {
            std::ranges::copy_if(keys, std::inserter(as_restored, as_restored.end()),
                                 [&](const std::string& key) { return !change.edited.contains(key); });
            std::erase_if(keys, [&](const auto& key) { return as_restored.contains(key); });
        }

        if (rings_past_answer(change, before))
            std::erase_if(keys, [](const auto& key) { return key == "Status" || key == "SnoozeUntil"; });
        const auto sealed_anew = texts_sealed_anew(change, before, keys);
        take_answer_together(item, change.updated, keys);
        edited = item.merge(change.data, keys, change.updated);
        if (back) {
            take_answer_together(item, *back, as_restored);
            item.merge(change.data, as_restored, *back);
        }
        for (const auto& key : unedited)
            item.merge(change.data, {key}, before.stamps.of(key));
        for (const auto& key : over_restore)
            item.merge(change.data, {key}, before.stamps.of(key));
        auto progress_stamp = change.updated;
        if (settles_unheard(change, before)) {
            progress_stamp = std::max(change.updated, before.updated);
            item.merge(change.data, settled_keys(change, keys), progress_stamp);
        }
        if (!change.fields && !is_view_only(before) && !restore_again)
            item.cover(back.value_or(change.updated));
        finish_past_its_end(item, progress_stamp);
        if (!replaces(before))
            std::erase_if(edited, [&](const auto& key) { return !change.edited.contains(key); });
        edited.merge(take_texts_sealed_anew(change, item, sealed_anew));

        if (!item.received_from().empty() && item.received_from() != before.received_from() &&
            !may_enter(item, change, std::nullopt))
            item.data.erase("Share");
        return item;
    }

    /// The texts of an own item that a change carries sealed anew, for those who share the label that the item is in
    /// now, though the person changed none of them: all those that it doesn't name as changed when it moves the item
    /// into or out of a shared label, and those that it names as resealed (a device that finds texts sealed for the
    /// label where an item was sends them again so).
    KeySet texts_sealed_anew(const Change& change, const StoredItem& before, const KeySet& keys) const
    {
        KeySet texts;
        if (!change.fields || replaces(before) || !before.received_from().empty())
            return texts;
        auto after = before;
        after.merge(change.data, {"Label"}, change.updated);
        const bool moves = keys.contains("Label") && share_of(before) != share_of(after);
        for (const auto text : sealed_texts) {
            std::string key(text);
            if (change.fields->contains(key) || change.edited.contains(key) || !change.data.contains(key))
                continue;
            if (moves || change.resealed.contains(key))
                texts.insert(std::move(key));
        }
        return texts;
    }

    /// Texts sealed anew are taken without their stamps, so that a text edited on another device before it heard of
    /// the move still holds. When the sender had not heard of the item as it is, the account's texts stay: the sender
    /// gets them back, and seals them anew in turn. Gives those taken, to pass on to the share.
    KeySet take_texts_sealed_anew(const Change& change, StoredItem& item, const KeySet& texts) const
    {
        KeySet taken;
        if (m_heard == 0 || m_unseen.contains(change.id))
            return taken;
        for (const auto& key : texts)
            taken.merge(item.merge(change.data, {key}, item.stamps.of(key)));
        return taken;
    }

    /// Whether the change rings an alert that the person answered on another device, which the sender had not heard
    /// of: the account's copy is dismissed, or snoozed to an end that the sender's copy lacks. A ring is no answer, so
    /// the person's stands and the ring's marks go by their stamps. A device whose clock came to the time late, or
    /// that slept, rings later than the answer, and its ring follows any edit it made meanwhile: by stamps it would
    /// undo the snooze, and the alert would come back at once everywhere.
    bool rings_past_answer(const Change& change, const StoredItem& before) const
    {
        constexpr std::string_view status = "Status";
        constexpr std::string_view until = "SnoozeUntil";
        if (!change.fields || replaces(before) || !m_unseen.contains(change.id) ||
            !change.fields->contains(std::string(status)) || change.edited.contains(std::string(status)) ||
            change.data.get(status) != std::string_view("Due"))
            return false;
        const auto& answer = before.data.get(status);
        return answer == std::string_view("Overdue") ||
               (answer == std::string_view("Snoozed") && before.data.get(until) != change.data.get(until));
    }

    /// Whether the change settles an alert that another device answered meanwhile without having heard of it: the
    /// sender marked it done or moved it past the occurrence that the other answered, before hearing of that answer
    /// and of no answer of the account's that it missed. The one that settled it holds, whichever comes in first;
    /// by their stamps, the one given last would, and a snooze of an occurrence finished elsewhere would ring again
    /// for the next.
    bool settles_unheard(const Change& change, const StoredItem& before) const
    {
        return change.fields && !replaces(before) && m_heard > 0 && m_unseen.contains(change.id) &&
               before.stamps.answered <= m_heard && answers_past(change, before.data);
    }

    /// What such a change sets whatever the stamps: the whole state of the alert, as the sender left it, and how far
    /// the series moved on.
    static KeySet settled_keys(const Change& change, const KeySet& keys)
    {
        KeySet settled(alert_state_keys().begin(), alert_state_keys().end());
        for (const auto& key : keys) {
            if (is_progress(key) && !change.edited.contains(key))
                settled.insert(key);
        }
        return settled;
    }

    /// Whether this account may put an item into the other account's share that it names. Those who may only
    /// edit can still split an occurrence off a series and undo a deletion.
    bool may_enter(const StoredItem& item, const Change& change, const std::optional<StoredItem>& marker) const
    {
        const auto* share = share_of(item);
        if (!share || !share->lets_members_edit() || is_taken_outside(m_call, *share, item.id))
            return false;
        const auto was_in_share = [&](const std::optional<StoredItem>& other) {
            return other && other->received_from() == share->id;
        };
        return share->lets_members_add() || was_in_share(marker) ||
               was_in_share(find_item(m_call, m_account, change.from));
    }

    void pass_on(const Share* from, const StoredItem& item, const KeySet& edited, std::int64_t stamp)
    {
        const auto* to = share_of(item);
        if (from && from != to)
            retract(m_call, *from, item.id, stamp);
        if (to && to != from)
            publish(m_call, *to, item);
        else if (to)
            spread_edit(m_call, *to, item, edited, stamp);
    }

    Call& m_call;
    std::string m_account;
    bool m_replacing;
    std::vector<Share> m_shares;
    std::unordered_map<std::int64_t, const Share*> m_owned_by_label;
    std::unordered_map<std::string_view, const Share*> m_received_by_id;
    std::int64_t m_heard;
    std::unordered_set<std::string> m_unseen;
};

} // namespace

ItemAnswer exchange_items(Call& call, const Account& account, const SyncRequest& request)
{
    // What the sender lacks, by id. Its changes are applied after this is read, so they do not come back.
    auto owed = items_since(call, account.id, request.replace ? 0 : request.version);
    std::unordered_map<std::string, std::size_t> place_of;
    for (std::size_t place = 0; place < owed.size(); ++place)
        place_of.emplace(owed[place].id, place);

    std::unordered_set<std::string> unseen;
    if (request.version > 0) { // a first sync has no history to merge by
        for (const auto& item : owed)
            unseen.insert(item.id);
    }
    ItemWriter writer(call, account, request.replace, request.replace ? 0 : request.version, std::move(unseen));
    std::set<std::string> settled;
    std::set<std::string_view> sent;
    for (const auto& change : request.items) {
        sent.insert(change.id);
        auto item = writer.apply(change);
        if (is_as_sent(item, change)) {
            settled.insert(change.id);
            continue;
        }
        settled.erase(change.id);
        const auto [entry, is_new] = place_of.emplace(change.id, owed.size());
        (is_new ? owed.emplace_back() : owed[entry->second]) = std::move(item);
    }

    json::Array due;
    for (const auto& item : owed) {
        if (request.replace && item.is_live() && item.received_from().empty() && !sent.contains(item.id))
            writer.leave_out(item.id);
        else if (!settled.contains(item.id))
            due.push_back(json::to_value(answer_form(item)));
    }
    // A device that replaces the account's items is owed them from the first version on, and in parts as well: the
    // shared items that it keeps can be as large, and an answer that it can't read would have it make the
    // replacement again at every try, over what the other devices added meanwhile.
    return answer_in_part(call, account, request.replace ? 0 : request.version, std::move(due));
}

} // namespace tavix::server
