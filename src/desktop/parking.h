#pragma once

#include "desktop/geometry.h"

#include <vector>

namespace tavix::desktop {

/// Where a window of `size` (physical pixels) waits while it is not shown, in the toolkit's units
/// of `unit` physical pixels: wholly above and to the left of every monitor, and near enough that
/// the position in physical pixels still fits X's signed 16-bit coordinates, which a fixed place
/// far away would leave once scaled.
Point parked_origin(const std::vector<Monitor>& monitors, Size size, int unit);

} // namespace tavix::desktop
