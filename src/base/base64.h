#pragma once

#include <optional>
#include <string>
#include <string_view>

/// Bytes as text. Decoding is strict: each byte string has exactly one accepted text.
namespace tavix::base64 {

/// The standard alphabet, padded with "=".
std::string encode(std::string_view bytes);
std::optional<std::string> decode(std::string_view text);

/// The alphabet for addresses ("-" and "_"), without padding.
std::string encode_url(std::string_view bytes);
std::optional<std::string> decode_url(std::string_view text);

} // namespace tavix::base64
