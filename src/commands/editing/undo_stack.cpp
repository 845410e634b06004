/*
 * Keeps changes oldest first under rising ids, each until it is taken, cleared or pushed out, with
 * every method holding the mutex for its whole run.
 */
#include "commands/editing/undo_stack.h"

#include <algorithm>

namespace tavix::commands {

UndoId UndoStack::push(UndoEntry entry)
{
    const std::scoped_lock lock(m_mutex);
    const UndoId id(m_next_id.value++);
    m_entries.emplace_back(id, std::move(entry));
    if (m_entries.size() > capacity)
        m_entries.pop_front();
    return id;
}

std::optional<UndoEntry> UndoStack::take(UndoId id)
{
    const std::scoped_lock lock(m_mutex);
    const auto found = std::ranges::find(m_entries, id, &std::pair<UndoId, UndoEntry>::first);
    if (found == m_entries.end())
        return std::nullopt;
    auto entry = std::move(found->second);
    m_entries.erase(found);
    return entry;
}

void UndoStack::refresh_stamps(const std::unordered_map<ItemNumber, Restamp>& restamps)
{
    const std::scoped_lock lock(m_mutex);
    for (auto& [id, entry] : m_entries) {
        for (auto& element : entry.elements) {
            const auto restamp = restamps.find(element.number);
            // If a change left stamp 5 and undoing a later one restored that state under stamp 9,
            // 5 becomes 9 here, so the older change can still be undone. An element without a
            // stamp never matches.
            if (restamp != restamps.end() && element.stamp == restamp->second.from)
                element.stamp = restamp->second.to;
        }
    }
}

void UndoStack::clear()
{
    const std::scoped_lock lock(m_mutex);
    m_entries.clear();
}

} // namespace tavix::commands
