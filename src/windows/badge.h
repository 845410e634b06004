#pragma once

#include <cstddef>
#include <string>

namespace tavix::windows {

/// The count as white digits on a red pill, in the top right corner of a picture of `size` pixels.
/// From 100 on it reads "99+".
std::string badge_svg(int size, std::size_t count);

} // namespace tavix::windows
