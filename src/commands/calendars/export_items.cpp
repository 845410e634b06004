// The program's own export format: the items of some labels, with those labels, as one JSON text.

#include "base/log.h"
#include "base/text.h"
#include "base/utf8.h"
#include "commands/calendars/bindings.h"
#include "commands/context.h"
#include "commands/editing/label_lists.h"
#include "commands/registry.h"
#include "core/item_json.h"
#include "labels/translate.h"
#include "store/fingerprint.h"
#include "store/store.h"

#include <fmt/ranges.h>

#include <algorithm>
#include <set>
#include <unordered_map>

namespace tavix::commands {
namespace {

using core::LabelId;
using store::Label;

constexpr std::uint32_t export_version = 1;

struct Export {
    /// Read one by one only after the version is known to be ours.
    std::vector<json::Value> items;
    std::vector<Label> labels;
    std::uint32_t version = export_version;

    static constexpr auto json_form()
    {
        return json::record("Export", json::required("Items", &Export::items), json::field("Labels", &Export::labels),
                            json::required("Tavix", &Export::version));
    }
};

struct ImportCounts {
    std::size_t total = 0;
    std::size_t added = 0;
    std::size_t updated = 0;
    std::size_t same = 0;
    /// Items that differ from the ones here but may not replace them.
    std::size_t kept = 0;
    /// The names of the new labels.
    std::vector<std::string> made;

