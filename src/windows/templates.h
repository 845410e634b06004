#pragma once

#include "desktop/window_system.h"

#include <optional>
#include <string_view>

namespace tavix::windows {

/// How the window with this label is made; none for a label that names no kind of window.
std::optional<desktop::WindowOptions> window_template(std::string_view label);

} // namespace tavix::windows
