#pragma once

#include "desktop/geometry.h"
#include "store/settings_records.h"
#include "windows/popup_request.h"

#include <optional>
#include <span>

// Where windows go: pure geometry, in physical pixels.
namespace tavix::windows {

/// The main window's place in a form that outlives a change of monitors: its position is a share
/// of the room that the work area leaves it.
store::Place place_of(const desktop::Rect& bounds, const desktop::Monitor& monitor);

/// The bounds that a saved place stands for now: on its monitor, or else the first one.
/// `size` applies when the place has none.
std::optional<desktop::Rect> bounds_at(const store::Place& place, std::span<const desktop::Monitor> monitors,
                                       desktop::Size size);

/// Where a window of this size is centred over `other`, as far as the work area lets it.
desktop::Point centred_over(const desktop::Rect& other, desktop::Size size, const desktop::Rect& work_area);

/// Whether the window lies whole within the work areas of these monitors.
bool lies_within(const desktop::Rect& bounds, std::span<const desktop::Monitor> monitors);

/// Where a window goes that must lie whole on the monitors: where it is, if it does; else on the one
/// that holds most of it, or the nearest, as close to where it stands as that monitor's work area lets
/// it, and at most as large. Without monitors it stays as it is.
desktop::Rect held_on_screen(const desktop::Rect& bounds, std::span<const desktop::Monitor> monitors);

/// Where a window of this size goes that would stand at `origin`, so as not to hide any of the
/// windows that stand at `taken`: that place, or the first free one of steps down and to the right,
/// taken round within the work area; where none is free, the one farthest from the others.
desktop::Point stepped_aside(desktop::Point origin, desktop::Size size, std::span<const desktop::Point> taken,
                             const desktop::Rect& work_area, int step);

/// Where a shown window stands at its new height: where it is, or as much higher as it must to end
/// within the work area, and at most as tall as that area.
desktop::Rect grown_within(const desktop::Rect& bounds, int height, const desktop::Rect& work_area);

/// Where a window goes that must not cover the whole of this monitor: within its work area, `inset` short of
/// each edge as far as a window of at least `least` can be, centred. Only where the least size takes all of
/// the monitor does it cover it still.
desktop::Rect short_of_covering(const desktop::Monitor& monitor, desktop::Size least, int inset);

/// The pop-up's size on a monitor of this scale.
desktop::Size popup_size(const PopupRequest& request, double scale);

/// Where the pop-up goes: under its control in the form, or above it when there is no room.
desktop::Point popup_origin(const PopupRequest& request, desktop::Size size, desktop::Point form,
                            const desktop::Monitor& monitor);

} // namespace tavix::windows
