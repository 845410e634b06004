#pragma once

#include "base/json/form.h"
#include "base/result.h"
#include "core/item.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavix::store {

/// A shared label with the key that seals its items.
struct ShareKey {
    std::string id;
    /// The own label that is shared; none for a share received from another account.
    std::optional<core::LabelId> label;
    /// The name shown for the account that a received share belongs to.
    std::optional<std::string> owner;
    /// This account's access: "view", "edit" or "add".
    std::string mode;
    std::string key;
    std::string name;
    std::string color;
    /// Whether its items alert here.
    bool alerts = false;

    bool is_received() const { return !label; }
    bool is_view_only() const { return mode == "view"; }

    bool operator==(const ShareKey&) const = default;

    static constexpr auto json_form()
    {
        using json::field;
        return json::record("ShareKey", field("Id", &ShareKey::id), field("Label", &ShareKey::label),
                            field("Owner", &ShareKey::owner), field("Mode", &ShareKey::mode),
                            field("Key", &ShareKey::key), field("Name", &ShareKey::name),
                            field("Color", &ShareKey::color), field("Alerts", &ShareKey::alerts));
    }
};

/// An item's id, and when something happened to it in Unix milliseconds.
using StampedId = std::pair<std::string, std::int64_t>;

/// Where a checklist changed here stands with the account's: what the change started from, and the versions of it
/// that went without an answer. A checklist that comes back as one of these is this device's own, not a change made
/// elsewhere.
struct ChecklistBase {
    std::string base;
    std::vector<std::string> sent;
    /// This device finished the occurrence that the base was for since, so what was ticked elsewhere was ticked for
    /// that one.
    bool moved_on = false;

    /// Whether the checklist is one that this device started from or sent.
    bool is_own(std::string_view checklist) const
    {
        return checklist == base || std::ranges::find(sent, checklist) != sent.end();
    }

    bool operator==(const ChecklistBase&) const = default;

    static constexpr auto json_form()
    {
        using json::field;
        return json::record("ChecklistBase", field("Base", &ChecklistBase::base),
                            json::sparse("Sent", &ChecklistBase::sent),
                            json::sparse("MovedOn", &ChecklistBase::moved_on));
    }
};

/// A series that an edit of "this and following" made here split: the series that goes on from the split, and how
/// many days its dates moved. A device that hadn't heard of the split may still leave out a date after it.
struct Split {
    std::string next;
    std::int64_t days = 0;
    /// The dates of the split series, after the split, already left out of the next one ("2027-01-31"). Each is
    /// carried once: the next series may move, or have one back, since.
    std::vector<std::string> carried;

    bool operator==(const Split&) const = default;

    static constexpr auto json_form()
    {
        using json::field;
        return json::record("Split", field("Next", &Split::next), json::sparse("Days", &Split::days),
                            json::sparse("Carried", &Split::carried));
    }
};

/// Where one of this device's items moves when the label that it carries goes by another id.
struct Relabel {
    core::LabelId from;
    core::LabelId to;

    bool operator==(const Relabel&) const = default;

    static constexpr auto json_form()
    {
        using json::field;
        return json::record("Relabel", field("From", &Relabel::from), field("To", &Relabel::to));
    }
};

/// What `State::form` is when this version saved the files. One more with each key that an earlier version would
/// leave out of them.
inline constexpr std::uint32_t current_form = 1;

/// Which side the way chosen at a sign-in replaces by the other.
enum class Replaced : std::uint8_t { Device, Account };

constexpr auto json_names(Replaced)
{
    return std::array{"Device", "Account"};
}

/// For each item id, the names of some of its stored keys.
using KeysById = std::map<std::string, std::vector<std::string>>;

/// All that this device knows of its account: the record of sync.json. Secrets are plain here and protected in
/// the file.
struct State {
    std::optional<std::string> email;
    std::optional<std::string> token;
    std::optional<std::string> name;
    /// The server's change version that this device has caught up to.
    std::uint64_t version = 0;