    static constexpr auto json_form()
    {
        using json::field;
        return json::record("ImportCounts", field("total", &ImportCounts::total), field("added", &ImportCounts::added),
                            field("updated", &ImportCounts::updated), field("same", &ImportCounts::same),
                            field("kept", &ImportCounts::kept), field("made", &ImportCounts::made));
    }
};

std::string export_items(Context& context, const std::set<LabelId>& chosen)
{
    Export exported;
    for (const auto& entry : context.store.share_items()) {
        if (entry.is_own() && !entry.item.share && chosen.contains(entry.item.label))
            exported.items.push_back(core::item_to_json(entry.item));
    }
    for (const auto& label : labels_with_default(context.store.settings().labels)) {
        if (label.id != core::default_label && chosen.contains(label.id))
            exported.labels.push_back(label);
    }
    return json::to_text(json::to_value(exported));
}

Result<Export> read_export(std::string_view text)
{
    text = utf8::without_marks(text);
    auto exported = json::from_text<Export>(text);
    if (!exported || !text::trim_start(text).starts_with('{'))
        return fail(labels::tr("That isn't a Tavix export."));
    if (exported->version != export_version)
        return fail(labels::tr("That export comes from a newer Tavix: update this one first."));
    return exported;
}

/// Which exported item could not be read, in words that let the person find it: its title when it has one, else its
/// place in the export. Why the reader refused it is the reader's English, for the log.
std::string unreadable_item_text(const Export& exported, std::size_t index)
{
    constexpr std::size_t most_title_characters = 80;
    const auto* title = exported.items[index]["Title"].as_string();
    const auto trimmed = title ? text::trim(*title) : std::string_view();
    if (!trimmed.empty()) {
        const auto shown = text::shortened(trimmed, most_title_characters);
        return labels::trf("“{0}”|an item of an export",
                           shown.size() < trimmed.size() ? fmt::format("{}…", shown) : std::string(shown));
    }
    return labels::trf("item {0} of {1}|of an export", labels::count_text(static_cast<std::int64_t>(index + 1)),
                       labels::count_text(static_cast<std::int64_t>(exported.items.size())));
}

Result<std::vector<core::Item>> read_items(const Export& exported)
{
    std::vector<core::Item> items;
    items.reserve(exported.items.size());
    for (std::size_t index = 0; index < exported.items.size(); ++index) {
        auto item = core::item_from_json(exported.items[index]);
        if (!item) {
            log::commands.error("import: item {} of the export can't be read: {}", index + 1, item.error().text);
            return fail(
                labels::trf("That export has an item Tavix can't read ({0}).", unreadable_item_text(exported, index)));
        }
        items.push_back(*std::move(item));
    }
    return items;
}

/// Which label here stands for each exported one.
struct LabelMatch {
    /// This device's labels, followed by those that had to be made.
    std::vector<Label> labels;
    std::vector<std::string> made;
    std::unordered_map<LabelId, LabelId> local_ids;
};

/// Matches labels by name. A new label's id is one that neither a label nor an item has.
LabelMatch match_labels(const std::vector<Label>& exported, const store::Settings& settings,
                        const store::ItemList& items)
{
    LabelMatch match{.labels = labels_with_default(settings.labels)};
    std::unordered_map<std::string, LabelId> by_name;
    LabelId highest;
    for (const auto& label : match.labels) {
        by_name.emplace(text::name_key(label.name), label.id);
        highest = std::max(highest, label.id);
    }
    for (const auto& entry : items)
        highest = std::max(highest, entry.item.label);

    for (const auto& label : exported) {
        const std::string name(text::trim(label.name));
        if (label.id == core::default_label || name.empty())
            continue;
        const auto [named, is_new] = by_name.emplace(text::name_key(name), LabelId(highest.value + 1));
        if (is_new) {
            highest = named->second;
            match.labels.push_back(
                {highest, name, check_color(label.color, EmptyColor::Allowed).value_or(""), label.tint});
            match.made.push_back(name);
        }
        match.local_ids[label.id] = named->second;
    }
    return match;
}

Result<LabelMatch> import_labels(store::Store& store, const std::vector<Label>& exported, const store::ItemList& items)
{
    auto match = match_labels(exported, TRY(store.read_settings()), items);
    if (match.made.empty())
        return match;
    // Once more under the settings' lock, in case a label was added in between.
    TRY(store.change_settings([&](store::Settings& settings) {
        match = match_labels(exported, settings, items);
        settings.labels = match.labels;
    }));
    return match;
}

void put_alert_away(core::Item& item)
{
    if (item.status == core::Status::Due)
        item.status = core::Status::Pending;
}

/// What the user would call the item: everything but the traces of its alerts.
json::Object content_of(core::Item item)
{
    put_alert_away(item);
    item.alerted = item.fired = std::nullopt;
    return store::item_fingerprint(item);
}

/// The stamps of the deletions in Recently deleted, by the lasting ids of their items.
std::unordered_map<std::string, std::int64_t> deletions(const store::ItemList& items)
{
    std::unordered_map<std::string, std::int64_t> stamps;
    for (const auto* gone : items.deleted().entries()) {
        if (const auto id = gone->id()) {
            auto& stamp = stamps[std::string(*id)];
            stamp = std::max(stamp, gone->stamp());
        }
    }
    return stamps;
}

/// Whether the item was deleted here after the version of it that came: a deletion is a change like any other,
/// so an older export does not bring it back.
bool deleted_since(const std::unordered_map<std::string, std::int64_t>& deletions, const core::Item& item)
{
    const auto deletion = item.id ? deletions.find(*item.id) : deletions.end();
    return deletion != deletions.end() && item.updated.value_or(0) <= deletion->second;
}

/// Adds each item, or lets it replace an older one with its id.
void merge_items(store::ItemList& items, std::vector<core::Item> imported, const core::Now& now, ImportCounts& counts)
{
    auto& entries = items.entries();
    std::unordered_map<std::string, std::size_t> positions;
    for (std::size_t position = 0; position < entries.size(); ++position) {
        if (entries[position].is_own() && entries[position].item.id)
            positions.emplace(*entries[position].item.id, position);
    }
    const auto deleted = deletions(items);

    for (auto& item : imported) {
        // No alert whose time has passed pops up after an import.
        put_alert_away(item);
        item.alerted = std::max(item.alerted, std::optional(core::now_in_zone(item.zone, now)));

        const bool listed = item.id && positions.contains(*item.id);
        if (!listed && deleted_since(deleted, item)) {
            ++counts.kept;
            continue;
        }
        if (!item.id || positions.emplace(*item.id, entries.size()).second) {
            items.add(std::move(item));
            ++counts.added;
        } else if (auto& present = entries[positions.at(*item.id)].item; content_of(present) == content_of(item)) {
            ++counts.same;
        } else if (!present.share && item.updated > present.updated) {
            present = std::move(item);
            ++counts.updated;
        } else {
            ++counts.kept;
        }
    }
}

Result<ImportCounts> import_items(Context& context, const std::string& text)
{
    const auto exported = TRY(read_export(text));
    auto items = context.store.lock_items();
    if (items.refusal())
        return fail(*items.refusal());
    auto imported = TRY(read_items(exported));
    auto match = TRY(import_labels(context.store, exported.labels, items));
    for (auto& item : imported) {
        item.label = match.local_ids[item.label]; // Default, for a label that did not come along.
        item.share.reset();                       // A file must not be able to put items into a share.
    }

    ImportCounts counts{.total = imported.size(), .made = match.made};
    merge_items(items, std::move(imported), context.now(), counts);
    log::commands.info("import: {} added, {} updated, {} the same, {} kept, labels made: {}", counts.added,
                       counts.updated, counts.same, counts.kept, counts.made);
    TRY(items.commit());
    return counts;
}

} // namespace

void bind_export_items(Registry& registry)
{
    registry.task("export_items", export_items, {"labels"});
    registry.task("import_items", import_items, {"text"});
}

} // namespace tavix::commands
