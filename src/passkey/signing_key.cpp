/*
 * Makes, stores and uses P-256 keys through OpenSSL's EVP interface. Copies of a SigningKey share
 * one EVP_PKEY, which is freed with the last of them. Failed library calls throw through
 * require(), while bytes that can't be read as a key give an empty optional.
 */
#include "passkey/signing_key.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>

#include <stdexcept>

namespace tavix::passkey {

namespace {

/// A byte that names the form, then x and y.
constexpr std::size_t uncompressed_point_size = 65;

void require(bool succeeded)
{
    if (!succeeded)
        throw std::runtime_error("OpenSSL failed on a P-256 key");
}

const unsigned char* octets(std::string_view bytes)
{
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

unsigned char* writable_octets(std::string& bytes)
{
    return reinterpret_cast<unsigned char*>(bytes.data());
}

} // namespace

SigningKey::SigningKey(EVP_PKEY* owned)
    : m_key(owned, EVP_PKEY_free)
{
    // Catches the null of a failed key generation, which generate() passes on unchecked.
    require(owned != nullptr);
}

SigningKey SigningKey::generate()
{
    return SigningKey(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
}

std::optional<SigningKey> SigningKey::from_der(std::string_view der)
{
    // OpenSSL moves this pointer past what it has read, so it gets one of its own.
    const auto* next = octets(der);
    if (auto* key = d2i_PrivateKey(EVP_PKEY_EC, nullptr, &next, static_cast<long>(der.size())))
        return SigningKey(key);
    return std::nullopt;
}

std::string SigningKey::to_der() const
{
    // The first call only measures, the second writes. That one advances `next`, which is why
    // `der` isn't reached through it afterwards.
    const int size = i2d_PrivateKey(m_key.get(), nullptr);
    require(size > 0);
    std::string der(static_cast<std::size_t>(size), '\0');
    auto* next = writable_octets(der);
    require(i2d_PrivateKey(m_key.get(), &next) == size);
    return der;
}

std::string SigningKey::public_point() const
{
    std::string point(uncompressed_point_size, '\0');
    std::size_t size = 0;
    const int read = EVP_PKEY_get_octet_string_param(m_key.get(), OSSL_PKEY_PARAM_ENCODED_PUBLIC_KEY,
                                                     writable_octets(point), point.size(), &size);
    // One form byte and two coordinates of 32 bytes make 65; a compressed point would have 33 and
    // fail here. Without the form byte, 64 remain, which cose_key() splits in the middle.
    require(read == 1 && size == point.size());
    return point.substr(1);
}

std::string SigningKey::sign(std::string_view message) const
{
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    require(context && EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, m_key.get()) == 1);

    // This is the greatest size. A DER signature varies in length and is often shorter, so the
    // string is cut to what EVP_DigestSign reports.
    auto size = static_cast<std::size_t>(EVP_PKEY_get_size(m_key.get()));
    std::string signature(size, '\0');
    require(EVP_DigestSign(context.get(), writable_octets(signature), &size, octets(message), message.size()) == 1);
    signature.resize(size);
    return signature;
}

} // namespace tavix::passkey
