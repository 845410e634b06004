#include "commands/editing/item_commands.h"

#include "base/civil_text.h"
#include "base/log.h"
#include "commands/editing/bindings.h"
#include "commands/editing/change.h"
#include "commands/editing/draft_checks.h"
#include "commands/editing/item_access.h"
#include "commands/editing/series.h"
#include "commands/registry.h"
#include "core/completing.h"
#include "labels/translate.h"

#include <algorithm>
#include <map>
#include <set>

namespace tavix::commands {
namespace {

using Selection = std::set<ItemNumber>;

/// The occurrence that the press on each id was shown, if the caller named one.
using Pressed = std::map<ItemNumber, std::optional<DateTime>>;

Result<Pressed> pressed_occurrences(const std::vector<ItemNumber>& ids,
                                    const std::optional<std::vector<std::string>>& at)
{
    if (at && at->size() != ids.size())
        return fail("complete: {} ids but {} occurrences", ids.size(), at->size());
    Pressed pressed;
    for (std::size_t index = 0; index < ids.size(); ++index)
        pressed.emplace(ids[index], at ? std::optional(TRY(parse_occurrence((*at)[index]))) : std::nullopt);
    return pressed;
}

/// Marks the reminders done at the occurrence each was shown at (`at`, in the order of `ids`). A sync that landed
/// just before the press may have moved one on to an occurrence the person never saw: it is left as it is, like one
/// done or gone meanwhile, and the undo notice counts only those completed. Without `at`, each is completed at the
/// occurrence it stands at.
Result<void> complete(Context& context, const std::vector<ItemNumber>& ids,
                      const std::optional<std::vector<std::string>>& at)
{
    const auto pressed = TRY(pressed_occurrences(ids, at));
    const auto now = context.now();
    auto items = context.store.lock_items();
    Change change;
    for (auto& entry : items) {
        auto& item = entry.item;
        const auto found = pressed.find(entry.number);
        if (found == pressed.end() || item.is_event() || item.status == core::Status::Done)
            continue;
        if (const auto& shown = found->second; shown && *shown != item.due) {
            log::commands.info("done: {} has moved on to {} meanwhile", item.title, iso_date_time(item.due));
            continue;
        }
        change.touch(entry);
        mark_done(item, now);
    }
    return change.commit(context, items, Did::Done);
}

/// Items that cannot be edited stay, without a word.
Result<void> delete_items(Context& context, const Selection& numbers)
{
    auto items = context.store.lock_items();
    const auto state = context.store.sync_state();
    Change change;
    std::erase_if(items.entries(), [&](const store::ItemEntry& entry) {
        if (!numbers.contains(entry.number) || !entry.is_own() || view_only_owner(*state, entry.item))
            return false;
        change.touch(entry);
        log::commands.info("delete: {} at {}", entry.item.title, iso_date_time(entry.item.due));
        return true;
    });
    return change.commit(context, items, Did::Deleted);
}

Result<void> delete_occurrence(Context& context, ItemNumber number, const std::string& at_text, Scope scope)
{
    const auto at = TRY(parse_occurrence(at_text));
    auto items = context.store.lock_items();
    auto& entry = *TRY(find_editable(context.store, items, number));
    if (scope != Scope::All)
        TRY(check_occurs(entry.item, at, context.now()));
    log::commands.info("delete ({}): {} at {}", json::name_of(scope), entry.item.title, iso_date_time(at));
    Change change;
    change.touch(entry);
    remove_occurrence(items, entry, at, scope, context.now());
    return change.commit(context, items, Did::Deleted, Edit::Yes);
}

/// The question before a deletion. The page shows `name` in bold, directly followed by `message`.
struct DeleteText {
    std::string title;
    std::string name;
    std::string message;

