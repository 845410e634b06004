#pragma once

#include "desktop/geometry.h"

#include <optional>
#include <vector>

namespace tavix::desktop {

/// Physical pixels to one of GTK's own units: a whole number.
int toolkit_scale();

/// The monitors, the primary one first. Their scale includes the desktop's text scaling, by which
/// WebKit zooms the pages.
std::vector<Monitor> list_monitors();

/// The monitor under the middle of `bounds`, or the nearest one.
std::optional<Monitor> monitor_at(const Rect& bounds);

} // namespace tavix::desktop
