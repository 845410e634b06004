// What belongs to this device alone: how the program starts, its key, its proxy and its updates.

#include "base/log.h"
#include "base/text.h"
#include "calendars/http_client.h"
#include "calendars/subscriptions.h"
#include "commands/registry.h"
#include "commands/settings/bindings.h"
#include "commands/settings/setter.h"
#include "desktop/desktop.h"
#include "labels/system_texts.h"
#include "labels/translate.h"
#include "updates/updater.h"
#include "windows/windows.h"

namespace tavix::commands {
namespace {

/// Keeps one of the account's settings for this device, or lets it follow the account again.
Result<void> set_own(Context& context, const std::string& name, bool own)
{
    if (!store::is_account_key(name))
        return fail("{} is this device's anyway.", name);
    return save(context, [&](Settings& settings) {
        std::erase(settings.own, name);
        if (own)
            settings.own.push_back(name);
    });
}

Result<void> set_start_with_windows(Context& context, bool on)
{
    if (const auto changed = context.desktop.autostart.set_enabled(on); !changed) {
        log::commands.error("start at sign-in: {}", changed.error().text);
        return fail(labels::trf("Start at sign-in couldn't be changed: {0}.",
                                labels::Reason{labels::system_reason(changed.error())}));
    }
    log::commands.info("start at sign-in {}", on ? "on" : "off");
    return {};
}

Result<void> set_quick_key(Context& context, bool on)
{
    TRY(context.windows.register_quick_key(on));
    return save(context, &Settings::quick_key, unless_default(on, true));
}

/// A calendar that the old proxy kept from its address is fetched again through the new one at once.
Result<void> retry_failed_calendars(Context& context, Result<void> saved)
{
    if (saved)
        context.subscriptions.retry_failed();
    return saved;
}

Result<void> set_proxy(Context& context, const std::string& typed)
{
    const std::string proxy(text::trim(typed));
    // The address is stored in the clear, so it may not carry a password.
    if (!proxy.empty() && (proxy.contains('@') || !calendars::proxy_from_text(proxy))) {
        return fail(labels::tr(
            "Give the proxy as host:port or http://host:port; a user name and password go under the key beside it."));
    }
    return retry_failed_calendars(context, save(context, &Settings::proxy, unless_default(proxy)));
}

Result<void> set_proxy_on(Context& context, bool on)
{
    return retry_failed_calendars(context, save(context, &Settings::proxy_off, !on));
}

Result<void> set_proxy_sign_in(Context& context, const std::string& typed_user, const std::string& password)
{
    const std::string user(text::trim(typed_user));
    if (user.contains(':'))
        return fail(labels::tr("A user name can't have a colon (:) in it."));
    return retry_failed_calendars(context, save(context, [&](Settings& settings) {
                                      settings.proxy_user = unless_default(user);
                                      settings.proxy_password = user.empty() ? std::nullopt : std::optional(password);
                                  }));
}

bool update_refused(Context& context)
{
    return context.updater.update_refused();
}

Result<void> open_update(Context& context)
{
    return context.updater.open_update();
}

} // namespace

void bind_device(Registry& registry)
{
    registry.task("set_own", set_own, {"name", "own"});
    registry.task("set_start_with_windows", set_start_with_windows, {"on"});
    registry.task("set_quick_key", set_quick_key, {"on"});
    registry.task("set_proxy", set_proxy, {"proxy"});
    registry.task("set_proxy_on", set_proxy_on, {"on"});
    registry.task("set_proxy_sign_in", set_proxy_sign_in, {"user", "password"});
    registry.immediate("update_refused", update_refused);
    registry.immediate("open_update", open_update);
}

} // namespace tavix::commands
