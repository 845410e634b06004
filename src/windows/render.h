#pragma once

#include "desktop/image.h"

#include <initializer_list>
#include <string_view>

namespace tavix::windows {

/// Draws the program's own SVG pictures, one over the other, into a square of `size` pixels.
desktop::Image render_icon_svgs(int size, std::initializer_list<std::string_view> pictures);

} // namespace tavix::windows
