#pragma once

#include "store/label.h"

#include <set>
#include <vector>

namespace tavix::sync {

using Labels = std::vector<store::Label>;

/// One of this device's labels goes by another id from now on.
struct LabelMove {
    core::LabelId from;
    core::LabelId to;

    bool operator==(const LabelMove&) const = default;
};

struct MergedLabels {
    Labels labels;
    std::vector<LabelMove> moves;
};

/// The label ids that the items carry once an answer is merged.
struct LabelsOnItems {
    core::LabelId highest;
    /// Those that other devices have just put on items. Such an item can arrive before its label does.
    std::set<core::LabelId> arriving;
};

/// Which side changed the labels last, for what both changed: one label, or the order.
enum class Newer { Account, Here };

/// Merges the account's labels with this device's, which both began as `base`. Where both changed one label or
/// the order, the side that changed its labels last wins. A label made here is folded into one of the same name,
/// or, when its id was taken meanwhile, gets an id that no label and no item has.
MergedLabels merge_labels(const Labels& remote, const Labels& base, const Labels& local, const LabelsOnItems& on_items,
                          Newer newer = Newer::Account);

/// Lets this device's own looks follow their labels.
void move_own_looks(store::OwnLabels& looks, const std::vector<LabelMove>& moves);

} // namespace tavix::sync
