#pragma once

#include <fmt/core.h>

#include <compare>
#include <cstdint>
#include <functional>

namespace tavix {

/// A number that names one kind of thing, so that the compiler catches a mix-up:
/// `using LabelId = Id<struct LabelTag>;`. In JSON and in formatted text it is the bare number.
template <typename Tag, typename Number = std::uint64_t>
struct Id {
    Number value{};

    constexpr Id() = default;
    constexpr explicit Id(Number number)
        : value(number)
    {}

    constexpr auto operator<=>(const Id&) const = default;
};

} // namespace tavix

template <typename Tag, typename Number>
struct std::hash<tavix::Id<Tag, Number>> {
    std::size_t operator()(tavix::Id<Tag, Number> id) const noexcept { return std::hash<Number>{}(id.value); }
};

template <typename Tag, typename Number>
struct fmt::formatter<tavix::Id<Tag, Number>> {
    constexpr auto parse(auto& context) { return context.begin(); }
    auto format(tavix::Id<Tag, Number> id, auto& context) const
    {
        return fmt::format_to(context.out(), "{}", id.value);
    }
};
