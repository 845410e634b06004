/*
 * Checks a package against a minisign signature and a public key. Each of the two files is
 * decoded, split into lines and cut into fields; one that doesn't fit gives nullopt, which
 * verify_signature turns into an error. The key ids are compared first, then the signature over
 * the package is checked, then the one over the trusted comment. Success needs all three.
 */
#include "updates/signature.h"

#include "base/base64.h"
#include "base/text.h"

#include <openssl/evp.h>

#include <memory>
#include <optional>
#include <string>

namespace tavix::updates {
namespace {

constexpr std::size_t algorithm_size = 2;
constexpr std::size_t key_id_size = 8;
constexpr std::size_t key_size = 32;
constexpr std::size_t signature_size = 64;

constexpr std::string_view signs_the_file = "Ed";
constexpr std::string_view signs_the_hash = "ED";
constexpr std::string_view trusted_comment_prefix = "trusted comment: ";

/// The second line of a key file or a signature file.
struct KeyedBytes {
    std::string algorithm;
    std::string key_id;
    std::string bytes;
};

struct Signature {
    KeyedBytes of_package;
    std::string trusted_comment;
    std::string of_comment;
};

std::optional<KeyedBytes> read_keyed_bytes(std::string_view line, std::size_t size)
{
    const auto raw = base64::decode(text::trim(line));
    // The exact length keeps the cuts below in range and leaves `size` bytes for the last field: 2
    // + 8 + 32 = 42 in all for a key, 2 + 8 + 64 = 74 for a signature.
    if (!raw || raw->size() != algorithm_size + key_id_size + size)
        return std::nullopt;
    return KeyedBytes{
        .algorithm = raw->substr(0, algorithm_size),
        .key_id = raw->substr(algorithm_size, key_id_size),
        .bytes = raw->substr(algorithm_size + key_id_size),
    };
}

std::optional<KeyedBytes> read_public_key(std::string_view encoded)
{
    // Text that isn't base64 becomes an empty file, which then fails for having too few lines.
    const auto file = base64::decode(text::trim(encoded)).value_or("");
    const auto lines = text::lines(file);
    return lines.size() < 2 ? std::nullopt : read_keyed_bytes(lines[1], key_size);
}

std::optional<Signature> read_signature(std::string_view encoded)
{
    const auto file = base64::decode(text::trim(encoded)).value_or("");
    const auto lines = text::lines(file);
    if (lines.size() < 4 || !lines[2].starts_with(trusted_comment_prefix))
        return std::nullopt;

    const auto of_package = read_keyed_bytes(lines[1], signature_size);
    const auto of_comment = base64::decode(text::trim(lines[3]));
    if (!of_package || !of_comment)
        return std::nullopt;
    // The two names differ only in case and tell what was signed: "Ed" the package itself, "ED"
    // its BLAKE2b-512 hash. Any other ends here, so verify_signature can choose between them with
    // one comparison.
    if (of_package->algorithm != signs_the_file && of_package->algorithm != signs_the_hash)
        return std::nullopt;
    return Signature{*of_package, std::string(lines[2].substr(trusted_comment_prefix.size())), *of_comment};
}

const unsigned char* as_bytes(std::string_view bytes)
{
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

Result<std::string> blake2b_512(std::string_view bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_blake2b512(), nullptr) != 1)
        return fail("the package couldn't be hashed");
    return std::string(digest, digest + size);
}

bool ed25519_verifies(std::string_view message, std::string_view signature, std::string_view public_key)
{
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, as_bytes(public_key), public_key.size()), EVP_PKEY_free);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // Ed25519 brings its own hash, so the digest argument stays null, and OpenSSL takes the whole
    // message in one call. A failure may be 0 or negative, hence the comparison with 1.
    return key && context && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
           EVP_DigestVerify(context.get(), as_bytes(signature), signature.size(), as_bytes(message), message.size()) ==
               1;
}

} // namespace

Result<void> verify_signature(std::string_view package, std::string_view signature, std::string_view public_key)
{
    const auto key = read_public_key(public_key);
    if (!key)
        return fail("the public key can't be read");
    const auto given = read_signature(signature);
    if (!given)
        return fail("the signature can't be read");
    if (given->of_package.key_id != key->key_id)
        return fail("it was made with another key");

    const auto hash = TRY(blake2b_512(package));
    // A view in both cases, so `hash` must outlive the check below.
    const auto message = given->of_package.algorithm == signs_the_hash ? std::string_view(hash) : package;
    if (!ed25519_verifies(message, given->of_package.bytes, key->bytes))
        return fail("it doesn't match the package");
    // The second signature covers the 64 bytes of the first, followed by the comment's text
    // without its prefix. That ties the comment to this very package signature.
    if (!ed25519_verifies(given->of_package.bytes + given->trusted_comment, given->of_comment, key->bytes))
        return fail("it doesn't match its trusted comment");
    return {};
}

} // namespace tavix::updates