    /// The items changed, removed and forgotten here, and not sent yet.
    std::vector<std::string> dirty;
    std::vector<StampedId> deleted;
    std::vector<StampedId> purged;

    /// The account's three documents as last synced, as compact JSON, each with the stamp of its last change.
    std::optional<std::string> labels;
    std::int64_t labels_updated = 0;
    std::optional<std::string> settings;
    std::int64_t settings_updated = 0;
    std::optional<std::string> calendars;
    std::int64_t calendars_updated = 0;
    /// The labels as last agreed with this account before it took another key, kept from a sign-in to it under
    /// the new key until its labels are first merged: those that the account still holds as they were are what
    /// both sides began from, so a label renamed here meanwhile stays one label.
    std::optional<std::string> labels_before_key;
    /// The labels, the settings and the calendars as they went since they were last agreed, when no answer told
    /// what became of them: the account may hold one of them, and what of theirs comes back is this device's own,
    /// not a change made elsewhere.
    std::vector<std::string> labels_unanswered;
    std::vector<std::string> settings_unanswered;
    std::vector<std::string> calendars_unanswered;
    /// The stamps that each of the labels went with, in the same order: the account says which of them it took.
    std::vector<std::vector<std::int64_t>> labels_unanswered_at;

    /// When the last sync succeeded, and why one has failed since.
    std::optional<std::int64_t> synced;
    std::optional<std::string> error;

    /// The account key, which seals the texts.
    std::optional<std::string> key;
    std::optional<std::string> key_id;
    /// Every text has to be sent again under the current key.
    bool reseal = false;
    std::vector<ShareKey> shares;

    /// What changed in a dirty item; one without an entry goes whole.
    KeysById fields;
    /// What of that the user changed, as opposed to the program.
    KeysById edited;
    /// Texts that go sealed anew though nobody changed them (`ItemChange::resealed`).
    KeysById resealed;
    /// Dirty items put back from Recently deleted, which go as such until an answer tells that the account has them.
    std::vector<std::string> restored;
    /// The stamp at which each of them came back: the keys that the person didn't edit since hold no later, also
    /// when later changes go with them.
    std::map<std::string, std::int64_t> restored_at;
    /// For an item of a share, the item that it was made from.
    std::map<std::string, std::string> from;
    /// For a dirty item whose checklist changed, where that change started, so that it merges with one made
    /// elsewhere step by step.
    std::map<std::string, ChecklistBase> checklists;
    /// How many invitations to shares wait.
    std::uint64_t invites = 0;
    /// What the server gave this device to tell it from others, which a device cannot tell of itself; kept
    /// through a sign-out, so that the server knows the device at its next sign-in.
    std::optional<std::string> device_key;
    /// Signed out by the server, with everything that had yet to go kept for this account's next sign-in here.
    bool awaits_sign_in = false;
    /// A new key was made here, and this device's data has yet to replace the account's under it: until then
    /// nothing sealed under the old key can be read anywhere, so the replacement goes after a restart too.
    bool new_key = false;
    /// The sign-in chose to replace one side by the other, and no answer has told that it was done: the
    /// replacement goes after a restart too, rather than a merge that would send this device's data to the account
    /// or keep the account's that the person chose to replace.
    std::optional<Replaced> replaces;
    /// While this device waits to be replaced by the account's data, the items made here since the choice: no
    /// data that the person chose to replace, so they stay, as the person's own, in no label, and go to the account.
    std::vector<std::string> made_since_choice;
    /// Signed out from another device, whose data here has yet to be removed: the removal failed or was cut short,
    /// and is made again when the program next starts.
    bool removes_data = false;
    /// While `removes_data` holds, the items made here since: no data of the account's, which the removal leaves.
    std::vector<std::string> made_since_removal;
    /// By the id of the series split here: the series that goes on from it. Kept on this device alone.
    std::map<std::string, Split> splits;
    /// By item id: the items to move with their labels, renumbered by an answer. Noted before the labels are saved
    /// with their new ids and kept until reminders.json holds the items moved: a program that ends in between moves
    /// them as it reads the items again, rather than leave them in the labels that took those ids. An earlier
    /// version, which leaves the key out, only loses that.
    std::map<std::string, Relabel> relabels;
    /// The records of what had yet to go were lost with the file, damaged on the disk: the next sync sends every
    /// own item, and the deletion of each in Recently deleted, as the account tells which it has already.
    bool records_lost = false;
    /// The form in which the files here were last saved, kept only in the file: `current_form` when by this
    /// version. An earlier one leaves the key out when it saves, as it leaves out every key that it doesn't know,
    /// items' keys among them.
    std::uint32_t form = 0;

