/*
 * Checks where a window is parked so that it stays out of sight. `parked_origin` takes the
 * monitors and the window's size in physical pixels and answers in units of the scale, so the
 * tests multiply by the scale before comparing. The place must be above and to the left of all
 * monitors, yet not below the smallest 16-bit coordinate.
 */
#include "desktop/parking.h"

#include <gmock/gmock.h>

#include <cstdint>
#include <limits>

namespace tavix::desktop {
namespace {

constexpr int lowest = std::numeric_limits<std::int16_t>::min();

Monitor at(int x, int y, int width, int height)
{
    return {.area = {{x, y}, {width, height}}, .work_area = {{x, y}, {width, height}}};
}

TEST(Parking, StaysOffEveryMonitorAndInsideXsRangeAtEveryScale)
{
    const std::vector<std::vector<Monitor>> desktops{
        {},
        {at(0, 0, 1920, 1080)},
        {at(0, 0, 3840, 2160), at(-2560, -400, 2560, 1440)},
        {at(0, 0, 1024, 768), at(1024, 0, 1024, 768), at(0, 768, 1024, 768)},
    };
    const Size size{1440, 1800};
    for (const auto& monitors : desktops) {
        for (int unit = 1; unit <= 8; ++unit) {
            // Tried at scales 1 to 8, because rounding to whole units could leave an edge of the
            // window in view.
            const Point origin = parked_origin(monitors, size, unit);
            const Point physical{origin.x * unit, origin.y * unit};
            EXPECT_GE(physical.x, lowest) << unit;
            EXPECT_GE(physical.y, lowest) << unit;
            for (const auto& monitor : monitors) {
                // The right edge may touch a monitor's left edge but not cross it; the same holds
                // for the bottom edge and the top.
                EXPECT_LE(physical.x + size.width, monitor.area.origin.x) << unit;
                EXPECT_LE(physical.y + size.height, monitor.area.origin.y) << unit;
            }
            // Also binds the desktop without monitors, for which the loop above checks nothing.
            EXPECT_LE(physical.x + size.width, 0) << unit;
        }
    }
}

TEST(Parking, WaitsJustOutOfSight)
{
    EXPECT_EQ(parked_origin({at(0, 0, 1920, 1080)}, {800, 600}, 1), (Point{-800, -600}));
    // 1001 physical pixels are 500.5 units: the window goes a whole unit further out.
    EXPECT_EQ(parked_origin({at(0, 0, 1920, 1080)}, {1001, 600}, 2), (Point{-501, -300}));
    // The monitor is further left than a coordinate can go, so x stops at the limit: -32768 / 3 is
    // -10922, or -32766 physical pixels, still in range.
    EXPECT_EQ(parked_origin({at(-40000, 0, 1920, 1080)}, {800, 600}, 3), (Point{lowest / 3, -200}));
}

} // namespace
} // namespace tavix::desktop
