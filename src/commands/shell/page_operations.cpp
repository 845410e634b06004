/*
 * Carries out what a page asks of its own window, sends its events, and binds each operation to
 * the name a page calls it by. The caller's label picks the window, so no window operation takes a
 * window as an argument. Those that work on the window itself get it from `own_window` and pass
 * its failure back to the page, while closing and destroying hand the label on to
 * `context.windows`.
 */
#include "base/language.h"
#include "commands/context.h"
#include "commands/registry.h"
#include "commands/shell/bind.h"
#include "windows/placement.h"
#include "windows/ui.h"

#include <algorithm>

namespace tavix::commands {

namespace {

struct InnerSize {
    int width = 0;
    int height = 0;

    static constexpr auto json_form()
    {
        return json::record("InnerSize", json::field("width", &InnerSize::width),
                            json::field("height", &InnerSize::height));
    }
};

// Looks the label up anew on each call, so a window that is no longer in the book gives a failure.
// On success the pointer isn't null, which is why callers use it unchecked.
Result<desktop::Window*> own_window(Context& context, const Caller& caller)
{
    if (auto* window = context.windows.ui().book.find(caller.label))
        return window;
    return fail("window not found");
}

void emit(Context& context, const std::string& event, const std::optional<std::string>& to,
          const std::optional<json::Value>& payload)
{
    if (to)
        context.desktop.events.emit_to(*to, event, json::to_text(payload));
    else
        context.desktop.events.emit(event, json::to_text(payload));
}

void close(Context& context, const Caller& caller)
{
    context.windows.close(caller.label);
}

void destroy(Context& context, const Caller& caller)
{
    context.windows.destroy(caller.label);
}

// The action is a template argument, so each instance is a plain function that the registry can
// bind. It fits only window methods that take nothing and return nothing.
template <void (desktop::Window::*action)()>
Result<void> on_own_window(Context& context, const Caller& caller)
{
    auto* window = TRY(own_window(context, caller));
    (window->*action)();
    return {};
}

Result<void> announce(Context& context, const Caller& caller, const std::string& text)
{
    TRY(own_window(context, caller))->announce(text);
    return {};
}

Result<void> set_language(Context& context, const Caller& caller, const std::string& language)
{
    // Checked before the window is looked up, so an unknown code fails with this message whether
    // or not the caller has a window.
    if (!language_from_code(language))
        return fail("unknown language");
    TRY(own_window(context, caller))->set_language(language);
    return {};
}

Result<bool> is_maximized(Context& context, const Caller& caller)
{
    return TRY(own_window(context, caller))->is_maximized();
}

Result<InnerSize> inner_size(Context& context, const Caller& caller)
{
    const auto size = TRY(own_window(context, caller))->bounds().size;
    return InnerSize{size.width, size.height};
}

/// A page fits its window to its content. A shown window grows downwards, within the screen, and moves
/// up only as far as it must: the window manager would otherwise push it where it likes.
Result<void> set_size(Context& context, const Caller& caller, int width, int height)
{
    // The X server knows no larger window.
    constexpr int largest = 32767;
    auto* window = TRY(own_window(context, caller));
    // Brought into range before the placement is worked out from it: 0 becomes 1 and 40000 becomes
    // 32767.
    height = std::clamp(height, 1, largest);
    // A hidden or maximized window skips the placement, as does one without a monitor, and is only
    // resized to what was asked.
    if (window->is_visible() && !window->is_maximized()) {
        if (const auto monitor = window->monitor()) {
            const auto grown = windows::grown_within(window->bounds(), height, monitor->work_area);
            // Moves only when the origin really changes, and before the resize, so that the window
            // has its room by the time it grows.
            if (grown.origin != window->bounds().origin)
                window->move(grown.origin);
            // The height that fits the work area replaces the one asked for. The width isn't
            // fitted to the screen, only clamped below.
            height = grown.size.height;
        }
    }
    window->resize({std::clamp(width, 1, largest), height});
    return {};
}

} // namespace

void bind_page_operations(Registry& registry)
{
    // The names in braces stand for the handler's parameters after the context and the caller, in
    // the same order, so a change to one list needs the same change in the other.
    registry.immediate("plugin:emit", emit, {"event", "to", "payload"});
    registry.immediate("plugin:close", close);
    registry.immediate("plugin:destroy", destroy);
    registry.immediate("plugin:minimize", on_own_window<&desktop::Window::minimize>);
    registry.immediate("plugin:toggle_maximize", on_own_window<&desktop::Window::toggle_maximized>);
    registry.immediate("plugin:start_dragging", on_own_window<&desktop::Window::start_dragging>);
    registry.immediate("plugin:announce", announce, {"text"});
    registry.immediate("plugin:set_language", set_language, {"language"});
    registry.immediate("plugin:is_maximized", is_maximized);
    registry.immediate("plugin:inner_size", inner_size);
    registry.immediate("plugin:set_size", set_size, {"width", "height"});
}

} // namespace tavix::commands