    bool is_signed_in() const { return token.has_value(); }
    /// Whether what changes here is noted for sync: also while a sign-in that picks up where this one left off is
    /// awaited.
    bool notes_changes() const { return token || awaits_sign_in; }
    /// Signed in, but without the key that opens the account's texts.
    bool is_locked() const { return token && !key; }

    /// The shares of other accounts' labels, in order.
    std::vector<ShareKey> received_shares() const;
    /// The received share with that id, or null.
    const ShareKey* find_share_key(std::string_view share_id) const;
    /// Whether the item came from a share whose alerts are turned off.
    bool share_alerts_off(const core::Item& item) const;

    bool operator==(const State&) const = default;

    static constexpr auto json_form()
    {
        using json::field;
        return json::record(
            "State", field("Email", &State::email), field("Token", &State::token), field("Name", &State::name),
            field("Version", &State::version), field("Dirty", &State::dirty), field("Deleted", &State::deleted),
            field("Purged", &State::purged), field("Labels", &State::labels),
            field("LabelsUpdated", &State::labels_updated), field("Settings", &State::settings),
            field("SettingsUpdated", &State::settings_updated), field("Calendars", &State::calendars),
            field("CalendarsUpdated", &State::calendars_updated),
            json::sparse("LabelsUnanswered", &State::labels_unanswered),
            json::sparse("SettingsUnanswered", &State::settings_unanswered),
            json::sparse("CalendarsUnanswered", &State::calendars_unanswered),
            json::sparse("LabelsUnansweredAt", &State::labels_unanswered_at),
            json::sparse("LabelsBeforeKey", &State::labels_before_key), field("Synced", &State::synced),
            field("Error", &State::error), field("Key", &State::key), field("KeyId", &State::key_id),
            field("Reseal", &State::reseal), field("Shares", &State::shares), field("Fields", &State::fields),
            field("Edited", &State::edited), json::sparse("Resealed", &State::resealed),
            json::sparse("Restored", &State::restored), json::sparse("RestoredAt", &State::restored_at),
            field("From", &State::from), json::sparse("Checklists", &State::checklists),
            field("Invites", &State::invites), json::sparse("DeviceKey", &State::device_key),
            json::sparse("AwaitsSignIn", &State::awaits_sign_in), json::sparse("NewKey", &State::new_key),
            json::sparse("Replaces", &State::replaces), json::sparse("MadeSinceChoice", &State::made_since_choice),
            json::sparse("RemovesData", &State::removes_data),
            json::sparse("MadeSinceRemoval", &State::made_since_removal), json::sparse("Splits", &State::splits),
            json::sparse("Relabels", &State::relabels), json::sparse("RecordsLost", &State::records_lost),
            json::sparse("Form", &State::form));
    }
};

/// What a sync.json damaged on the disk still holds: each key whose value reads. Since what the account holds
/// may be among what was lost, the device catches up from the start; it goes on in the session that it still
/// has, or else in the next sign-in to that address; and when the records of its changes or deletions are lost,
/// it sends them all.
Result<State> parse_state_in_part(std::string_view text);

} // namespace tavix::store
