/*
 * Draws the program's icon and the tray menu's line drawings from embedded SVGs, at the pixel size
 * asked for. A count above 0 adds a badge as a second SVG in the same rendering.
 */
#include "windows/icons.h"

#include "embedded/icons.h"
#include "windows/badge.h"
#include "windows/render.h"

#include <algorithm>

namespace tavix::windows {

namespace {

/// Below this size the drawing with fewer and bolder shapes is used.
constexpr int smallest_detailed = 48;

std::string_view picture(std::string_view name)
{
    return embedded::icons().find(name).value();
}

std::vector<desktop::Image> in_window_sizes(std::size_t count)
{
    return {program_icon(16, count), program_icon(32, count), program_icon(48, count), program_icon(128, count)};
}

} // namespace

desktop::Image program_icon(int size, std::size_t count)
{
    const auto icon = picture(size < smallest_detailed ? "tavix-small.svg" : "tavix.svg");
    return count == 0 ? render_icon_svgs(size, {icon}) : render_icon_svgs(size, {icon, badge_svg(size, count)});
}

std::vector<desktop::Image> window_icon(std::size_t count)
{
    // The icons without a count are drawn once, at the first call, and copied from then on.
    static const auto plain = in_window_sizes(0);
    return count == 0 ? plain : in_window_sizes(count);
}

desktop::Image menu_icon(std::string_view name, int size, Ink ink)
{
    auto image = render_icon_svgs(size, {picture(name)});
    // Only red, green and blue are overwritten; the fourth byte, alpha, still carries the shape.
    for (auto pixel = image.rgba.begin(); pixel != image.rgba.end(); pixel += 4)
        std::fill_n(pixel, 3, ink == Ink::White ? 0xFF : 0x00);
    return image;
}

} // namespace tavix::windows
