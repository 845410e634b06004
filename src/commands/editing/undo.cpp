#include "base/log.h"
#include "commands/editing/bindings.h"
#include "commands/editing/change.h"
#include "commands/editing/forgetting.h"
#include "commands/registry.h"
#include "labels/translate.h"
#include "store/store.h"

#include <unordered_set>

namespace tavix::commands {
namespace {

/// Takes one change back, item by item. Whatever has changed again since is left as it is.
class Undoing {
public:
    Undoing(Context& context, store::ItemList& items, Edit edit)
        : m_context(context)
        , m_items(items)
        , m_edit(edit)
    {}

    /// Undoes the elements whose items the change left in the list.
    void revert(const std::vector<UndoElement>& elements)
    {
        const EntryIndex index(m_items);
        for (const auto& element : elements) {
            auto* const entry = index.find(element.number);
            if (entry == nullptr || element.stamp != stamp_of(entry->item))
                continue;
            if (element.before) {
                entry->item = *element.before;
                entry->item.updated = element.stamp;
                note_put_back(*entry, stamp_of(*element.before));
                m_series_put_back = true;
            } else {
                log::commands.info("undo: {} taken away", entry->item.title);
                m_taken_away.insert(entry->number);
                if (entry->item.id)
                    m_taken_away_ids.insert(*entry->item.id);
            }
        }
        std::erase_if(m_items.entries(), [&](const auto& entry) { return m_taken_away.contains(entry.number); });
    }

    /// Brings back the items that the change removed, unless they have returned by another way. An item of a share
    /// that this device no longer receives stays away: it belongs to another person, and could never be sent.
    void bring_back(const std::vector<UndoElement>& elements)
    {
        std::unordered_set<std::optional<std::string>> listed;
        for (const auto& entry : m_items)
            listed.insert(entry.item.id);
        const auto state = m_context.store.sync_state();
        const auto is_received_no_longer = [&](const core::Item& item) {
            return item.share && state->find_share_key(*item.share) == nullptr;
        };
        for (const auto& element : elements) {
            if (element.stamp || (element.before->id && listed.contains(element.before->id)) ||
                is_received_no_longer(*element.before))
                continue;
            m_items.entries().push_back({.item = *element.before, .number = element.number});
            note_put_back(m_items.entries().back(), stamp_of(*element.before));
        }
    }

    /// Whether anything was put back or taken away.
    bool undid() const { return !m_restamps.empty() || !m_taken_away.empty(); }

    Result<void> commit()
    {
        if (!undid())
            return {};
        TRY(m_items.commit());
        for (const auto& entry : m_items) {
            if (const auto restamp = m_restamps.find(entry.number); restamp != m_restamps.end())
                restamp->second.to = stamp_of(entry.item);
        }
        m_context.undo.refresh_stamps(m_restamps);
        forget_split_off();
        return {};
    }

private:
    /// A change that both changed items and added some split a series: what it split off is back in the series
    /// that the undo put back, and restored from Recently deleted it would show each of its occurrences twice.
    void forget_split_off()
    {
        if (!m_series_put_back || m_taken_away_ids.empty())
            return;
        std::vector<store::StampedId> deletions;
        for (const auto* gone : m_items.deleted().entries()) {
            if (const auto id = gone->id(); id && m_taken_away_ids.contains(std::string(*id)))
                deletions.emplace_back(std::string(*id), gone->stamp());
        }
        // It can still be restored, as before.
        if (const auto forgotten = forget_for_good(m_context, m_items, deletions); !forgotten)
            log::commands.error("undo: {}", forgotten.error().text);
    }

    void note_put_back(const store::ItemEntry& entry, std::int64_t old_stamp)
    {
        if (m_edit == Edit::Yes)
            m_items.mark_edited(entry);
        if (entry.item.status == core::Status::Due)
            m_context.store.alert_queue().push(entry.number, store::ShownFor::Person);
        log::commands.info("undo: {}", entry.item.title);
        m_restamps[entry.number].from = old_stamp;
    }

    Context& m_context;
    store::ItemList& m_items;
    Edit m_edit;
    std::unordered_set<ItemNumber> m_taken_away;
    std::unordered_set<std::string> m_taken_away_ids;
    bool m_series_put_back = false;
    std::unordered_map<ItemNumber, Restamp> m_restamps;
};

Result<void> undo(Context& context, UndoId id)
{
    auto items = context.store.lock_items();
    const auto entry = context.undo.take(id);
    if (!entry)
        return {};
    Undoing undoing(context, items, entry->edit);
    undoing.revert(entry->elements);
    undoing.bring_back(entry->elements);
    // The notice's Undo is gone once pressed: a change that it can no longer take back is told, not passed over.
    if (!undoing.undid())
        return fail(labels::tr("Nothing was undone: it has changed since."));
    return undoing.commit();
}

} // namespace

void bind_undo(Registry& registry)
{
    registry.task("undo", undo, {"id"});
}

} // namespace tavix::commands
