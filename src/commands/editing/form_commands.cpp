#include "base/civil_text.h"
#include "commands/editing/bindings.h"
#include "commands/editing/form_state.h"
#include "commands/editing/saving.h"
#include "commands/editing/series.h"
#include "commands/registry.h"
#include "store/store.h"
#include "windows/labels.h"
#include "windows/windows.h"

namespace tavix::commands {
namespace {

using std::optional;

void open_form(Context& context, optional<ItemNumber> number, bool copy, optional<std::string> day,
               optional<std::int32_t> hour, optional<std::string> at, optional<Scope> scope, optional<bool> event,
               optional<std::string> text, optional<bool> keys)
{
    {
        const std::scoped_lock lock(context.form.mutex);
        context.form.request = {number, copy,           std::move(day), hour, std::move(at), scope.value_or(Scope::All),
                                event,  std::move(text)};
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
    auto item = TRY(prepare_item(context, draft, number ? Saving::Edited : Saving::New));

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
    const auto written = TRY(write_item(context, items, change, std::move(item), target))->number;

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
