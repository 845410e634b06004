/*
 * Works out where windows go, in whole pixels, from the rectangles and monitors passed in; it
 * moves no window and keeps no state, so callers apply the results. place_of turns bounds into a
 * place that can be kept, and bounds_at turns it back for the monitors there are then.
 * held_on_screen leaves alone a window that lies whole on the monitors and otherwise pulls it into
 * one of them. Several functions share kept_inside, which puts a window too large for the work
 * area at that area's left or top edge.
 */
#include "windows/placement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace tavix::windows {

namespace {

using desktop::Monitor;
using desktop::Point;
using desktop::Rect;
using desktop::Size;

constexpr double popup_gap = 4;

/// The nearest pixel. No screen is larger than the limit, and under it no sum can overflow.
int pixels(double value)
{
    constexpr double limit = 32767;
    // NaN is caught first, since clamp would let it through and lround has no defined result for
    // it.
    return std::isnan(value) ? 0 : static_cast<int>(std::lround(std::clamp(value, -limit, limit)));
}

double share_of_room(int offset, int room)
{
    // A window as large as the work area leaves no room to divide by, so its share is 0. With 1200
    // pixels of room, an offset of 300 gives 0.25.
    return room >= 1 ? std::clamp(static_cast<double>(offset) / room, 0.0, 1.0) : 0.0;
}

/// Pulls a window back inside a span; one that is too long starts where the span does.
int kept_inside(int position, int length, int span_start, int span_length)
{
    // The inner max keeps the upper bound from falling below the lower, which clamp doesn't allow.
    // In a span of 1920 from 0, a length of 400 at 1800 is pulled back to 1520.
    return std::clamp(position, span_start, std::max(span_start, span_start + span_length - length));
}

long long overlap(const Rect& one, const Rect& other)
{
    const auto along = [](int start, int length, int other_start, int other_length) {
        return std::max(0LL, std::min<long long>(start + length, other_start + other_length) -
                                 std::max<long long>(start, other_start));
    };
    return along(one.origin.x, one.size.width, other.origin.x, other.size.width) *
           along(one.origin.y, one.size.height, other.origin.y, other.size.height);
}

/// How far a point lies from a rectangle, squared.
long long distance_from(Point point, const Rect& rect)
{
    const auto along = [](int at, int start, int length) {
        // The last pixel inside is start + length - 1: for 1920 pixels from 0, 1919 is at distance
        // 0 and 1920 at 1.
        return at < start ? start - at : std::max(0, at - (start + length - 1));
    };
    const long long dx = along(point.x, rect.origin.x, rect.size.width);
    const long long dy = along(point.y, rect.origin.y, rect.size.height);
    return dx * dx + dy * dy;
}

/// The place `offset` beyond `start` within a span, taken round to its start where it would reach past.
int taken_round(int start, int offset, int length, int span_start, int span_length)
{
    // The number of starts at which the length still fits. With a span of 1000 from 0 and a length
    // of 400 it is 601, so start 580 and offset 30 come to 610 and wrap to 9.
    const int room = span_length - length + 1;
    if (room <= 1)
        return span_start;
    const long long from_span =
        static_cast<long long>(kept_inside(start, length, span_start, span_length)) - span_start + offset;
    return span_start + static_cast<int>(from_span % room);
}

} // namespace

store::Place place_of(const Rect& bounds, const Monitor& monitor)
{
    const auto& work = monitor.work_area;
    // Position is kept as a share of the free room and size without the scale, so both carry over
    // to another monitor: 1200 pixels at scale 1.5 are kept as 800.
    return {
        .monitor_left = monitor.area.origin.x,
        .monitor_top = monitor.area.origin.y,
        .x = share_of_room(bounds.origin.x - work.origin.x, work.size.width - bounds.size.width),
        .y = share_of_room(bounds.origin.y - work.origin.y, work.size.height - bounds.size.height),
        .width = bounds.size.width / monitor.scale,
        .height = bounds.size.height / monitor.scale,
    };
}

std::optional<Rect> bounds_at(const store::Place& place, std::span<const Monitor> monitors, Size size)
{
    if (monitors.empty())
        return std::nullopt;
    // A monitor is known again by its top left corner alone; when none has that corner, the first
    // one takes the window.
    const auto saved = std::ranges::find(monitors, Point{place.monitor_left, place.monitor_top},
                                         [](const Monitor& monitor) { return monitor.area.origin; });
    const auto& [area, work, scale] = saved != monitors.end() ? *saved : monitors.front();
    if (place.width > 0 && place.height > 0) {
        size = {std::min(pixels(place.width * scale), work.size.width),
                std::min(pixels(place.height * scale), work.size.height)};
    }
    // Uses the size after it was cut to the work area, for the shares are of the room that this
    // size leaves: 0.25 of 1920 - 800 is 280.
    return Rect{{work.origin.x + pixels(place.x * std::max(0, work.size.width - size.width)),
                 work.origin.y + pixels(place.y * std::max(0, work.size.height - size.height))},
                size};
}

