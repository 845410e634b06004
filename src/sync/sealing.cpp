/*
 * Turns texts into their sealed form and back; one helper decides by shape alone, without a key,
 * what counts as sealed.
 */
#include "sync/sealing.h"

#include "base/base64.h"
#include "base/utf8.h"

namespace tavix::sync {

namespace {

constexpr std::size_t nonce_and_tag_size = 12 + 16;

std::optional<std::string> sealed_bytes(std::string_view text)
{
    if (!text.starts_with(lock_prefix))
        return std::nullopt;
    auto bytes = base64::decode(text.substr(lock_prefix.size()));
    // 28 bytes, an empty ciphertext, still pass; 27 can't hold both nonce and tag.
    return bytes && bytes->size() >= nonce_and_tag_size ? bytes : std::nullopt;
}

} // namespace

bool is_sealed(std::string_view text)
{
    return sealed_bytes(text).has_value();
}

std::optional<crypto::Key> cipher_from_key(std::string_view key_text)
{
    return crypto::Key::from_bytes(base64::decode(key_text).value_or(""));
}

std::string seal_text(const crypto::Key& key, std::string_view text)
{
    // A second seal would outlast `open_text`, which takes off only one.
    if (text.empty() || sealed_bytes(text))
        return std::string(text);
    return std::string(lock_prefix) + base64::encode(key.seal(text));
}

std::optional<std::string> open_text(const crypto::Key& key, std::string_view text)
{
    const auto bytes = sealed_bytes(text);
    auto plain = bytes ? key.open(*bytes) : std::nullopt;
    // Bytes that open under the key but aren't UTF-8 give none, as a wrong key does.
    return plain && utf8::is_valid(*plain) ? plain : std::nullopt;
}

} // namespace tavix::sync
