#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

/// The cryptography that several folders share, on OpenSSL. Byte strings are std::string.
/// A failure of the library itself (no memory, no randomness) throws: nothing sound can follow it.
namespace tavix::crypto {

std::string random_bytes(std::size_t count);

/// Sixteen bytes in the text form of a UUID.
std::string uuid_text(std::string_view bytes);

/// A random UUID (version 4) in lower case.
std::string random_uuid();

std::string sha256(std::string_view bytes);
std::string hmac_sha256(std::string_view key, std::string_view bytes);
std::string hmac_sha1(std::string_view key, std::string_view bytes);

/// Compares secrets in a time that does not tell where they differ.
bool equal_secrets(std::string_view left, std::string_view right);

/// Two lower-case hex digits for each byte.
std::string to_hex(std::string_view bytes);

/// An AES-256-GCM key.
class Key {
public:
    static constexpr std::size_t size = 32;

    static Key random();

    /// Nothing unless there are exactly 32 bytes.
    static std::optional<Key> from_bytes(std::string_view bytes);

    std::string_view bytes() const { return {m_bytes.data(), size}; }

    /// A fresh 12-byte nonce, the ciphertext and its 16-byte tag.
    std::string seal(std::string_view plain) const;

    /// Nothing when the bytes were sealed with another key, or changed since.
    std::optional<std::string> open(std::string_view sealed) const;

    bool operator==(const Key& other) const { return equal_secrets(bytes(), other.bytes()); }

private:
    Key() = default;

    std::array<char, size> m_bytes{};
};

} // namespace tavix::crypto
