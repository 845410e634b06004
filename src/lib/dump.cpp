/*
 * Builds the List from the items file itself, and hands a failed read back to the caller.
 */
#include "lib/dump.h"

#include "base/json.h"
#include "commands/views/list_model.h"

namespace tavix::lib {

Result<std::string> dump_list(store::Store& store, const core::Now& now)
{
    auto items = TRY(store::read_items(store.items_path()));
    std::vector<store::ItemEntry> entries;
    entries.reserve(items.size());
    // Numbers count from 1 in file order: the first item finds `entries` empty and gets 0 + 1.
    for (auto& item : items)
        entries.push_back({.item = std::move(item), .number = ItemNumber(entries.size() + 1)});

    const auto prefs = commands::view_prefs(store, now);
    return json::to_text(commands::list_model(entries, prefs), json::Style::Pretty) + '\n';
}

} // namespace tavix::lib
