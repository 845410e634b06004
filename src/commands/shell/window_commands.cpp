/*
 * Binds the commands with which pages open windows, show the popup, follow links, read the
 * clipboard and open the logs folder. Most handlers only turn a page's arguments into a call on
 * `context.windows` or `context.desktop`. Opening also records whether a key asked for it, and a
 * secondary window's page collects that through `take_open`. Links and the logs folder share one
 * path for failures, which logs the cause and gives the user a translated message.
 */
#include "base/log.h"
#include "commands/context.h"
#include "commands/registry.h"
#include "commands/shell/bind.h"
#include "desktop/web_address.h"
#include "labels/system_texts.h"
#include "labels/translate.h"
#include "windows/ui.h"

namespace tavix::commands {

namespace {

void open_detail(Context& context, ItemNumber number, std::optional<std::string> at, std::optional<bool> keys)
{
    // A page that leaves `keys` out counts as not having used a key. The same holds for the
    // settings and the profile.
    context.windows.open_detail({number, std::move(at)}, windows::asked_by(keys.value_or(false)));
}

void open_settings(Context& context, std::optional<bool> keys)
{
    context.windows.open_settings(windows::asked_by(keys.value_or(false)));
}

void open_profile(Context& context, std::optional<bool> keys)
{
    context.windows.open(windows::profile_label, windows::asked_by(keys.value_or(false)));
}

/// Whether the program has opened the window since its page last asked, and whether a key asked for that.
struct Opening {
    bool open = false;
    bool keys = false;

    static constexpr auto json_form()
    {
        return json::record("Opening", json::field("open", &Opening::open), json::field("keys", &Opening::keys));
    }
};

Opening take_open(Context& context, const Caller& caller)
{
    const auto asked = context.windows.ui().secondary.take_open(caller.label);
    // `asked` is empty when nothing opened the window, and an empty optional equals no value, so
    // `keys` can be true only together with `open`.
    return {.open = asked.has_value(), .keys = asked == windows::AskedBy::Keys};
}

void shown(Context& context, const Caller& caller)
{
    context.windows.shown(caller.label);
}

void popup_show(Context& context, const Caller& caller, std::array<double, 4> anchor, double width, double height)
{
    // The four anchor numbers and the size travel as one request, under the label of the page that
    // asked.
    context.windows.popup_show(caller.label, {anchor, width, height});
}

void popup_reveal(Context& context, const Caller& caller)
{
    context.windows.ui().popup.reveal(caller.label);
}

/// What came of handing something to the desktop, with its failure worded for the user.
Result<void> opening_outcome(Result<void> opened)
{
    if (!opened) {
        // The log gets the error's own text, while the page gets the translated reason.
        log::commands.error("open: {}", opened.error().text);
        return fail(labels::trf("The desktop didn't open it ({0}).", labels::opening_reason(opened.error())));
    }
    return {};
}

Result<void> open_link(Context& context, const std::string& url)
{
    // Anything but a web address stops here and never reaches the desktop's opener, so it isn't
    // logged as a failed opening either.
    if (!desktop::is_web_address(url))
        return fail(labels::tr("That isn't a web address."));
    return opening_outcome(context.desktop.opener.open_link(url));
}

std::optional<std::string> clipboard_text(Context& context)
{
    return context.desktop.clipboard.text();
}

Result<void> open_logs(Context& context)
{
    return opening_outcome(context.desktop.opener.open_folder(context.desktop.folders.logs()));
}

} // namespace

void bind_window_commands(Registry& registry)
{
    // The names are matched to parameters by position, not by spelling: "id" fills `number`.
    registry.task("open_detail", open_detail, {"id", "at", "keys"});
    registry.task("open_settings", open_settings, {"keys"});
    registry.task("open_profile", open_profile, {"keys"});
    registry.immediate("take_open", take_open);
    registry.task("shown", shown);
    registry.task("popup_show", popup_show, {"anchor", "width", "height"});
    registry.immediate("popup_reveal", popup_reveal);
    registry.task("open_link", open_link, {"url"});
    registry.task("open_logs", open_logs);
    registry.task("clipboard_text", clipboard_text);
}

} // namespace tavix::commands
