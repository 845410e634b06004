#pragma once

namespace tavix::desktop {

/// A point on the screen, in physical pixels.
struct Point {
    int x = 0;
    int y = 0;

    bool operator==(const Point&) const = default;
};

/// A size in physical pixels, unless its place says otherwise.
struct Size {
    int width = 0;
    int height = 0;

    bool operator==(const Size&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    bool operator==(const Rect&) const = default;
};

struct Monitor {
    Rect area;
    /// The area without panels and docks.
    Rect work_area;
    /// Physical pixels to one logical pixel.
    double scale = 1.0;

    bool operator==(const Monitor&) const = default;
};

} // namespace tavix::desktop
