#include "base/charsets.h"

#include "base/text.h"

#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <utility>

namespace tavix::charsets {
namespace {

// clang-format off
/// The names that browsers give charsets where ICU's own table reads them otherwise, each row ICU's converter and
/// the names, in lower case, that stand for it there. The names of older charsets stand for the larger ones that
/// extend them, as GB 2312's for GBK and GBK's for GB18030, since their letters come under the older name; the rest
/// are names that ICU doesn't know.
constexpr auto web_names = std::to_array<std::pair<std::string_view, std::string_view>>({
    {"windows-1252", "ansi_x3.4-1968 ascii cp819 csisolatin1 ibm819 iso-8859-1 iso-ir-100 iso8859-1 iso88591 "
                     "iso_8859-1 iso_8859-1:1987 l1 latin1 us-ascii x-cp1252"},
    {"windows-1254", "csisolatin5 iso-8859-9 iso-ir-148 iso8859-9 iso88599 iso_8859-9 iso_8859-9:1989 l5 latin5 "
                     "x-cp1254"},
    {"windows-874", "dos-874 iso-8859-11 iso8859-11 iso885911"},
    {"GB18030", "chinese csgb2312 csiso58gb231280 gb2312 gb_2312 gb_2312-80 gbk iso-ir-58 x-gbk"},
    {"windows-949", "cseuckr euc-kr"},
    {"windows-1250", "x-cp1250"}, {"windows-1251", "x-cp1251"}, {"windows-1253", "x-cp1253"},
    {"windows-1255", "x-cp1255"}, {"windows-1256", "x-cp1256"}, {"windows-1257", "x-cp1257"},
    {"windows-1258", "x-cp1258"},
    {"Big5", "cn-big5 x-x-big5"},
    {"KOI8-R", "koi"},
    {"ISO-8859-6", "csiso88596e csiso88596i"},
    {"ISO-8859-8", "csiso88598e csiso88598i logical visual"},
    {"x-mac-cyrillic", "x-mac-ukrainian"},
});
// clang-format on

/// ICU's own name of the converter for a charset's name.
const char* converter_of(const std::string& name)
{
    auto status = U_ZERO_ERROR;
    return ucnv_getAlias(name.c_str(), 0, &status);
}

} // namespace

const char* converter_for(std::string_view name)
{
    // As browsers read a name, whatever its case and the blanks around it.
    const auto label = text::ascii_lower(text::trim(name));
    const auto web = std::ranges::find_if(web_names, [&](const auto& row) {
        const auto names = text::split(row.second, ' ');
        return std::ranges::find(names, std::string_view(label)) != names.end();
    });
    // Only names from ICU's own table go on to its converters, never one as a server or a file wrote it.
    return converter_of(web == web_names.end() ? label : std::string(web->first));
}

std::optional<std::string_view> utf16_by_start(std::string_view bytes)
{
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
        return "UTF-16";
    if (bytes.size() >= 2 && (bytes[0] == '\0') != (bytes[1] == '\0'))
        return bytes[0] == '\0' ? "UTF-16BE" : "UTF-16LE";
    return std::nullopt;
}

std::optional<std::string> decoded(std::string_view bytes, std::string_view charset)
{
    const char* const converter = converter_for(charset);
    if (converter == nullptr || converter == std::string_view("UTF-8"))
        return std::nullopt;
    // ICU's table names some converters that its data leaves out, which read nothing.
    const icu::UnicodeString text(bytes.data(), static_cast<std::int32_t>(bytes.size()), converter);
    if (text.isBogus())
        return std::nullopt;
    std::string utf8;
    text.toUTF8String(utf8);
    return utf8;
}

} // namespace tavix::charsets
