#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

/// Every std::string that holds text holds UTF-8. Bytes from outside are checked or repaired on the way in.
namespace tavix::utf8 {

inline constexpr char32_t replacement = U'\uFFFD';
inline constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

/// The offset of the first byte that is no part of a well-formed character.
std::optional<std::size_t> first_fault(std::string_view bytes);

inline bool is_valid(std::string_view bytes)
{
    return !first_fault(bytes);
}

/// The bytes as text, with U+FFFD for each ill-formed sequence.
std::string repaired(std::string_view bytes);

/// The bytes as text, with each byte of an ill-formed sequence read as the character that it stands for
/// in Windows-1252, which is what programs that write Latin-1 text mean by it.
std::string repaired_as_windows_1252(std::string_view bytes);

/// The character that starts at `offset` (U+FFFD when ill-formed); moves `offset` past it.
char32_t next(std::string_view text, std::size_t& offset);

/// The character that ends at `offset`; moves `offset` to its start.
char32_t previous(std::string_view text, std::size_t& offset);

void append(std::string& text, char32_t character);

/// The number of characters (code points).
std::size_t length(std::string_view text);

/// The first `count` characters, or all of a shorter text.
std::string_view prefix(std::string_view text, std::size_t count);

/// The text without the byte-order marks at its start.
std::string_view without_marks(std::string_view text);

} // namespace tavix::utf8
