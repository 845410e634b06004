/*
 * Turns the pages' requests into calls on the sync controls in the context: asking for a sync,
 * switching between automatic and manual, holding, waking and reporting the live connection. What
 * a page needs to know, such as the live address with its token or whether a label is shared, is
 * read from the stored sync state.
 */
#include "commands/account/sync_commands.h"

#include "base/log.h"
#include "commands/context.h"
#include "commands/registry.h"
#include "desktop/desktop.h"
#include "store/store.h"
#include "sync/server.h"

#include <algorithm>

namespace tavix::commands {

namespace {

/// What a page needs to open the live connection.
struct LiveConnection {
    std::string url;
    std::string token;

    static constexpr auto json_form()
    {
        return json::record("LiveConnection", json::field("url", &LiveConnection::url),
                            json::field("token", &LiveConnection::token));
    }
};

Result<void> set_auto_sync(Context& context, bool on)
{
    // The setting holds the opposite of `on`: true stores `manual_sync` as false. A failed change
    // returns here, before the running sync is switched or asked.
    TRY(context.store.change_settings([&](store::Settings& settings) { settings.manual_sync = !on; }));
    context.sync.set_manual(!on);
    if (on)
        ask_and_announce(context, sync::How::Both);
    return {};
}

void hold_sync(Context& context, std::int64_t milliseconds)
{
    context.sync.hold(milliseconds);
}

void sync_now(Context& context)
{
    context.sync.wake();
}

std::optional<LiveConnection> live(Context& context)
{
    const auto state = context.store.sync_state();
    // Manual sync or a missing token gives no value, so `*state->token` below is read only when
    // set.
    if (context.sync.is_manual() || !state->token)
        return std::nullopt;
    return LiveConnection{sync::live_address(), *state->token};
}

void live_up(Context& context, bool up)
{
    context.sync.report_live(up);
}

/// As of the last sync, for when the server cannot be asked.
bool is_label_shared(Context& context, core::LabelId label)
{
    const auto state = context.store.sync_state();
    return std::ranges::any_of(state->shares, [&](const store::ShareKey& share) { return share.label == label; });
}

} // namespace

void ask_and_announce(Context& context, sync::How how)
{
    log::commands.info("sync: asked ({})", sync::log_name(how));
    // Asked before the event goes out, so that a window reacting to it finds the request already
    // made.
    context.sync.ask(how);
    context.desktop.events.emit("sync-ask");
}

void bind_sync_commands(Registry& registry)
{
    registry.task("ask_sync", ask_and_announce, {"how"});
    registry.task("set_auto_sync", set_auto_sync, {"on"});
    registry.task("hold_sync", hold_sync, {"ms"});
    registry.task("sync_now", sync_now);
    registry.task("is_label_shared", is_label_shared, {"id"});
    registry.task("live", live);
    registry.immediate("live_up", live_up, {"up"});
}

} // namespace tavix::commands
