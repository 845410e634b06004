#include "base/civil_text.h"
#include "commands/editing/bindings.h"
#include "commands/editing/form_state.h"
#include "commands/editing/saving.h"
#include "commands/editing/series.h"
#include "commands/registry.h"
#include "core/clocks.h"
#include "core/completing.h"
#include "store/store.h"
#include "windows/labels.h"
#include "windows/windows.h"

#include <algorithm>
#include <span>

namespace tavix::commands {
namespace {

using std::optional;

std::optional<OpenedProgress> progress_of(store::ItemList& items, const FormRequest& request)
{
    const auto* const entry = request.number && !request.copy ? items.find(*request.number) : nullptr;
    if (entry == nullptr)
        return std::nullopt;
    const auto& item = entry->item;
    return OpenedProgress{entry->number, item.due, core::times_done(item), item.status == core::Status::Done};
}

/// What another device marked done while the form was open stays done: the form showed the occurrence as it
/// was, and a person who left its time alone meant to change the item, not to bring that occurrence back. The
/// completions are made again on the saved item, whose history is the stored one that already lists them.
void keep_done_since(core::Item& saved, const core::Item& stored, const OpenedProgress& opened, const core::Now& now)
{
    const auto done_since = core::times_done(stored) - opened.done;
    const bool finished_since = stored.status == core::Status::Done && !opened.finished;
    if (saved.is_event() || saved.due != opened.due || (done_since <= 0 && !finished_since))
        return;
    const auto listed = std::min<std::int64_t>(std::max<std::int64_t>(done_since, 0), std::ssize(stored.history));
    for (const auto& entry : std::span(stored.history).last(static_cast<std::size_t>(listed)))
        core::complete_occurrence(saved, entry.done, now.pc_zone, std::nullopt);
    if (finished_since && saved.status != core::Status::Done)
        core::complete_occurrence(saved, core::now_in_zone(saved.zone, now), now.pc_zone, now.instant);
    saved.history = stored.history;
    saved.earlier_done = stored.earlier_done;
    saved.earlier_on_time = stored.earlier_on_time;
}

void open_form(Context& context, optional<ItemNumber> number, bool copy, optional<std::string> day,
               optional<std::int32_t> hour, optional<std::string> at, optional<Scope> scope, optional<bool> event,
               optional<std::string> text, optional<bool> keys)
{
    {
        const std::scoped_lock lock(context.form.mutex);
        context.form.request = {number, copy,           std::move(day), hour, std::move(at), scope.value_or(Scope::All),
                                event,  std::move(text)};
        auto items = context.store.lock_items();
        context.form.opened = progress_of(items, context.form.request);
        context.form.failed_save.reset();
    }
    context.windows.open(windows::form_label, windows::asked_by(keys.value_or(false)));
}

Result<FormState> form_open(Context& context)
{
    const std::scoped_lock lock(context.form.mutex);
    return item_to_form(context, context.form.request);
}

Result<void> form_save(Context& context, optional<ItemNumber> number, const Draft& draft, optional<Scope> scope,
                       const optional<std::string>& at)
{
    SaveTarget target{number, scope.value_or(Scope::All)};
    if (at)
        target.at = TRY(parse_occurrence(*at));
    target.picked = TRY(parse_date(draft.picked));
    std::optional<core::Item> before;
    if (number) {
        auto items = context.store.lock_items();
        if (const auto* edited = items.find(*number))
            before = edited->item;
    }
    // An edit that leaves the item in its label chooses no label, even one whose own sync hasn't reached this device.
    if (!before || before->label != draft.label)
        TRY(check_label_offered(context, draft.label, number.has_value()));
    auto item = TRY(prepare_item(context, draft, before ? &*before : nullptr));

    const std::scoped_lock lock(context.form.mutex);
    auto items = context.store.lock_items();
    // The label that another device put the item in, whose own sync hasn't brought it here yet, is still the item's:
    // the form offers it as Default until then, and saving is no choice of another label.
    if (const auto* edited = number ? items.find(*number) : nullptr; edited && draft.label == edited->item.label)
        item.label = edited->item.label;
    Change change;
    // A save that failed has left its item in the list. Saving again rewrites that one instead of adding another.
    if (const auto& failed = context.form.failed_save;
        failed && failed->edited == number && items.find(failed->written) != nullptr) {
        change = failed->change;
        target = {failed->written};
    }
    const auto& opened = context.form.opened;
    const auto* const edited = opened && target.number == opened->number ? items.find(opened->number) : nullptr;
    const auto stored = edited ? std::optional(edited->item) : std::nullopt;
    auto& entry = *TRY(write_item(context, items, change, std::move(item), target));
    const auto written = entry.number;
    if (stored && written == opened->number)
        keep_done_since(entry.item, *stored, *opened, context.now());

    auto saved = change.commit(context, items, number ? Did::Saved : Did::Added, Edit::Yes);
    context.form.failed_save = saved ? std::nullopt : optional(FailedSave{number, written, std::move(change)});
    return saved;
}

} // namespace

void bind_form_commands(Registry& registry)
{
    registry.task("open_form", open_form, {"id", "copy", "day", "hour", "at", "scope", "event", "text", "keys"});
    registry.task("form_open", form_open);
    registry.task("form_save", form_save, {"id", "draft", "scope", "at"});
}

} // namespace tavix::commands
