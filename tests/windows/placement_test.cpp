#include "windows/placement.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <tuple>
#include <vector>

namespace tavix::windows {
namespace {

using desktop::Monitor;
using desktop::Point;
using desktop::Rect;
using desktop::Size;

const Monitor laptop{.area = {{0, 0}, {1920, 1080}}, .work_area = {{0, 40}, {1920, 1040}}};
const Monitor beside{.area = {{1920, 0}, {3000, 1500}}, .work_area = {{1920, 0}, {3000, 1500}}, .scale = 1.5};
const std::array both{laptop, beside};
constexpr Size default_size{560, 560};

TEST(Place, BringsAWindowBackToWhereItWas)
{
    for (const auto& [bounds, monitor] :
         {std::pair{Rect{{333, 77}, {701, 503}}, laptop}, std::pair{Rect{{2500, 411}, {1001, 900}}, beside}})
        EXPECT_EQ(bounds_at(place_of(bounds, monitor), both, default_size), bounds);
}

TEST(Place, FitsWhatIsLeftOfTheScreens)
{
    const std::array<std::pair<store::Place, Rect>, 4> cases{{
        // Its monitor is gone: the same corner of the first one, at that one's scale.
        {{1920, 0, 1, 1, 600, 400}, {{1320, 680}, {600, 400}}},
        {{0, 0, 0.5, 0.5, 5000, 5000}, laptop.work_area},
        {{0, 0, 0.5, 0, 0, 0}, {{680, 40}, default_size}},
        {{0, 0, NAN, 0, 600, 400}, {{0, 40}, {600, 400}}},
    }};
    for (const auto& [place, bounds] : cases)
        EXPECT_EQ(bounds_at(place, std::array{laptop}, default_size), bounds);
    EXPECT_EQ(bounds_at({}, {}, default_size), std::nullopt);
    EXPECT_EQ(place_of({{-50, 40}, {2500, 400}}, laptop).x, 0);
}

TEST(Centring, KeepsTheWindowInTheWorkArea)
{
    EXPECT_EQ(centred_over({{100, 100}, {600, 600}}, {400, 301}, laptop.work_area), (Point{200, 249}));
    EXPECT_EQ(centred_over({{1700, -300}, {600, 600}}, {400, 300}, laptop.work_area), (Point{1520, 40}));
    EXPECT_EQ(centred_over({{100, 100}, {600, 600}}, {2000, 300}, laptop.work_area).x, 0);
}

TEST(HeldOnScreen, BringsBackWhatStandsOffTheMonitorsAndLeavesTheRest)
{
    const Monitor left_of_laptop{.area = {{-1280, 100}, {1280, 720}}, .work_area = {{-1280, 100}, {1280, 720}}};
    const std::array layout{laptop, left_of_laptop};
    const std::array<std::pair<Rect, Rect>, 7> cases{{
        // Whole on one monitor, or across the two where they meet: left alone.
        {{{300, 200}, {560, 560}}, {{300, 200}, {560, 560}}},
        {{{-200, 200}, {560, 560}}, {{-200, 200}, {560, 560}}},
        // On a monitor that was unplugged beyond the laptop's right edge: the laptop's right edge.
        {{{2500, 300}, {560, 560}}, {{1360, 300}, {560, 560}}},
        // Mostly off the bottom of the laptop, and under its panel.
        {{{100, 900}, {560, 560}}, {{100, 520}, {560, 560}}},
        {{{100, 10}, {560, 560}}, {{100, 40}, {560, 560}}},
        // Mostly on the monitor at the left, it goes whole onto that one, at most as large.
        {{{-1000, 50}, {900, 900}}, {{-1000, 100}, {900, 720}}},
        // Far above both, nearest to the one at the left.
        {{{-2000, -5000}, {400, 300}}, {{-1280, 100}, {400, 300}}},
    }};
    for (const auto& [bounds, held] : cases) {
        EXPECT_EQ(held_on_screen(bounds, layout), held) << bounds.origin.x << "," << bounds.origin.y;
        EXPECT_EQ(lies_within(bounds, layout), held == bounds);
    }
    EXPECT_EQ(held_on_screen({{5000, 5000}, {10, 10}}, {}), (Rect{{5000, 5000}, {10, 10}}));
}

TEST(ShortOfCovering, StandsWithinTheWorkAreaAsFarAsTheLeastSizeLets)
{
    const Monitor netbook{.area = {{0, 0}, {1024, 600}}, .work_area = {{0, 0}, {1024, 600}}};
    const std::array<std::tuple<Size, Rect>, 3> cases{{
        {{440, 420}, {{64, 64}, {896, 472}}},
        // At double text the least height takes all of the monitor, and the width still leaves it.
        {{880, 600}, {{64, 0}, {896, 600}}},
        {{1024, 600}, netbook.area},
    }};
    for (const auto& [least, bounds] : cases)
        EXPECT_EQ(short_of_covering(netbook, least, 64), bounds);
    EXPECT_EQ(short_of_covering(laptop, {440, 420}, 32), (Rect{{32, 72}, {1856, 976}}));
}

TEST(SteppingAside, HidesNoWindowWhollyAndStaysInTheWorkArea)
{
    constexpr Size alert{400, 404};
    const Rect work = laptop.work_area;
    const Point middle = centred_over(work, alert, work);
    EXPECT_EQ(stepped_aside(middle, alert, {}, work, 32), middle);
    // Each that comes steps past those that stand where it would, also those moved by less than half a step.
    std::vector<Point> taken{middle};
    EXPECT_EQ(stepped_aside(middle, alert, taken, work, 32), (Point{middle.x + 32, middle.y + 32}));
    taken.push_back({middle.x + 40, middle.y + 20});
    EXPECT_EQ(stepped_aside(middle, alert, taken, work, 32), (Point{middle.x + 64, middle.y + 64}));
    // Fifty at once: each stands apart from all the others, within the work area.
    taken.clear();
    for (int count = 0; count < 50; ++count) {
        const auto place = stepped_aside(middle, alert, taken, work, 32);
        for (const auto other : taken)
            EXPECT_TRUE(std::abs(other.x - place.x) >= 16 || std::abs(other.y - place.y) >= 16) << count;
        EXPECT_TRUE(lies_within({place, alert}, std::array{laptop})) << count;
        taken.push_back(place);
    }
    // A work area that holds it just once: there is nowhere else.
    EXPECT_EQ(stepped_aside({0, 40}, {1920, 1040}, std::array{Point{0, 40}}, work, 32), (Point{0, 40}));
    // Ten alerts at double text on a small screen, where the steps soon come round: none stands on another.
    const Rect small{{0, 0}, {1366, 768}};
    constexpr Size large{800, 652};
    taken.clear();
    for (int count = 0; count < 10; ++count) {
        const auto place = stepped_aside(centred_over(small, large, small), large, taken, small, 64);
        for (const auto other : taken)
            EXPECT_TRUE(std::abs(other.x - place.x) >= 32 || std::abs(other.y - place.y) >= 32) << count;
        taken.push_back(place);
    }
}

TEST(Growing, KeepsTheTopWhereItCanAndElseMovesUpAsFarAsItMust)
{
    const std::array<std::tuple<Rect, int, Rect>, 5> cases{{
        {{{100, 200}, {400, 500}}, 700, {{100, 200}, {400, 700}}},
        {{{100, 200}, {400, 500}}, 1000, {{100, 80}, {400, 1000}}},
        {{{100, 900}, {400, 500}}, 300, {{100, 780}, {400, 300}}},
        // Taller than the work area, it fills it.
        {{{100, 200}, {400, 500}}, 1200, {{100, 40}, {400, 1040}}},
        // A window that shrinks stays where it is.
        {{{100, 600}, {400, 480}}, 200, {{100, 600}, {400, 200}}},
    }};
    for (const auto& [bounds, height, grown] : cases)
        EXPECT_EQ(grown_within(bounds, height, laptop.work_area), grown);
}

TEST(PopupPlace, IsUnderItsControlOrElseAbove)
{
    const PopupRequest request{.anchor = {10, 80, 90, 100.5}, .width = 200, .height = 300};
    const auto at = [&](Point form, const Monitor& monitor) {
        return popup_origin(request, popup_size(request, monitor.scale), form, monitor);
    };
    EXPECT_EQ(at({2000, 100}, beside), (Point{2015, 100 + 151 + 6}));
    EXPECT_EQ(at({1800, 700}, laptop), (Point{1720, 700 + 80 - 4 - 300}));
    EXPECT_EQ(popup_origin(request, {2500, 1000}, {500, 100}, laptop), (Point{0, 40}));
    EXPECT_EQ(popup_size({}, 1.5), (Size{1, 1}));
}

} // namespace
} // namespace tavix::windows
