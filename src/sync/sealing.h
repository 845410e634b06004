#pragma once

#include "base/crypto.h"

#include <optional>
#include <string>
#include <string_view>

// The form in which texts pass through the server, which cannot read them: the lock character and base64 of a
// nonce, the AES-256-GCM ciphertext and its tag. The pages read and write the same form.
namespace tavix::sync {

inline constexpr std::string_view lock_prefix = "\U0001F512";

/// Whether a text has the sealed form, whoever's key sealed it.
bool is_sealed(std::string_view text);

/// The key that a key text (base64 of exactly 32 bytes) stands for.
std::optional<crypto::Key> cipher_from_key(std::string_view key_text);

/// The text sealed under a fresh nonce. The empty text stays empty, and one that is sealed already (it arrived
/// under a key that this device lacks) stays as it is.
std::string seal_text(const crypto::Key& key, std::string_view text);

/// What a sealed text says; none when it is not sealed, or not with this key.
std::optional<std::string> open_text(const crypto::Key& key, std::string_view text);

} // namespace tavix::sync
