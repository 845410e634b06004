#pragma once

#include "store/label.h"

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

/// Merges the account's labels with this device's, which both began as `base`. Where both changed one label, the
/// account wins. A label made here is folded into one of the same name, or, when its id was taken meanwhile, gets
/// an id above every label's and above `highest_in_use`.
MergedLabels merge_labels(const Labels& remote, const Labels& base, const Labels& local, core::LabelId highest_in_use);

/// Lets this device's own looks follow their labels.
void move_own_looks(store::OwnLabels& looks, const std::vector<LabelMove>& moves);

} // namespace tavix::sync
