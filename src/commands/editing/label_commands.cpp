/*
 * Carries out the label tasks by changing the stored settings. Edits of the label list go through
 * `change_labels`, which makes sure Default is present before the edit and translates it only in
 * the result. `set_own_label` changes this device's overrides instead and so goes to the store
 * directly. Adding and deleting also involve the item list: adding reads it to choose an unused
 * id, and deleting moves the label's items to Default once the settings are changed.
 */
#include "base/log.h"
#include "base/text.h"
#include "commands/context.h"
#include "commands/editing/bindings.h"
#include "commands/editing/label_lists.h"
#include "commands/registry.h"
#include "desktop/desktop.h"
#include "labels/translate.h"

#include <algorithm>

namespace tavix::commands {
namespace {

using core::LabelId;
using store::Label;
using store::Settings;
using Labels = std::vector<Label>;

/// Runs `change` on settings whose labels include Default, and gives the saved labels as the page shows them.
Result<Labels> change_labels(Context& context, const std::function<Result<void>(Settings&)>& change)
{
    // Default is put in before `change` runs, so the callbacks can count on a list that is not
    // empty. Only the returned labels are translated: the stored name has to stay as it is for
    // `translate_default_label` to recognise it next time.
    auto saved = TRY(context.store.change_settings([&](Settings& settings) {
        settings.labels = labels_with_default(std::move(settings.labels));
        return change(settings);
    }));
    return translate_default_label(std::move(saved.labels));
}

/// Tells the views that a label looks different.
template <typename T>
Result<T> announced(Context& context, Result<T> result)
{
    // The result passes through unchanged, and a failed change emits nothing.
    if (result)
        context.desktop.events.emit("changed");
    return result;
}

// Gives the trimmed name, or a message for the user. `editing` is the label being renamed, and
// null for a new one. Names are compared by their key, not letter for letter.
Result<std::string> check_label_name(const Labels& labels, std::string_view typed, std::optional<LabelId> editing)
{
    const auto name = text::trim(typed);
    const auto key = text::name_key(name);
    // A name of invisible characters alone would show as no name at all.
    if (key.empty())
        return fail(labels::tr("A label needs a name."));
    // Two labels kept from before names were compared so may share a key; each may still keep its own name.
    const auto edited = std::ranges::find(labels, editing, [](const Label& label) { return std::optional(label.id); });
    const bool unchanged = edited != labels.end() && edited->name == name;
    // The label's own entry is skipped, so it may take a new spelling with the same key. When
    // `editing` is null it equals no label's id, so the new name is compared with all of them.
    if (!unchanged && std::ranges::any_of(labels, [&](const Label& other) {
            return other.id != editing && text::name_key(other.name) == key;
        }))
        return fail(labels::trf("There's a label named “{0}” already.", name));
    return std::string(name);
}

std::string next_color(const Labels& labels)
{
    std::vector<std::string> in_use;
    std::ranges::transform(labels, std::back_inserter(in_use), &Label::color);
    return std::string(store::next_color(in_use));
}

// Starts from the Default id, which is also the answer for an empty list.
LabelId highest_label_in_use(const store::ItemList& items)
{
    auto highest = core::default_label;
    for (const auto& entry : items)
        highest = std::max(highest, entry.item.label);
    return highest;
}

Result<Labels> add_label(Context& context, const std::string& typed_name)
{
    // An item may still carry the id of a label that another device deleted, and must not join the new one.
    const auto in_use = highest_label_in_use(context.store.lock_items());
    // The locked list above was a temporary, so the item lock is released before the settings are
    // changed.
    return change_labels(context, [&](Settings& settings) -> Result<void> {
        auto& labels = settings.labels;
        const auto name = TRY(check_label_name(labels, typed_name, std::nullopt));
        // The new id is one above both the labels and the items: with labels up to 4 and an item
        // still carrying 7, it is 8. `max` needs a list that is not empty, which `change_labels`
        // ensures by adding Default.
        const auto highest = std::max(in_use, std::ranges::max(labels, {}, &Label::id).id);
        log::commands.info("label added: {}", name);
        labels.push_back({LabelId(highest.value + 1), name, next_color(labels), true});
        return {};
    });
}

Result<Labels> set_label(Context& context, LabelId id, const std::string& name, const std::string& color, bool tint)
{
    return announced(context, change_labels(context, [&](Settings& settings) -> Result<void> {
                         // The replacement is built and checked in full before it is assigned, so
                         // a bad name or colour leaves the existing label as it was.
                         Label changed{.id = id, .tint = tint};
                         changed.name = TRY(check_label_name(settings.labels, name, id));
                         changed.color = TRY(check_color(color, EmptyColor::Allowed));
                         const auto label = std::ranges::find(settings.labels, id, &Label::id);
                         if (label == settings.labels.end())
                             return fail(labels::tr("That label has been deleted."));
                         *label = std::move(changed);
                         return {};
                     }));
}

// Takes the locked list by value, so this function holds it until it returns. Nothing is committed
// when no item had the label.
Result<void> move_items_to_default(store::ItemList items, LabelId label)
{
    bool moved = false;
    for (auto& entry : items) {
        if (entry.item.label == label) {
            entry.item.label = core::default_label;
            moved = true;
        }
    }
    return moved ? items.commit() : Result<void>{};
}

Result<Labels> delete_label(Context& context, LabelId id)
{
    // Erasing Default would only make `labels_with_default` insert a plain one next time, without
    // the user's name and colour for it.
    if (id == core::default_label)
        return fail(labels::tr("Default can't be deleted: it's what items without a label have."));

    std::string name;
    auto labels = TRY(change_labels(context, [&](Settings& settings) -> Result<void> {
        // The name is kept for the log before the label is erased. An id that is already gone is
        // no error: the name stays empty, and items still carrying the id are moved all the same.
        if (const auto label = std::ranges::find(settings.labels, id, &Label::id); label != settings.labels.end())
            name = label->name;
        std::erase_if(settings.labels, [&](const Label& label) { return label.id == id; });
        unselect_badge_id(settings, id);
        return {};
    }));
    log::commands.info("label deleted: {}", name);
    // Comes after the settings change, whose failure returns early: items lose their label only
    // once it has been deleted.
    TRY(move_items_to_default(context.store.lock_items(), id));
    return labels;
}

/// Default stays first, and labels that `ids` leaves out keep their order at the end.
Result<Labels> order_labels(Context& context, const std::vector<LabelId>& ids)
{
    return announced(context, change_labels(context, [&](Settings& settings) -> Result<void> {
                         // The sort key is the label's place in `ids`; one not listed gets the
                         // size of `ids`, and the stable sort keeps such equals in order. With
                         // `ids` 3, 1 and the labels Default, 1, 2, 3 the keys are -1, 1, 2, 0,
                         // which gives Default, 3, 1, 2. Default gets -1 even when `ids` names it.
                         std::ranges::stable_sort(settings.labels, {}, [&](const Label& label) {
                             return label.id == core::default_label ? -1
                                                                    : std::ranges::find(ids, label.id) - ids.begin();
                         });
                         return {};
                     }));
}

/// Sets this device's own "Color" or "Tint" of a label, or with null goes back to the account's.
Result<store::OwnLabels> set_own_label(Context& context, LabelId id, const std::optional<std::string>& color,
                                       std::optional<bool> tint, const std::string& part)
{
    const auto saved = context.store.change_settings([&](Settings& settings) -> Result<void> {
        // Default is let through without a search, because the stored labels may lack it: this
        // path does not run `labels_with_default`. Checking first also keeps a deleted label from
        // getting an entry below.
        if (id != core::default_label && std::ranges::count(settings.labels, id, &Label::id) == 0)
            return fail(labels::tr("That label has been deleted."));
        auto& own = settings.own_labels[id];
        // Only the named part is written, and the argument for the other is ignored. An empty
        // colour is a choice of its own, overriding the account's with none, while null removes
        // the override.
        if (part == "Tint")
            own.tint = tint;
        else if (part == "Color")
            own.color = color ? std::optional(TRY(check_color(*color, EmptyColor::Allowed))) : std::nullopt;
        else
            return fail("A label has no {} of its own.", part);
        return {};
    });
    return TRY(announced(context, saved)).own_labels;
}

} // namespace

// The names stand in the order of each function's parameters after `context`.
void bind_label_commands(Registry& registry)
{
    registry.task("add_label", add_label, {"name"});
    registry.task("set_label", set_label, {"id", "name", "color", "tint"});
    registry.task("delete_label", delete_label, {"id"});
    registry.task("order_labels", order_labels, {"ids"});
    registry.task("set_own_label", set_own_label, {"id", "color", "tint", "part"});
}

} // namespace tavix::commands
