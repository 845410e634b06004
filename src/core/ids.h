#pragma once

#include "base/id.h"

#include <string_view>

namespace tavix::core {

using LabelId = Id<struct LabelTag>;

/// A subscribed calendar's id.
using CalendarId = Id<struct CalendarTag>;

/// The built-in label "Default", which every item without another one has.
inline constexpr LabelId default_label{0};

/// The label id that stands for a share received from another account. It cannot collide with an own
/// label's, and a page's numbers hold it exactly.
LabelId share_label_id(std::string_view share_id);

/// Whether the label id is one that `share_label_id` gives.
bool is_share_label(LabelId label);

} // namespace tavix::core
