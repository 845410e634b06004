#pragma once

#include "desktop/image.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace tavix::windows {

/// The program's icon, with the count on it when that is above 0.
desktop::Image program_icon(int size, std::size_t count = 0);

/// The same in the sizes that window managers ask for.
std::vector<desktop::Image> window_icon(std::size_t count = 0);

enum class Ink { Black, White };

/// A line drawing for the tray menu: "gear.svg" or "cross.svg".
desktop::Image menu_icon(std::string_view name, int size, Ink ink);

} // namespace tavix::windows
