#pragma once

#include "base/language.h"

#include <array>
#include <concepts>
#include <span>
#include <string>
#include <string_view>

// Every text that the user sees is written in English and looked up by that wording. A key may end
// in "|" and a note on its context ("May|month"), which English leaves out.
namespace tavix::labels {

/// The language of every text made from now on, for the whole process. Applying the settings sets it.
Language current_language();
void set_current_language(Language language);

/// The current language's wording of a key. The result lives as long as the process or, where there is
/// no translation, as long as `key`.
std::string_view tr(std::string_view key);

/// `pattern` with "{0}", "{1}" ... replaced by the values. Other braces stay as they are.
std::string fill_placeholders(std::string_view pattern, std::span<const std::string_view> values);

namespace detail {

inline std::string_view placeholder_text(std::string_view text)
{
    return text;
}

std::string placeholder_text(std::integral auto number)
{
    return std::to_string(number);
}

} // namespace detail

/// `tr`, with the placeholders filled by texts and whole numbers: `trf("{0} of {1}", 2, name)`.
std::string trf(std::string_view key, const auto&... values)
{
    return fill_placeholders(tr(key),
                             std::array<std::string_view, sizeof...(values)>{detail::placeholder_text(values)...});
}

/// `tr(one)` when the count is exactly 1, else `trf(many, count)`.
std::string tr_count(std::int64_t count, std::string_view one, std::string_view many);

} // namespace tavix::labels
