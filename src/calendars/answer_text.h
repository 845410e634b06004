#pragma once

#include "base/http.h"
#include "base/utf8.h"

#include <string>

namespace tavix::calendars {

/// A status with its standard phrase in the current language, "404 Not Found", "404 Nicht gefunden"; a number
/// without a phrase there stands alone.
std::string status_text(int status);

/// The body decoded by its byte-order mark or the charset of its Content-Type (read as `charsets::decoded` reads
/// it), else as UTF-8 by `as_utf8`, as also where that charset is one that ICU can't read. Bytes that mean nothing
/// there become U+FFFD. A body that `is_utf8` takes for UTF-8 is read as UTF-8 whatever charset is named.
std::string body_text(const http::Response& answer, std::string (*as_utf8)(std::string_view) = utf8::repaired,
                      bool (*is_utf8)(std::string_view) = utf8::is_valid);

} // namespace tavix::calendars
