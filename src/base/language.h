#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace tavix {

/// The languages of the user interface. Tables with a row per language follow this order.
enum class Language : std::uint8_t {
    English,
    Thai,
    Japanese,
    SimplifiedChinese,
    TraditionalChinese,
    Korean,
    Spanish,
    Portuguese,
    French,
    German,
    Hindi,
    Arabic,
};

/// The codes by which the settings and the pages name the languages.
inline constexpr std::array<std::string_view, 12> language_codes{
    "en", "th", "ja", "zh-CN", "zh-TW", "ko", "es", "pt-BR", "fr", "de", "hi", "ar",
};

constexpr std::string_view language_code(Language language)
{
    return language_codes[std::to_underlying(language)];
}

/// The language with exactly that code.
constexpr std::optional<Language> language_from_code(std::string_view code)
{
    for (std::size_t index = 0; index < language_codes.size(); ++index) {
        if (language_codes[index] == code) {
            return static_cast<Language>(index);
        }
    }
    return std::nullopt;
}

} // namespace tavix