    static constexpr auto json_form()
    {
        return json::record("DeleteText", json::field("title", &DeleteText::title),
                            json::field("name", &DeleteText::name), json::field("message", &DeleteText::message));
    }
};

std::string_view delete_message(const std::vector<const core::Item*>& selected, Scope scope)
{
    if (scope == Scope::This)
        return " on this day only will be removed.";
    if (scope == Scope::Following)
        return " from this day on will be removed.";
    if (std::ranges::none_of(selected, &core::Item::repeats))
        return selected.size() > 1 ? " will be removed.|several" : " will be removed.";
    if (selected.size() > 1)
        return ", including future repeats of recurring ones, will be removed.";
    return selected.front()->is_event() ? " and all its repeats will be removed."
                                        : " and all its future repeats will be removed.";
}

/// Words the question before a delete. A window left open on items that were deleted elsewhere meanwhile (a sync,
/// a sign-out) is told so, rather than asked about none of them and answered as if it had deleted them.
Result<DeleteText> delete_text(Context& context, const Selection& numbers, std::optional<Scope> scope)
{
    using labels::trf;
    using labels::trf_count;

    const auto items = context.store.lock_items();
    std::vector<const core::Item*> selected;
    std::optional<Error> refused;
    // It asks only of what `delete` removes: an item that another device moved out of reach meanwhile (a share
    // now to view only) would otherwise be asked of and then stay, the deletion told as done.
    for (const auto& entry : items) {
        if (!numbers.contains(entry.number))
            continue;
        if (auto editable = check_editable(context.store, entry); editable)
            selected.push_back(&entry.item);
        else if (!refused)
            refused = std::move(editable.error());
    }

    if (selected.empty() && refused)
        return std::unexpected(std::move(*refused));
    if (selected.empty())
        return fail(labels::tr("That reminder has been deleted."));
    const auto message = trf(delete_message(selected, scope.value_or(Scope::All)));
    const auto count = std::ssize(selected);
    const auto events = std::ranges::count_if(selected, &core::Item::is_event);
    if (count == 1)
        return DeleteText{trf(events == 1 ? "Delete event?" : "Delete reminder?"), selected.front()->title, message};
    if (events == count)
        return DeleteText{trf_count(count, "Delete {0} events?", count), trf_count(count, "{0} events", count),
                          message};
    if (events == 0)
        return DeleteText{trf_count(count, "Delete {0} reminders?", count), trf_count(count, "{0} reminders", count),
                          message};
    return DeleteText{trf_count(count, "Delete {0} items?", count), trf_count(count, "{0} items", count), message};
}

/// Ticks or unticks one step of an item's checklist.
/// The step that a press on a checklist box meant. `text` is the step as the box showed it: a change made elsewhere
/// meanwhile (a sync, the form) may have added, taken away or moved steps before it, so it is found by its text, the
/// nearest to where it was. None when no step has that text any more, or when the place is past the end.
std::optional<std::size_t> step_pressed(const std::vector<core::Step>& steps, std::size_t step,
                                        const std::optional<std::string>& text)
{
    if (!text || (step < steps.size() && steps[step].text == *text))
        return step < steps.size() ? std::optional(step) : std::nullopt;
    std::optional<std::size_t> nearest;
    const auto distance = [&](std::size_t index) { return index > step ? index - step : step - index; };
    for (std::size_t index = 0; index < steps.size(); ++index) {
        if (steps[index].text == *text && (!nearest || distance(index) < distance(*nearest)))
            nearest = index;
    }
    return nearest;
}

Result<void> tick(Context& context, ItemNumber number, std::size_t step, bool done,
                  const std::optional<std::string>& text)
{
    auto items = context.store.lock_items();
    auto& entry = *TRY(find_editable(context.store, items, number));
    auto steps = core::checklist_steps(entry.item.checklist);
    const auto pressed = step_pressed(steps, step, text);
    if (!pressed)
        return {};
    steps[*pressed].done = done;
    entry.item.checklist = core::checklist_text(steps);
    items.mark_edited(entry);
    return items.commit();
}

} // namespace

void mark_done(core::Item& item, const core::Now& now)
{
    core::complete_occurrence(item, core::now_in_zone(item.zone, now), now.pc_zone, now.instant);
    if (item.status == core::Status::Done)
        log::commands.info("done: {}", item.title);
    else
        log::commands.info("done: {}, next {}", item.title, iso_date_time(item.due));
}

void bind_item_commands(Registry& registry)
{
    registry.task("complete", complete, {"ids", "at"});
    registry.task("delete", delete_items, {"ids"});
    registry.task("delete_occurrence", delete_occurrence, {"id", "at", "scope"});
    registry.task("delete_text", delete_text, {"ids", "scope"});
    registry.task("tick", tick, {"id", "step", "done", "text"});
}

} // namespace tavix::commands
