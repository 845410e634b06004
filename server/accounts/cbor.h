#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

/// As much of CBOR (RFC 8949) as reading a passkey takes: looking values up in a map.
namespace tavix::server::cbor {

/// Each takes bytes that start with a map, and gives nothing when they are malformed, lack the key, or
/// hold another kind of value under it.
std::optional<std::string_view> find_bytes(std::string_view map, std::string_view key);
std::optional<std::string_view> find_bytes(std::string_view map, std::int64_t key);
std::optional<std::int64_t> find_integer(std::string_view map, std::int64_t key);

} // namespace tavix::server::cbor
