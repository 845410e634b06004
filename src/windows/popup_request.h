#pragma once

#include <array>

namespace tavix::windows {

/// Where the form's pop-up goes, in the pages' CSS pixels.
struct PopupRequest {
    /// Left, top, right and bottom of the control that opened it, inside the form.
    std::array<double, 4> anchor{};
    double width = 0;
    double height = 0;
};

} // namespace tavix::windows
