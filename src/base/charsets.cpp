#include "base/charsets.h"

#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <utility>

namespace tavix::charsets {
namespace {

/// The charsets that browsers read in place of those whose names they extend.
constexpr auto extended_by = std::to_array<std::pair<std::string_view, std::string_view>>({
    {"ISO-8859-1", "windows-1252"},
    {"US-ASCII", "windows-1252"},
    {"ISO-8859-9", "windows-1254"},
    {"ISO-8859-11", "windows-874"},
    {"GB2312", "GB18030"},
    {"GBK", "GB18030"},
    {"EUC-KR", "windows-949"},
});

/// ICU's own name of the converter for a charset's name.
const char* converter_of(const std::string& name)
{
    auto status = U_ZERO_ERROR;
    return ucnv_getAlias(name.c_str(), 0, &status);
}

} // namespace

const char* converter_for(std::string_view name)
{
    const char* const converter = converter_of(std::string(name));
    if (converter == nullptr)
        return nullptr;
    const auto larger = std::ranges::find_if(extended_by, [&](const auto& pair) {
        const char* const extended = converter_of(std::string(pair.first));
        return extended != nullptr && std::string_view(extended) == converter;
    });
    return larger == extended_by.end() ? converter : larger->second.data();
}

std::optional<std::string> decoded(std::string_view bytes, std::string_view charset)
{
    const char* const converter = converter_for(charset);
    if (converter == nullptr || converter == std::string_view("UTF-8"))
        return std::nullopt;
    std::string text;
    icu::UnicodeString(bytes.data(), static_cast<std::int32_t>(bytes.size()), converter).toUTF8String(text);
    return text;
}

} // namespace tavix::charsets
