/*
 * Gives the program's random bytes, digests, HMACs and AES-256-GCM sealing through OpenSSL, with
 * byte strings in and out. Failed library calls pass through require and become exceptions, while
 * a message that can't be opened gives nothing. Key::seal and Key::open share one layout (nonce,
 * ciphertext, tag) and one path, run_cipher and then finish. They differ in the tag: sealing reads
 * it after finish, opening must set it before.
 */
#include "base/crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>

namespace tavix::crypto {

namespace {

// Twelve bytes is the length GCM takes by default, so run_cipher never has to set one.
constexpr std::size_t nonce_size = 12;
constexpr std::size_t tag_size = 16;

void require(bool succeeded)
{
    if (!succeeded)
        throw std::runtime_error("the cryptography library failed");
}

const unsigned char* input(std::string_view bytes)
{
    // An empty view may hold a null pointer. OpenSSL gets the address of a literal instead, with a
    // length of 0.
    return reinterpret_cast<const unsigned char*>(bytes.empty() ? "" : bytes.data());
}

// The string must already have its full size: OpenSSL writes through this pointer and can't make
// it grow.
unsigned char* output(std::string& bytes, std::size_t offset = 0)
{
    return reinterpret_cast<unsigned char*>(bytes.data() + offset);
}

int length(std::string_view bytes)
{
    return static_cast<int>(bytes.size());
}

std::string hmac(const EVP_MD* digest, std::string_view key, std::string_view bytes)
{
    // The digest decides the length: 32 bytes for SHA-256, 20 for SHA-1.
    std::string code(static_cast<std::size_t>(EVP_MD_get_size(digest)), '\0');
    require(HMAC(digest, input(key), length(key), input(bytes), bytes.size(), output(code), nullptr));
    return code;
}

// The numbers are what EVP_CipherInit_ex expects: 1 encrypts, 0 decrypts.
enum class Direction { Open = 0, Seal = 1 };

using Cipher = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

/// Runs the cipher over `from` into `to`, leaving only the tag to deal with.
Cipher run_cipher(Direction direction, const Key& key, std::string_view nonce, std::string_view from, unsigned char* to)
{
    // Looking the algorithm up costs more than sealing a title.
    static const EVP_CIPHER* const algorithm = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);

    Cipher cipher(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int written = 0;
    require(cipher && EVP_CipherInit_ex(cipher.get(), algorithm, nullptr, input(key.bytes()), input(nonce),
                                        static_cast<int>(direction)));
    // GCM gives as many bytes as it takes, so `to` needs room for from.size() bytes. When opening,
    // they are unproven until finish succeeds.
    require(EVP_CipherUpdate(cipher.get(), to, &written, input(from), length(from)));
    return cipher;
}

// When sealing, this completes the tag; when opening, it compares the tag set before. A mismatch
// is an ordinary outcome there, so the result is returned rather than thrown. GCM has no bytes
// left to write, but the call wants a buffer.
bool finish(const Cipher& cipher)
{
    unsigned char nothing_more[tag_size];
    int written = 0;
    return EVP_CipherFinal_ex(cipher.get(), nothing_more, &written) == 1;
}

} // namespace

std::string random_bytes(std::size_t count)
{
    std::string bytes(count, '\0');
    // RAND_bytes may also return -1, which would pass as true without the comparison.
    require(RAND_bytes(output(bytes), length(bytes)) == 1);
    return bytes;
}

std::string uuid_text(std::string_view bytes)
{
    auto uuid = to_hex(bytes);
    // The places count the hyphens already inserted, so they must rise: 32 digits become groups of
    // 8, 4, 4, 4 and 12.
    for (const std::size_t hyphen : {8, 13, 18, 23})
        uuid.insert(hyphen, 1, '-');
    return uuid;
}

std::string random_uuid()
{
    auto bytes = random_bytes(16);
    // The low bits stay random: 0xAB becomes 0x4B here, and 0xFF becomes 0xBF below.
    bytes[6] = static_cast<char>((bytes[6] & 0x0F) | 0x40); // version
    bytes[8] = static_cast<char>((bytes[8] & 0x3F) | 0x80); // variant
    return uuid_text(bytes);
}

std::string sha256(std::string_view bytes)
{
    std::string digest(32, '\0');
    require(EVP_Digest(input(bytes), bytes.size(), output(digest), nullptr, EVP_sha256(), nullptr));
    return digest;
}

std::string hmac_sha256(std::string_view key, std::string_view bytes)
{
    return hmac(EVP_sha256(), key, bytes);
}

std::string hmac_sha1(std::string_view key, std::string_view bytes)
{
    return hmac(EVP_sha1(), key, bytes);
}

bool equal_secrets(std::string_view left, std::string_view right)
{
    // The sizes are compared first because CRYPTO_memcmp reads the same number of bytes from both.
    return left.size() == right.size() && CRYPTO_memcmp(input(left), input(right), left.size()) == 0;
}

std::string to_hex(std::string_view bytes)
{
    constexpr std::string_view digits = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char byte : bytes) {
        // The mask drops the sign bits that a negative char brings along: 0xA7 is -89, shifted -6,
        // masked 10, so "a".
        hex += digits[byte >> 4 & 15];
        hex += digits[byte & 15];
    }
    return hex;
}

Key Key::random()
{
    Key key;
    random_bytes(size).copy(key.m_bytes.data(), size);
    return key;
}

std::optional<Key> Key::from_bytes(std::string_view bytes)
{
    if (bytes.size() != size)
        return std::nullopt;
    Key key;
    bytes.copy(key.m_bytes.data(), size);
    return key;
}

std::string Key::seal(std::string_view plain) const
{
    const auto nonce = random_bytes(nonce_size);
    auto sealed = nonce;
    // Five plain bytes give 12 + 5 + 16 = 33. Resizing may move the string, so pointers into it
    // are taken only afterwards.
    sealed.resize(nonce_size + plain.size() + tag_size);
    const auto cipher = run_cipher(Direction::Seal, *this, nonce, plain, output(sealed, nonce_size));
    require(finish(cipher));
    require(
        EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_GET_TAG, tag_size, output(sealed, nonce_size + plain.size())));
    return sealed;
}

std::optional<std::string> Key::open(std::string_view sealed) const
{
    // Keeps the subtraction below from wrapping. Exactly 28 bytes is a sealed empty text, whose
    // tag is still checked.
    if (sealed.size() < nonce_size + tag_size)
        return std::nullopt;
    std::string plain(sealed.size() - nonce_size - tag_size, '\0');
    std::string tag(sealed.substr(nonce_size + plain.size()));
    const auto cipher = run_cipher(Direction::Open, *this, sealed.substr(0, nonce_size),
                                   sealed.substr(nonce_size, plain.size()), output(plain));
    require(EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_SET_TAG, tag_size, output(tag)));
    // Until this succeeds, `plain` holds unproven bytes, which must not leave the method.
    if (!finish(cipher))
        return std::nullopt;
    return plain;
}

} // namespace tavix::crypto
