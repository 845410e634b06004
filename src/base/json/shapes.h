/*
 * Compile-time tests that sort a C++ type by its JSON shape. Each variable template is false until
 * a partial specialization matches the type, while the two concepts look only at what the type
 * offers.
 */
#pragma once

#include "base/id.h"

#include <array>
#include <concepts>
#include <optional>
#include <string>
#include <utility>

/// The kinds of C++ type that have a JSON shape without declaring one.
namespace tavix::json::shapes {

template <typename T>
inline constexpr bool is_optional = false;
template <typename T>
inline constexpr bool is_optional<std::optional<T>> = true;

template <typename T>
inline constexpr bool is_pair = false;
template <typename First, typename Second>
inline constexpr bool is_pair<std::pair<First, Second>> = true;

template <typename T>
inline constexpr bool is_fixed_array = false;
template <typename T, std::size_t Size>
inline constexpr bool is_fixed_array<std::array<T, Size>> = true;

template <typename T>
inline constexpr bool is_id = false;
template <typename Tag, typename Number>
inline constexpr bool is_id<Id<Tag, Number>> = true;

// A map has begin() and end() too and so also satisfies List, which is why Map has to be tested
// first.
template <typename T>
concept Map = requires { typename T::mapped_type; };

template <typename T>
concept List = requires(const T& list) {
    list.begin();
    list.end();
};

} // namespace tavix::json::shapes
