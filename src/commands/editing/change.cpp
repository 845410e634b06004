/*
 * Carries a user's edit from remembered entries to a committed list, an undo entry and a notice to
 * the windows. The copies taken by touch and the numbers taken by add are compared with the list
 * at commit, so the caller edits the entries freely in between. What is undoable is decided by the
 * stamps after the commit, not by what was touched.
 */
#include "commands/editing/change.h"

#include "base/json.h"
#include "desktop/desktop.h"
#include "labels/translate.h"
#include "windows/labels.h"
#include "windows/windows.h"

namespace tavix::commands {
namespace {

struct UndoNotice {
    UndoId id;
    std::string text;
    Did did = Did::Done;
    /// The items it changed, so that the pages can keep the notice clear of them.
    std::vector<ItemNumber> items;

    static constexpr auto json_form()
    {
        return json::record("UndoNotice", json::field("id", &UndoNotice::id), json::field("text", &UndoNotice::text),
                            json::field("did", &UndoNotice::did), json::field("items", &UndoNotice::items));
    }
};

// Only Done and Deleted have a counting form; the other kinds name the first item, however many
// changed.
std::string notice_text(Did did, std::string_view title, std::size_t count)
{
    using labels::trf;
    switch (did) {
    case Did::Done:
        return count > 1 ? labels::trf_count(static_cast<std::int64_t>(count), "{0} marked done", count)
                         : trf("“{0}” marked done", title);
    case Did::Deleted:
        return count > 1 ? labels::trf_count(static_cast<std::int64_t>(count), "{0} deleted", count)
                         : trf("“{0}” deleted", title);
    case Did::Moved: return trf("“{0}” moved", title);
    case Did::Saved: return trf("“{0}” saved", title);
    case Did::Added: return trf("“{0}” added", title);
    case Did::Snoozed: return trf("“{0}” snoozed", title);
    case Did::Dismissed: return trf("“{0}” dismissed", title);
    case Did::Restored: return trf("“{0}” restored", title);
    }
    // Each value of Did returns above. A new one needs its own case, as reaching this line is
    // undefined behaviour.
    std::unreachable();
}

// Needs at least one element in the entry, which commit checks before it calls.
void notify_undoable(Context& context, const EntryIndex& index, UndoEntry entry, Did did)
{
    const auto& first = entry.elements.front();
    const auto* const current = index.find(first.number);
    // A removed item is no longer in the index, so its title comes from the copy taken before. An
    // added item has no such copy, but commit records it only when the index holds it.
    const auto& title = current != nullptr ? current->item.title : first.before->title;
    auto text = notice_text(did, title, entry.elements.size());
    // The numbers are collected before the entry is moved onto the undo stack.
    std::vector<ItemNumber> items;
    for (const auto& element : entry.elements)
        items.push_back(element.number);
    const auto id = context.undo.push(std::move(entry));
    context.desktop.events.emit("undoable", json::to_text(UndoNotice{id, std::move(text), did, std::move(items)}));
}

} // namespace

void Change::touch(const store::ItemEntry& entry)
{
    // A second touch keeps the first copy, so undo goes back to the state before the whole change.
    // An item added by this change is skipped too, as it has no earlier state.
    if (m_known.insert(entry.number).second)
        m_touched.push_back(entry);
}

void Change::add(const store::ItemEntry& entry)
{
    m_known.insert(entry.number);
    m_added.push_back(entry.number);
}

Result<void> Change::commit(Context& context, store::ItemList& items, Did did, Edit edit) const
{
    // Serves on both sides of the commit, so it relies on the commit neither adding nor removing
    // entries.
    const EntryIndex index(items);
    for (const auto& before : m_touched) {
        const auto* const after = index.find(before.number);
        if (before.item.status == core::Status::Due && (after == nullptr || after->item.status != core::Status::Due))
            context.windows.destroy(windows::alert_label(before.number));
    }
    TRY(items.commit());

    UndoEntry entry{.edit = edit};
    for (const auto& before : m_touched) {
        const auto* const after = index.find(before.number);
        const auto stamp = after != nullptr ? std::optional(stamp_of(after->item)) : std::nullopt;
        // The commit stamps only what really changed.
        if (!before.calendar && stamp != stamp_of(before.item))
            entry.elements.push_back({before.number, before.item, stamp});
    }
    for (const auto number : m_added) {
        // An item added and then removed within the same change is not found, and leaves nothing
        // to undo.
        if (const auto* const added = index.find(number))
            entry.elements.push_back({number, std::nullopt, stamp_of(added->item)});
    }
    if (!entry.elements.empty())
        notify_undoable(context, index, std::move(entry), did);
    return {};
}

EntryIndex::EntryIndex(store::ItemList& items)
{
    m_entries.reserve(items.entries().size());
    // Should two entries share a number, emplace keeps the first.
    for (auto& entry : items)
        m_entries.emplace(entry.number, &entry);
}

store::ItemEntry* EntryIndex::find(ItemNumber number) const
{
    const auto found = m_entries.find(number);
    return found != m_entries.end() ? found->second : nullptr;
}

} // namespace tavix::commands
