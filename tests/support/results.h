#pragma once

#include "base/json.h"
#include "base/result.h"

#include <ostream>
#include <source_location>
#include <stdexcept>

namespace tavix::test {

/// The value of a result that must have succeeded; otherwise the test fails with the error's text.
template <typename T, typename E>
T must(std::expected<T, E> result, std::source_location where = std::source_location::current())
{
    if (!result)
        throw std::runtime_error(fmt::format("{}:{}: {}", where.file_name(), where.line(), result.error().text));
    return detail::unwrap(std::move(result));
}

/// The text of a result's error, for comparing.
template <typename T, typename E>
std::string error_of(const std::expected<T, E>& result)
{
    return result ? "(no error)" : result.error().text;
}

} // namespace tavix::test

namespace tavix::json {

/// Lets GoogleTest show values.
inline void PrintTo(const Value& value, std::ostream* out) // NOLINT(readability-identifier-naming)
{
    *out << to_text(value);
}

} // namespace tavix::json
