/*
 * Seals a passkey's signing key and PRF secret under a key derived from its PIN, and opens them
 * again. Making one joins both secrets into a single sealed string; opening derives the key from
 * the stored salt and cuts the string at the same place. Counting tries and writing to disk are
 * left to the vault.
 */
#include "passkey/credential.h"

#include "base/crypto.h"

#include <openssl/evp.h>

#include <algorithm>
#include <stdexcept>

namespace tavix::passkey {

namespace {

constexpr std::size_t id_size = 32;
constexpr std::size_t salt_size = 16;
constexpr std::size_t prf_secret_size = 32;
// Not stored with the credential: with another count, the PINs of passkeys already kept would
// derive other keys and open nothing.
constexpr int pin_rounds = 210'000;

crypto::Key key_of_pin(std::string_view pin, const Bytes& salt)
{
    Bytes key(crypto::Key::size);
    if (PKCS5_PBKDF2_HMAC(pin.data(), static_cast<int>(pin.size()), salt.data(), static_cast<int>(salt.size()),
                          pin_rounds, EVP_sha512(), static_cast<int>(key.size()), key.data()) != 1)
        throw std::runtime_error("OpenSSL failed to derive a PIN's key");
    return crypto::Key::from_bytes(from_bytes(key)).value();
}

} // namespace

CredentialKeys CredentialKeys::generate()
{
    return {SigningKey::generate(), crypto::random_bytes(prf_secret_size)};
}

Credential Credential::make(const CreateRequest& request, const CredentialKeys& keys, std::string_view pin)
{
    // Drawn ahead of the credential, as the same salt must both derive the sealing key and be
    // stored for open().
    const auto salt = to_bytes(crypto::random_bytes(salt_size));
    return {
        .id = to_bytes(crypto::random_bytes(id_size)),
        .site = request.rp_id,
        .user_id = request.user_id,
        .user_name = request.user_name,
        .pin_salt = salt,
        .sealed_keys = to_bytes(key_of_pin(pin, salt).seal(keys.prf_secret + keys.signing.to_der())),
    };
}

std::optional<CredentialKeys> Credential::open(std::string_view pin) const
{
    const auto plain = key_of_pin(pin, pin_salt).open(from_bytes(sealed_keys));
    // The length is checked first because substr() throws when it starts past the end. Exactly 32
    // bytes pass, but leave an empty signing key, which from_der() refuses.
    if (!plain || plain->size() < prf_secret_size)
        return std::nullopt;
    const auto signing = SigningKey::from_der(plain->substr(prf_secret_size));
    if (!signing)
        return std::nullopt;
    return CredentialKeys{*signing, plain->substr(0, prf_secret_size)};
}

bool Credential::is_among(const std::vector<Bytes>& ids) const
{
    return std::ranges::find(ids, id) != ids.end();
}

} // namespace tavix::passkey