Point centred_over(const Rect& other, Size size, const Rect& work_area)
{
    const int x = other.origin.x + (other.size.width - size.width) / 2;
    const int y = other.origin.y + (other.size.height - size.height) / 2;
    return {kept_inside(x, size.width, work_area.origin.x, work_area.size.width),
            kept_inside(y, size.height, work_area.origin.y, work_area.size.height)};
}

bool lies_within(const Rect& bounds, std::span<const Monitor> monitors)
{
    long long covered = 0;
    for (const auto& monitor : monitors)
        covered += overlap(bounds, monitor.work_area);
    // Summed over the monitors, so a window lying across two adjoining ones still counts as whole.
    return covered >= static_cast<long long>(bounds.size.width) * bounds.size.height;
}

Rect held_on_screen(const Rect& bounds, std::span<const Monitor> monitors)
{
    if (monitors.empty() || lies_within(bounds, monitors))
        return bounds;
    const Point middle{bounds.origin.x + bounds.size.width / 2, bounds.origin.y + bounds.size.height / 2};
    const auto holding = std::ranges::max_element(monitors, [&](const Monitor& one, const Monitor& other) {
        const auto one_overlap = overlap(bounds, one.work_area);
        const auto other_overlap = overlap(bounds, other.work_area);
        if (one_overlap != other_overlap)
            return one_overlap < other_overlap;
        // Reached on equal overlaps, above all when the window is off every monitor and all are 0.
        // The comparison is reversed because max_element must end at the nearest.
        return distance_from(middle, one.area) > distance_from(middle, other.area);
    });
    const auto& work = holding->work_area;
    const Size size{std::min(bounds.size.width, work.size.width), std::min(bounds.size.height, work.size.height)};
    return {{kept_inside(bounds.origin.x, size.width, work.origin.x, work.size.width),
             kept_inside(bounds.origin.y, size.height, work.origin.y, work.size.height)},
            size};
}

Point stepped_aside(Point origin, Size size, std::span<const Point> taken, const Rect& work_area, int step)
{
    step = std::max(1, step);
    // How near the place comes to another window; one less than half a step from it hides nearly all of it.
    const auto nearest = [&](Point place) {
        int least = std::numeric_limits<int>::max();
        for (const auto other : taken)
            least = std::min(least, std::max(std::abs(other.x - place.x), std::abs(other.y - place.y)));
        return least;
    };
    // The steps taken round come back near where they began after some turns: past them, the place that
    // stands farthest from the others.
    const int most_steps = 4 * static_cast<int>(taken.size()) + 4;
    Point farthest = origin;
    int farthest_by = -1;
    for (int steps = 0; steps <= most_steps; ++steps) {
        const Point place{taken_round(origin.x, steps * step, size.width, work_area.origin.x, work_area.size.width),
                          taken_round(origin.y, steps * step, size.height, work_area.origin.y, work_area.size.height)};
        const int by = nearest(place);
        // Half a step, rounded up, so a step of 1 still refuses a spot already taken. With nothing
        // taken, the first place passes at once.
        if (by >= (step + 1) / 2)
            return place;
        if (by > farthest_by) {
            farthest = place;
            farthest_by = by;
        }
    }
    return farthest;
}

Rect grown_within(const Rect& bounds, int height, const Rect& work_area)
{
    height = std::min(height, std::max(1, work_area.size.height));
    const int bottom = work_area.origin.y + work_area.size.height;
    // Grows downwards until the bottom edge is met, then moves up: top 700 and height 500 in an
    // area ending at 1040 give top 540.
    const int top = std::max(work_area.origin.y, std::min(bounds.origin.y, bottom - height));
    return {{bounds.origin.x, top}, {bounds.size.width, height}};
}

Rect short_of_covering(const Monitor& monitor, Size least, int inset)
{
    const auto& [origin, room] = monitor.work_area;
    // The least length wins over the inset but is itself cut to the whole: 1920 with inset 32
    // gives 1856, with a least of 1900 it gives 1900, and with 2000 it stays 1920.
    const auto length = [inset](int whole, int least) { return std::max(std::min(least, whole), whole - 2 * inset); };
    const Size size{length(room.width, least.width), length(room.height, least.height)};
    return {{origin.x + (room.width - size.width) / 2, origin.y + (room.height - size.height) / 2}, size};
}

Size popup_size(const PopupRequest& request, double scale)
{
    return {std::max(1, pixels(request.width * scale)), std::max(1, pixels(request.height * scale))};
}

Point popup_origin(const PopupRequest& request, Size size, Point form, const Monitor& monitor)
{
    const auto& [left, top, right, bottom] = request.anchor;
    const auto& [area, work, scale] = monitor;
    const int gap = pixels(popup_gap * scale);
    // The anchor is relative to the form and unscaled. The popup goes below it, or above when it
    // would pass the work area's bottom; if that is too high, it starts at the area's top and may
    // cover the anchor.
    int y = form.y + pixels(bottom * scale) + gap;
    if (y + size.height > work.origin.y + work.size.height)
        y = std::max(work.origin.y, form.y + pixels(top * scale) - gap - size.height);
    return {kept_inside(form.x + pixels(left * scale), size.width, work.origin.x, work.size.width), y};
}

} // namespace tavix::windows
