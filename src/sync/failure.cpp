#include "sync/failure.h"

#include "base/log.h"
#include "sync/device_data.h"
#include "sync/request.h"

#include <algorithm>
#include <unordered_set>

namespace tavix::sync {

namespace {

constexpr int signed_out = 401;
constexpr int signed_out_elsewhere = 410;
constexpr int key_changed = 423;

/// The data here goes, so nothing of the sign-in is kept but who it was.
void end_sign_in(store::State& state, std::string_view reason)
{
    // Made apart before it replaces the state that it is made from: a braced list assigned in place of what it
    // reads was seen, built by GCC 12 at -O2, to free a member that it had never made.
    store::State left{.email = state.email,
                      .name = state.name,
                      .error = std::string(reason),
                      .key = state.key,
                      .key_id = state.key_id,
                      .device_key = std::move(state.device_key)};
    state = std::move(left);
}

/// What has yet to go stays, with the version and the bases that it merges against, so that the account's next
/// sign-in here sends it as if nothing had happened.
void await_sign_in(store::State& state, std::string_view reason)
{
    state.token.reset();
    state.synced.reset();
    state.error = std::string(reason);
    state.awaits_sign_in = true;
    // The next sign-in chooses its own way.
    state.replaces.reset();
    state.made_since_choice.clear();
}

/// Signing in again can't be done then, but the data stays here for another account.
constexpr std::string_view account_deleted = "The account was deleted.";

/// A sign-in that picked up where the last one left off, refused at its first sync: either the server is behind this
/// device (put back from a backup) and has not the history to merge by, or it ended this sign-in before its first
/// answer. Only the first calls for everything to go whole, the newer of each key winning, as at a first sign-in:
/// after a sign-out it would undo what other devices changed meanwhile.
bool is_ahead_of_server(const store::State& state)
{
    return state.token && !state.synced && state.version > 0;
}

/// The account took a new key on another device, and kept only what that device held: what this one holds goes
/// again once it unlocks, so that the account takes back what the new key left out for want of reading it.
void send_all_again(store::State& state, const store::ItemList& items)
{
    const std::unordered_set<std::string> dirty(state.dirty.begin(), state.dirty.end());
    for (const auto& entry : items) {
        if (entry.is_own() && entry.item.id && !dirty.contains(*entry.item.id))
            state.dirty.push_back(*entry.item.id);
    }
}

void start_over(store::State& state, const store::ItemList& items)
{
    state.version = 0;
    mark_all_dirty(state, items);
    // The server lost what it was told since the copy that it was put back from, deletions too: its older copy
    // would bring the items back.
    resend_deletions(state, items);
    // The labels merge against the last that the server sent, which it no longer has: against those, the labels
    // made since would look deleted there. Against none, both sides' labels are kept, as at a first sign-in.
    state.labels.reset();
    state.labels_unanswered.clear();
    state.labels_unanswered_at.clear();
    state.labels_before_key.reset();
}

/// What the status means for this device. Only the server's own refusal, which always gives its reason, can end or
/// lock the sign-in: a proxy, a network's sign-in page or a gateway answering in its place says nothing of the
/// account, and is a failed attempt like any other.
int meaning(const Failure& failure)
{
    const bool ends_or_locks =
        failure.status == signed_out || failure.status == signed_out_elsewhere || failure.status == key_changed;
    return ends_or_locks && failure.refusal.empty() ? 0 : failure.status;
}

bool is_account_deleted(const Failure& failure)
{
    return meaning(failure) == signed_out && failure.refusal == account_deleted;
}

enum class Outcome { Recorded, ToCheck };

/// Whether the device had changes of its own that the account may not have heard of when its sign-in ended.
enum class Unsent : bool { None, Some };

Unsent unsent_at(store::Store& store)
{
    const auto settings = store.settings();
    return unsent_changes(store, settings, *store.sync_state()) > 0 ? Unsent::Some : Unsent::None;
}

/// A sign-out or a lock ends the syncing, so what it records stays until the person acts on it, perhaps after
/// choosing another language: it is kept in English, which Settings translates when it shows it. A failed attempt
/// records its text as it is, since the next attempt words it again.
Outcome record(store::State& state, const Failure& failure, const InFlight& flight, Unsent unsent)
{
    switch (meaning(failure)) {
    case signed_out:
        if (is_account_deleted(failure)) {
            await_sign_in(state, "The account was deleted: this device keeps its reminders, events, labels and "
                                 "calendars. To sync them, sign in to another account or create one.");
            // The labels that others shared with it are no longer shared with anyone here.
            std::erase_if(state.shares, &store::ShareKey::is_received);
            break;
        }
        if (is_ahead_of_server(state) && !flight.checks_sign_in)
            return Outcome::ToCheck;
        await_sign_in(state, "Signed out by the server: sign in again.");
        break;
    case signed_out_elsewhere:
        // The account keeps what reached it; what may not have goes with the data here, so the person is told.
        end_sign_in(state, unsent == Unsent::None
                               ? "Signed out from another device: this device's reminders, events, labels and "
                                 "calendars are removed (your account keeps them)."
                               : "Signed out from another device: this device's reminders, events, labels and "
                                 "calendars are removed. Your account keeps them, but changes made here that hadn't "
                                 "synced may not have reached it.");
        state.removes_data = true;
        break;
    case key_changed:
        state.key.reset();
        state.key_id.reset();
        state.reseal = false;
        // Another device gave the account a newer key and its data since: a new key made here and not yet sent,
        // or a replacement of the account chosen at a sign-in before it, would replace that with this device's, and
        // take away what was made there meanwhile. Once unlocked, this device sends everything again instead, as any
        // device locked by a new key does.
        state.new_key = false;
        if (state.replaces == store::Replaced::Account)
            state.replaces.reset();
        state.error = "The account's key changed on another device: unlock sync here.";
        break;
    default: state.error = failure.text;
    }
    return Outcome::Recorded;
}

} // namespace

void remove_device_data(const Device& device, store::ItemList& items)
{
    if (const auto deleted = delete_device_data(device.store, items, device.events, device.windows.close_alert);
        !deleted) {
        log::commands.error("sync: signed out by the server, but nothing deleted: {}", deleted.error().text);
        return;
    }
    (void)device.store.change_sync_state([](store::State& state) {
        state.removes_data = false;
        state.made_since_removal.clear();
    });
    if (device.forget_undo)
        device.forget_undo();
}

void catch_up_with_server_behind(const Device& device, store::ItemList& items, Controls& controls)
{
    controls.check_sign_in(std::nullopt);
    bool started_over = false;
    (void)device.store.change_sync_state([&](store::State& state) {
        started_over = is_ahead_of_server(state);
        if (started_over)
            start_over(state, items);
    });
    if (!started_over)
        return;
    log::commands.info("sync: the server is behind this device, so everything goes again");
    controls.give_back(How::Both);
    controls.wake();
    device.events.emit("sync");
}

void handle_sync_failure(const Device& device, store::ItemList& items, Controls& controls, const Failure& failure,
                         const InFlight& flight)
{
    const auto mode = flight.mode;
    auto outcome = Outcome::Recorded;
    const auto unsent = meaning(failure) == signed_out_elsewhere ? unsent_at(device.store) : Unsent::None;
    (void)device.store.change_sync_state([&](store::State& state) {
        outcome = record(state, failure, flight, unsent);
        if (meaning(failure) == key_changed)
            send_all_again(state, items);
    });
    if (outcome == Outcome::ToCheck) {
        log::commands.info("sync: refused as if the server were behind this device; asking whether it signed out");
        controls.check_sign_in(flight.token);
        controls.give_back(mode.value_or(How::Both));
        controls.wake();
        return;
    }

    const auto status = meaning(failure);
    const bool is_signed_out = status == signed_out || status == signed_out_elsewhere;
    if (flight.checks_sign_in && (is_signed_out || status == key_changed))
        controls.check_sign_in(std::nullopt);
    // A replacement of the account is given up at a new key made elsewhere (see `record`).
    if (mode && !is_signed_out && !(status == key_changed && *mode == How::Account))
        controls.give_back(*mode);

    if (is_account_deleted(failure)) {
        if (const auto dropped = drop_received_shares(items, *device.store.sync_state(), device.windows.close_alert);
            !dropped)
            log::commands.error("sync: the items that others shared stay: {}", dropped.error().text);
    }
    if (status == signed_out_elsewhere)
        remove_device_data(device, items);

    device.events.emit("sync");
    if (is_signed_out)
        device.events.emit("changed");
    else if (status == key_changed)
        device.events.emit("locked");
}

} // namespace tavix::sync
