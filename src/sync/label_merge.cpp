#include "sync/label_merge.h"

#include "base/text.h"

#include <algorithm>

namespace tavix::sync {

namespace {

using store::Label;

/// The label's position, or the length of the list when it is not there.
std::size_t position(const Labels& labels, core::LabelId id)
{
    return static_cast<std::size_t>(std::ranges::find(labels, id, &Label::id) - labels.begin());
}

const Label* find(const Labels& labels, core::LabelId id)
{
    const auto index = position(labels, id);
    return index < labels.size() ? &labels[index] : nullptr;
}

core::LabelId highest_id(const Labels& labels)
{
    return labels.empty() ? core::default_label : std::ranges::max(labels, {}, &Label::id).id;
}

/// The ids that both lists have, in the order of the first.
std::vector<core::LabelId> common_ids(const Labels& labels, const Labels& others)
{
    std::vector<core::LabelId> ids;
    for (const auto& label : labels) {
        if (find(others, label.id))
            ids.push_back(label.id);
    }
    return ids;
}

void add_new_label(MergedLabels& merged, Label label, bool id_is_taken, core::LabelId highest_known)
{
    const auto name = text::name_key(label.name);
    const auto namesake =
        std::ranges::find_if(merged.labels, [&](const Label& other) { return text::name_key(other.name) == name; });
    if (namesake != merged.labels.end()) {
        if (namesake->id != label.id)
            merged.moves.push_back({label.id, namesake->id});
        return;
    }

    if (id_is_taken) {
        if (label.id == core::default_label)
            return;
        const core::LabelId fresh{std::max(highest_id(merged.labels), highest_known).value + 1};
        merged.moves.push_back({std::exchange(label.id, fresh), fresh});
    }
    merged.labels.push_back(std::move(label));
}

} // namespace

MergedLabels merge_labels(const Labels& remote, const Labels& base, const Labels& local, const LabelsOnItems& on_items,
                          Newer newer)
{
    // These go first: a label that was deleted and made again must not be folded into the one that goes.
    const auto deleted_only_here = [&](const Label& label) {
        const auto* before = find(base, label.id);
        return before && *before == label && !find(local, label.id);
    };
    MergedLabels merged{.labels = remote};
    std::erase_if(merged.labels, deleted_only_here);

    const auto highest_known = std::max({highest_id(remote), highest_id(local), on_items.highest});
    for (const auto& label : local) {
        const auto* before = find(base, label.id);
        const auto* theirs = find(remote, label.id);
        if (!before)
            add_new_label(merged, label, theirs || on_items.arriving.contains(label.id), highest_known);
        else if (theirs && label != *before && (*theirs == *before || newer == Newer::Here))
            merged.labels[position(merged.labels, label.id)] = label;
    }

    const bool reordered_here = common_ids(base, local) != common_ids(local, base);
    const bool reordered_there = common_ids(base, remote) != common_ids(remote, base);
    if (reordered_here && (!reordered_there || newer == Newer::Here))
        std::ranges::stable_sort(merged.labels, {}, [&](const Label& label) { return position(local, label.id); });
    return merged;
}

void move_own_looks(store::OwnLabels& looks, const std::vector<LabelMove>& moves)
{
    // All are taken out first, since one label may move to the id that another is leaving.
    store::OwnLabels moved;
    for (const auto& move : moves) {
        if (auto look = looks.extract(move.from))
            moved.insert_or_assign(move.to, std::move(look.mapped()));
    }
    moved.merge(looks);
    looks = std::move(moved);
}

} // namespace tavix::sync
