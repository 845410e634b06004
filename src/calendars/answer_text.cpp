#include "calendars/answer_text.h"

#include "base/charsets.h"
#include "base/text.h"
#include "base/utf8.h"
#include "labels/translate.h"

#include <algorithm>
#include <array>
#include <optional>

namespace tavix::calendars {
namespace {

// clang-format off
constexpr auto reason_phrases = std::to_array<std::pair<int, std::string_view>>({
    {100, "Continue"}, {101, "Switching Protocols"}, {102, "Processing"},
    {200, "OK"}, {201, "Created"}, {202, "Accepted"}, {203, "Non-Authoritative Information"},
    {204, "No Content"}, {205, "Reset Content"}, {206, "Partial Content"}, {207, "Multi-Status"},
    {208, "Already Reported"}, {226, "IM Used"},
    {300, "Multiple Choices"}, {301, "Moved Permanently"}, {302, "Found"}, {303, "See Other"},
    {304, "Not Modified"}, {305, "Use Proxy"}, {307, "Temporary Redirect"}, {308, "Permanent Redirect"},
    {400, "Bad Request"}, {401, "Unauthorized"}, {402, "Payment Required"}, {403, "Forbidden"},
    {404, "Not Found"}, {405, "Method Not Allowed"}, {406, "Not Acceptable"},
    {407, "Proxy Authentication Required"}, {408, "Request Timeout"}, {409, "Conflict"}, {410, "Gone"},
    {411, "Length Required"}, {412, "Precondition Failed"}, {413, "Payload Too Large"}, {414, "URI Too Long"},
    {415, "Unsupported Media Type"}, {416, "Range Not Satisfiable"}, {417, "Expectation Failed"},
    {418, "I'm a teapot"}, {421, "Misdirected Request"}, {422, "Unprocessable Entity"}, {423, "Locked"},
    {424, "Failed Dependency"}, {425, "Too Early"}, {426, "Upgrade Required"}, {428, "Precondition Required"},
    {429, "Too Many Requests"}, {431, "Request Header Fields Too Large"}, {451, "Unavailable For Legal Reasons"},
    {500, "Internal Server Error"}, {501, "Not Implemented"}, {502, "Bad Gateway"}, {503, "Service Unavailable"},
    {504, "Gateway Timeout"}, {505, "HTTP Version Not Supported"}, {506, "Variant Also Negotiates"},
    {507, "Insufficient Storage"}, {508, "Loop Detected"}, {510, "Not Extended"},
    {511, "Network Authentication Required"},
});

// The statuses that calendars' servers give most, whose phrases each language words. Another status keeps its English
// phrase only in English: set into a sentence of another language it would say nothing to most who read it, so the
// number stands alone there.
constexpr auto worded_phrases = std::to_array<std::pair<int, std::string_view>>({
    {304, "Not Modified|an answer's status"}, {400, "Bad Request|an answer's status"},
    {401, "Unauthorized|an answer's status"}, {403, "Forbidden|an answer's status"},
    {404, "Not Found|an answer's status"}, {408, "Request Timeout|an answer's status"},
    {410, "Gone|an answer's status"}, {429, "Too Many Requests|an answer's status"},
    {500, "Internal Server Error|an answer's status"}, {502, "Bad Gateway|an answer's status"},
    {503, "Service Unavailable|an answer's status"}, {504, "Gateway Timeout|an answer's status"},
});
// clang-format on

std::optional<std::string_view> phrase_of(int status)
{
    if (const auto* found = std::ranges::find(worded_phrases, status, &std::pair<int, std::string_view>::first);
        found != worded_phrases.end())
        return labels::tr(found->second);
    const auto* found = std::ranges::find(reason_phrases, status, &std::pair<int, std::string_view>::first);
    if (found == reason_phrases.end() || labels::current_language() != Language::English)
        return std::nullopt;
    return found->second;
}

std::string declared_charset(const http::Response& answer)
{
    const auto content_type = text::ascii_lower(answer.header("content-type").value_or(""));
    for (const auto parameter : text::split(content_type, ';')) {
        if (const auto halves = text::split_once(parameter, '='); halves && text::trim(halves->first) == "charset")
            return text::replace_all(text::trim(halves->second), "\"", "");
    }
    return {};
}

/// The charset to read the body in; none for UTF-8.
std::optional<std::string> other_charset(const http::Response& answer, bool (*is_utf8)(std::string_view))
{
    // What the body's first bytes tell wins over any charset named, as in a browser.
    const std::string_view body = answer.body;
    if (const auto utf16 = charsets::utf16_by_start(body))
        return std::string(*utf16);
    if (body.starts_with(utf8::byte_order_mark))
        return std::nullopt;
    // Many servers name a charset of their own for every text they send. Bytes of another charset are hardly ever
    // UTF-8 too, and UTF-8 is what calendars are written in.
    if (is_utf8(body))
        return std::nullopt;
    return declared_charset(answer);
}

} // namespace

std::string status_text(int status)
{
    const auto phrase = phrase_of(status);
    return phrase ? labels::trf("{0} {1}|a status and its phrase", status, *phrase) : std::to_string(status);
}

std::string body_text(const http::Response& answer, std::string (*as_utf8)(std::string_view),
                      bool (*is_utf8)(std::string_view))
{
    const auto charset = other_charset(answer, is_utf8);
    auto decoded = charset ? charsets::decoded(answer.body, *charset) : std::nullopt;
    return decoded ? *std::move(decoded) : as_utf8(answer.body);
}

} // namespace tavix::calendars
