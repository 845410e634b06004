#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct evp_pkey_st;

namespace tavix::passkey {

/// A private key on the curve P-256. As in base/crypto.h, a failure of the library itself throws.
class SigningKey {
public:
    static SigningKey generate();
    static std::optional<SigningKey> from_der(std::string_view der);

    std::string to_der() const;

    /// The public key's x and y, 32 bytes each.
    std::string public_point() const;

    /// ECDSA with SHA-256, in DER.
    std::string sign(std::string_view message) const;

private:
    explicit SigningKey(evp_pkey_st* owned);

    std::shared_ptr<evp_pkey_st> m_key;
};

} // namespace tavix::passkey
