#include "windows/placement.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <tuple>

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
