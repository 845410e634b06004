#pragma once

#include <cstdint>
#include <vector>

namespace tavix::desktop {

/// A square picture: rows from the top, four bytes a pixel (red, green, blue, straight alpha).
struct Image {
    int size = 0;
    std::vector<std::uint8_t> rgba;

    bool operator==(const Image&) const = default;
};

} // namespace tavix::desktop
