#include "commands/views/bindings.h"

#include "base/civil_text.h"
#include "commands/context.h"
#include "commands/editing/item_access.h"
#include "commands/registry.h"
#include "commands/views/detail.h"
#include "commands/views/grid.h"
#include "commands/views/list_model.h"
#include "labels/translate.h"
#include "store/store.h"
#include "windows/windows.h"

// Each answer borrows from the items, so it is turned into text while they are locked. They are only read, so
// the views are built side by side, and beside any other look at them.
namespace tavix::commands {

namespace {

/// Without its rows, as a window asks while its calendar is on screen.
RawAnswer list(Context& context, std::optional<bool> rows)
{
    const auto items = context.store.share_items();
    const auto prefs = view_prefs(context.store, context.now());
    return {json::to_text(list_model(items.entries(), prefs, WithRows{rows.value_or(true)}))};
}

/// Without its chips, the period's frame with each day's count, as a step shows while presses come in a hurry.
Result<RawAnswer> calendar(Context& context, const std::string& view, const std::string& day, std::optional<bool> chips)
{
    const auto date = TRY(parse_date(day));
    if (!Period::can_show(date))
        return fail("{} isn't a date: input is out of range", day);

    const auto items = context.store.share_items();
    const auto prefs = view_prefs(context.store, context.now());
    const Period period(calendar_view_named(view), date);
    return RawAnswer{json::to_text(calendar_grid(items.entries(), period, prefs, WithChips{chips.value_or(true)}))};
}

/// Without an item, answers for the one that `open_detail` last named.
Result<RawAnswer> detail(Context& context, std::optional<ItemNumber> number, const std::optional<std::string>& at,
                         bool around)
{
    const auto request = number ? windows::DetailRequest{*number, at} : context.windows.detail_request();
    if (!request)
        return fail(labels::tr("Nothing to show."));

    const auto items = context.store.share_items();
    const auto& entry = *TRY(find_item(items, request->number));
    std::optional<DateTime> start;
    if (request->at)
        start = TRY(parse_at(*request->at));
    const auto prefs = view_prefs(context.store, context.now());
    return RawAnswer{json::to_text(item_detail(items.entries(), entry, start, Around{around}, prefs))};
}

} // namespace

void bind_views_commands(Registry& registry)
{
    registry.task("list", list, {"rows"});
    registry.task("calendar", calendar, {"view", "day", "chips"});
    registry.task("detail", detail, {"id", "at", "around"});
    bind_text_commands(registry);
}

} // namespace tavix::commands
