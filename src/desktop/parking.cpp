#include "desktop/parking.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace tavix::desktop {

namespace {

constexpr int lowest = std::numeric_limits<std::int16_t>::min();

/// The toolkit's coordinate whose physical one lies `span` or more before `edge`, and not below the
/// lowest one X can hold.
int before(int edge, int span, int unit)
{
    const int physical = std::max(lowest, edge - span);
    // Rounded away from the edge, unless that would leave X's range.
    const int units = physical / unit - (physical % unit != 0 ? 1 : 0);
    return std::max(units, lowest / unit);
}

} // namespace

Point parked_origin(const std::vector<Monitor>& monitors, Size size, int unit)
{
    unit = std::max(1, unit);
    int left = 0;
    int top = 0;
    for (const auto& monitor : monitors) {
        left = std::min(left, monitor.area.origin.x);
        top = std::min(top, monitor.area.origin.y);
    }
    return {before(left, size.width, unit), before(top, size.height, unit)};
}

} // namespace tavix::desktop
