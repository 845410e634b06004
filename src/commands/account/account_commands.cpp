#include "commands/account/account_commands.h"

#include "base/log.h"
#include "base/text.h"
#include "commands/account/sync_commands.h"
#include "commands/context.h"
#include "commands/editing/undo_stack.h"
#include "commands/registry.h"
#include "desktop/desktop.h"
#include "labels/system_texts.h"
#include "labels/translate.h"
#include "store/store.h"
#include "sync/device_data.h"
#include "sync/request.h"
#include "sync/server.h"
#include "windows/labels.h"
#include "windows/windows.h"

// Each command here changes the sync state under the item lock, so that it never falls between the merging of an
// answer and its installing.
namespace tavix::commands {

namespace {

constexpr std::uint32_t first_later_days = 90;

/// An empty key locks the device.
void store_key(store::State& state, const std::string& key, const std::string& key_id, bool reseal)
{
    state.key = key.empty() ? std::nullopt : std::optional(key);
    state.key_id = key.empty() ? std::nullopt : std::optional(key_id);
    state.reseal = reseal && !key.empty();
    state.error.reset();
}

/// Fails only when the change could not be made at all, as the sync's status words it. One that was not saved holds
/// for this run.
Result<void> change_account(Context& context, const store::StateChange& change)
{
    bool is_made = false;
    auto saved = context.store.change_sync_state([&](store::State& state) {
        change(state);
        is_made = true;
    });
    if (is_made)
        return {};
    return fail(unopened_sign_in_text(saved.error()));
}

void fill_first_sign_in_settings(store::Store& store, const std::optional<std::string>& row)
{
    if (const auto present = store.settings(); present.filter_row && present.later_days)
        return;
    const auto saved = store.change_settings([&](store::Settings& settings) {
        settings.filter_row = settings.filter_row.value_or(row == "Own" ? "Own" : "Same");
        settings.later_days = settings.later_days.value_or(first_later_days);
    });
    if (!saved)
        log::commands.error("sync: the first sign-in's settings weren't saved: {}", saved.error().text);
}

enum class Continuity : std::uint8_t { Resumes, KeepsDeletions, KeepsEdits, Afresh };

bool is_same_address(const std::optional<std::string>& held, std::string_view email)
{
    return held && text::lower(text::trim(*held)) == text::lower(text::trim(email));
}

/// An empty key, as at a sign-in that left the device locked, can't tell.
bool is_same_key(const store::State& state, const std::string& key, const std::string& key_id)
{
    return key.empty() || !state.key_id || *state.key_id == key_id;
}

/// Whether the account signing in may not be the one that this device held: one of another address, or one of that
/// address with another key, made anew after the last was deleted or given a new key meanwhile.
bool may_be_another_account(const store::State& state, std::string_view email, const std::string& key,
                            const std::string& key_id)
{
    return state.email && (!is_same_address(state.email, email) || !is_same_key(state, key, key_id));
}

/// How a sign-in goes on from what this device holds. To the account that this device is signed in to, or that the
/// server signed it out of, it goes on where it left off; one that replaces one side with the other starts afresh all
/// the same. One to an account of that address with another key starts afresh but for the deletions that have yet to
/// go: the account was made anew, as after the server lost its data, or given a new key, and its versions say nothing
/// of what this device has. One that replaces a side of the same account keeps which keys the person edited, so that
/// those of shared items still pass to the others in the share.
Continuity continuity(const store::State& state, std::string_view email, sync::How how, const std::string& key,
                      const std::string& key_id)
{
    if (!(state.awaits_sign_in || state.token) || !is_same_address(state.email, email))
        return Continuity::Afresh;
    if (how != sync::How::Both)
        return is_same_key(state, key, key_id) ? Continuity::KeepsEdits : Continuity::Afresh;
    return is_same_key(state, key, key_id) ? Continuity::Resumes : Continuity::KeepsDeletions;
}

void sign_in(store::State& state, const std::string& email, const std::string& name, const std::string& token,
             const store::ItemList& items, Continuity continuity)
{
    if (continuity == Continuity::Resumes) {
        state.token = token;
        state.name = name;
        state.synced.reset();
        state.awaits_sign_in = false;
        state.new_key = false;
        return;
    }
    const bool keeps_deletions = continuity == Continuity::KeepsDeletions;
    // Made apart before it replaces the state that it is made from, as `end_sign_in` says.
    store::State signed_in{.email = std::string(text::trim(email)),
                           .token = token,
                           .name = name,
                           .deleted = keeps_deletions ? std::move(state.deleted) : std::vector<store::StampedId>{},
                           .purged = keeps_deletions ? std::move(state.purged) : std::vector<store::StampedId>{},
                           .labels_before_key = keeps_deletions
                                                    ? std::move(state.labels ? state.labels : state.labels_before_key)
                                                    : std::nullopt,
                           .edited = continuity == Continuity::KeepsEdits ? std::move(state.edited) : store::KeysById{},
                           .device_key = std::move(state.device_key)};
    state = std::move(signed_in);
    sync::mark_all_dirty(state, items);
}

Result<void> set_account(Context& context, const std::string& email, const std::string& name, const std::string& token,
                         const std::string& key, const std::string& key_id, bool reseal, sync::How how,
                         const std::optional<std::string>& row)
{
    fill_first_sign_in_settings(context.store, row);

    auto items = context.store.lock_items();
    if (may_be_another_account(*context.store.sync_state(), email, key, key_id)) {
        TRY(sync::drop_received_shares(items, *context.store.sync_state(), [&](ItemNumber number) {
            context.windows.destroy(windows::alert_label(number));
        }));
        // As after a sign-out: an undo would put the former account's changes into this one.
        context.undo.clear();
    }
    TRY(change_account(context, [&](store::State& state) {
        sign_in(state, email, name, token, items, continuity(state, email, how, key, key_id));
        store_key(state, key, key_id, reseal);
        state.replaces = sync::replaced_side(how);
        state.made_since_choice.clear();
    }));
    // The way chosen at this sign-in is the one made: a replacement asked before the server ended the last sign-in
    // would now throw away what the person chose to keep.
    (void)context.sync.take_ask();
    context.sync.ask(how);
    context.store.local_changes().raise();
    log::commands.info("sync: signed in ({})", sync::log_name(how));
    context.desktop.events.emit("changed");
    return {};
}

Result<void> set_key(Context& context, const std::string& key, const std::string& key_id, bool reseal, bool replace)
{
    const auto items = context.store.lock_items();
    TRY(change_account(context, [&](store::State& state) {
        store_key(state, key, key_id, reseal);
        state.new_key = state.new_key || replace;
    }));
    context.store.local_changes().raise();
    context.sync.wake(); // to fetch what changed while it was locked, even with nothing to send
    log::commands.info("sync: unlocked");
    if (replace)
        ask_and_announce(context, sync::How::Account);
    context.desktop.events.emit("changed");
    return {};
}

Result<void> set_name(Context& context, const std::string& name)
{
    const auto items = context.store.lock_items();
    if (const auto state = context.store.sync_state(); !state->is_signed_in() || state->name == name)
        return {};
    TRY(change_account(context, [&](store::State& state) { state.name = name; }));
    context.desktop.events.emit("changed");
    return {};
}

Result<void> forget_account_and_data(Context& context)
{
    auto items = context.store.lock_items();
    const auto forgotten = context.store.change_sync_state([](store::State& state) {
        store::State left{.device_key = std::move(state.device_key)};
        state = std::move(left);
    });
    (void)context.sync.take_ask();
    context.undo.clear();
    log::commands.info("sync: signed out");

    // While sync.json still holds the account, the next run would send the emptied labels and calendars to it.
    if (!forgotten) {
        context.desktop.events.emit("changed");
        return forgotten;
    }
    return sync::delete_device_data(context.store, items, context.desktop.events,
                                    [&](ItemNumber number) { context.windows.destroy(windows::alert_label(number)); });
}

Result<void> sign_out(Context& context)
{
    if (const auto state = context.store.sync_state(); state->token)
        sync::post_sign_out(context.store, *state->token);
    if (const auto done = forget_account_and_data(context); !done)
        return fail(
            labels::trf("Signed out, but nothing deleted: {0}.", labels::Reason{labels::system_text(done.error())}));
    return {};
}

Result<std::pair<int, std::string>> server_post(Context& context, std::string url, std::string body,
                                                std::optional<std::string> token)
{
    return sync::pass_through(
        context.store, {std::move(url), std::move(body), std::move(token), context.desktop.session.device_name()});
}

} // namespace

std::string unopened_sign_in_text(const Error& why)
{
    return labels::trf("Tavix couldn't open this device's sign-in ({0}), which is still there: unlock the desktop's "
                       "keyring if it's locked, then start Tavix again.",
                       labels::secrets_reason(why));
}

void bind_account_commands(Registry& registry)
{
    registry.task("set_account", set_account, {"email", "name", "token", "key", "keyId", "reseal", "how", "row"});
    registry.task("set_key", set_key, {"key", "keyId", "reseal", "replace"});
    registry.task("set_name", set_name, {"name"});
    registry.task("sign_out", sign_out);
    registry.task("server_post", server_post, {"url", "body", "token"});
    bind_sync_commands(registry);
}

} // namespace tavix::commands
