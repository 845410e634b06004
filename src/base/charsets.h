#pragma once

#include <optional>
#include <string>
#include <string_view>

// The charsets that texts from elsewhere name, read as browsers read them.

namespace tavix::charsets {

/// ICU's converter for a charset's name, read as browsers read it, whatever its case and the blanks around it; null
/// for a name that neither knows. A name stands for the larger charset that extends it, whose letters servers and
/// programs send under the older name.
const char* converter_for(std::string_view name);

/// The form of UTF-16 that a text's first bytes tell: its byte-order mark, or the zero byte beside a character of
/// ASCII, which tells the byte order of a text without a mark. None for a text that doesn't begin so.
std::optional<std::string_view> utf16_by_start(std::string_view bytes);

/// The bytes of a text in the named charset as UTF-8; nothing for a name that isn't known, one whose converter this
/// ICU lacks, or UTF-8's own.
std::optional<std::string> decoded(std::string_view bytes, std::string_view charset);

} // namespace tavix::charsets
