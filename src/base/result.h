#pragma once

#include <fmt/core.h>

#include <expected>
#include <string>
#include <type_traits>
#include <utility>

namespace tavix {

/// Why something failed, in words that can be shown or logged as they are.
struct Error {
    std::string text;
    /// The system's error number, where the system refused.
    int system_code = 0;

    bool operator==(const Error&) const = default;
};

/// A value, or the reason why there is none.
template <typename T>
using Result = std::expected<T, Error>;

/// The failure of any Result: `return fail("no such item");`
[[nodiscard]] inline std::unexpected<Error> fail(std::string_view text)
{
    return std::unexpected(Error{std::string(text)});
}

/// A failure with a formatted text: `return fail("{}: {}", path, reason);`
template <typename First, typename... Rest>
[[nodiscard]] std::unexpected<Error> fail(fmt::format_string<First, Rest...> format, First&& first, Rest&&... rest)
{
    return std::unexpected(Error{fmt::format(format, std::forward<First>(first), std::forward<Rest>(rest)...)});
}

namespace detail {

template <typename T, typename E>
T unwrap(std::expected<T, E>&& result)
{
    if constexpr (!std::is_void_v<T>)
        return *std::move(result);
}

} // namespace detail

} // namespace tavix

/// Gives the value of a std::expected, or returns its error from the calling function.
#define TRY(...)                                                                                                       \
    ({                                                                                                                 \
        auto try_result = (__VA_ARGS__);                                                                               \
        if (!try_result) [[unlikely]]                                                                                  \
            return std::unexpected(std::move(try_result).error());                                                     \
        ::tavix::detail::unwrap(std::move(try_result));                                                                \
    })
