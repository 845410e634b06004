/*
 * Cuts, compares and maps UTF-8 text. The cutting functions mostly return views into the caller's
 * text, which must outlive them, and step through it by whole characters with utf8::next and
 * utf8::previous, which move an offset. Case mapping takes a bytewise path for pure ASCII and goes
 * to ICU for the rest; where ICU fails, callers get a simpler result instead of an error.
 */
#include "base/text.h"

#include "base/utf8.h"

#include <unicode/brkiter.h>
#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace tavix::text {

namespace {

constexpr char to_ascii_lower(char byte)
{
    return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
}

constexpr char to_ascii_upper(char byte)
{
    return byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 'a' + 'A') : byte;
}

bool is_ascii(std::string_view text)
{
    return std::ranges::all_of(text, [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

// With the ASCII mappings this is sound for UTF-8 too: the bytes of longer characters are all 0x80
// or above and pass unchanged.
std::string map_bytes(std::string_view text, char (*mapping)(char))
{
    std::string mapped(text);
    std::ranges::transform(mapped, mapped.begin(), mapping);
    return mapped;
}

using CaseMapping = void (*)(const char*, std::uint32_t, icu::StringPiece, icu::ByteSink&, icu::Edits*, UErrorCode&);

std::string map_case(std::string_view text, CaseMapping mapping)
{
    std::string mapped;
    icu::StringByteSink<std::string> sink(&mapped);
    auto status = U_ZERO_ERROR;
    mapping("", 0, {text.data(), static_cast<std::int32_t>(text.size())}, sink, nullptr, status);
    // On failure the sink may hold part of the result, so the text is given back unmapped.
    return U_SUCCESS(status) ? mapped : std::string(text);
}

} // namespace

bool is_space(char32_t character)
{
    if (character < 0x80)
        return character == ' ' || (character >= '\t' && character <= '\r');
    // Counts the no-break space U+00A0 and the ideographic space U+3000, for example.
    return u_isUWhiteSpace(static_cast<UChar32>(character));
}

bool all_digits(std::string_view text)
{
    return !text.empty() && std::ranges::all_of(text, is_digit);
}

std::string_view trim(std::string_view text)
{
    return trim_end(trim_start(text));
}

std::string_view trim_start(std::string_view text)
{
    // The offset goes back to 0 after each cut because the text now begins at the next character.
    // For " a" it moves to 1, one byte is removed, and the letter then ends the loop.
    for (std::size_t offset = 0; !text.empty() && is_space(utf8::next(text, offset)); offset = 0)
        text.remove_prefix(offset);
    return text;
}

std::string_view trim_end(std::string_view text)
{
    // No reset is needed here: after a cut, the offset is the new end of the text.
    for (auto offset = text.size(); offset > 0 && is_space(utf8::previous(text, offset));)
        text = text.substr(0, offset);
    return text;
}

// Gives one piece more than there are separators: "a,,b" gives "a", "" and "b", and an empty text
// gives one empty piece.
std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    while (const auto halves = split_once(text, separator)) {
        pieces.push_back(halves->first);
        text = halves->second;
    }
    pieces.push_back(text);
    return pieces;
}

// Cuts at the first separator and drops it: "a=b=c" gives "a" and "b=c".
std::optional<std::pair<std::string_view, std::string_view>> split_once(std::string_view text, char separator)
{
    const auto at = text.find(separator);
    if (at == std::string_view::npos)
        return std::nullopt;
    return std::pair{text.substr(0, at), text.substr(at + 1)};
}

std::vector<std::string_view> words(std::string_view text)
{
    std::vector<std::string_view> found;
    for (text = trim_start(text); !text.empty(); text = trim_start(text)) {
        std::size_t end = 0;
        // `end` follows `offset` only once the character proves not to be a space. In "ab c" the
        // offset reaches 3 past the space while `end` stays at 2. As the text was trimmed, each
        // word has at least one character and the outer loop advances.
        for (auto offset = end; end < text.size() && !is_space(utf8::next(text, offset));)
            end = offset;
        found.push_back(text.substr(0, end));
        text.remove_prefix(end);
    }
    return found;
}

// Unlike split(), a final line break opens no further line: "a\r\n\nb\n" gives "a", "" and "b".
std::vector<std::string_view> lines(std::string_view text)
{
    std::vector<std::string_view> found;
    while (auto halves = split_once(text, '\n')) {
        if (halves->first.ends_with('\r'))
            halves->first.remove_suffix(1);
        found.push_back(halves->first);
        text = halves->second;
    }
    if (!text.empty())
        found.push_back(text);
    return found;
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to)
{
    std::string replaced;
    // An empty `from` would be found at 0 forever, so it leaves the text as it is. The search goes
    // on after each match, never inside a replacement: "aa" to "b" turns "aaa" into "ba".
    for (auto at = text.find(from); !from.empty() && at != std::string_view::npos; at = text.find(from)) {
        replaced.append(text.substr(0, at)).append(to);
        text.remove_prefix(at + from.size());
    }
    replaced += text;
    return replaced;
}

std::string stating_direction(std::string_view text, bool right_to_left)
{
    if (text.empty())
        return {};
    // As the desktops' layouts look for it: the first strong letter, an isolate's contents not set aside, and an
    // embedding or an override, as a title pasted from an older program may begin, counted as of its direction.
    std::optional<bool> runs_right_to_left;
    for (std::size_t offset = 0; offset < text.size() && !runs_right_to_left;) {
        switch (u_charDirection(static_cast<UChar32>(utf8::next(text, offset)))) {
        case U_LEFT_TO_RIGHT:
        case U_LEFT_TO_RIGHT_EMBEDDING:
        case U_LEFT_TO_RIGHT_OVERRIDE: runs_right_to_left = false; break;
        case U_RIGHT_TO_LEFT:
        case U_RIGHT_TO_LEFT_ARABIC:
        case U_RIGHT_TO_LEFT_EMBEDDING:
        case U_RIGHT_TO_LEFT_OVERRIDE: runs_right_to_left = true; break;
        default: break;
        }
    }
    // An empty optional equals neither direction, so a text without strong characters, such as
    // "123", gets a mark as well.
    if (runs_right_to_left == right_to_left)
        return std::string(text);
    return std::string(right_to_left ? "\u200F" : "\u200E") + std::string(text);
}

std::string_view shortened(std::string_view text, std::size_t most)
{
    const auto cut = utf8::prefix(text, most);
    if (cut.size() == text.size())
        return cut;
    auto status = U_ZERO_ERROR;
    const std::unique_ptr<UText, decltype(&utext_close)> walked(
        utext_openUTF8(nullptr, text.data(), static_cast<std::int64_t>(text.size()), &status), utext_close);
    // ICU calls do nothing once the status is a failure, so one check covers both. The iterator is
    // declared after the UText it reads, and so is destroyed before it.
    const std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status))
        return cut;
    characters->setText(walked.get(), status);
    // The UText is over UTF-8, so the iterator's positions are byte offsets, as the view's are.
    const auto at = static_cast<std::int32_t>(cut.size());
    if (U_FAILURE(status) || characters->isBoundary(at))
        return cut;
    const auto before = characters->preceding(at);
    // At 0 the first visible character alone is longer than the cut; splitting it is preferred to
    // returning nothing.
    return before > 0 ? text.substr(0, static_cast<std::size_t>(before)) : cut;
}

