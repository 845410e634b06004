#pragma once

#include <array>
#include <cstdint>

namespace tavix::commands {

/// The occurrences of a repeating item that an edit, a move or a deletion applies to.
enum class Scope : std::uint8_t { This, Following, All };

constexpr auto json_names(Scope)
{
    return std::array{"This", "Following", "All"};
}

} // namespace tavix::commands