std::string lower(std::string_view text)
{
    return is_ascii(text) ? ascii_lower(text) : map_case(text, icu::CaseMap::utf8ToLower);
}

// The length may change: "straße" becomes "STRASSE".
std::string upper(std::string_view text)
{
    return is_ascii(text) ? ascii_upper(text) : map_case(text, icu::CaseMap::utf8ToUpper);
}

// A key for comparing names, not for showing them. Case and compatibility forms fold together:
// "Straße" gives "strasse", the same as "STRASSE" does by the ASCII path, and full-width letters
// become plain ones.
std::string name_key(std::string_view text)
{
    if (is_ascii(text))
        return ascii_lower(text);
    auto status = U_ZERO_ERROR;
    const auto* const folding = icu::Normalizer2::getNFKCCasefoldInstance(status);
    std::string key;
    icu::StringByteSink<std::string> sink(&key);
    if (U_SUCCESS(status))
        folding->normalizeUTF8(0, {text.data(), static_cast<std::int32_t>(text.size())}, sink, nullptr, status);
    return U_SUCCESS(status) ? key : lower(text);
}

std::string ascii_lower(std::string_view text)
{
    return map_bytes(text, to_ascii_lower);
}

std::string ascii_upper(std::string_view text)
{
    return map_bytes(text, to_ascii_upper);
}

bool equal_ignoring_ascii_case(std::string_view left, std::string_view right)
{
    return std::ranges::equal(left, right, {}, to_ascii_lower, to_ascii_lower);
}

bool starts_with_ignoring_ascii_case(std::string_view text, std::string_view start)
{
    // substr() stops at the end of the text, so a text shorter than `start` compares unequal by
    // its length.
    return equal_ignoring_ascii_case(text.substr(0, start.size()), start);
}

} // namespace tavix::text
