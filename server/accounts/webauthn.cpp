/*
 * Reads and checks the bytes that a browser passes on from an authenticator, keeping no state of
 * its own. For a new credential, challenge_of checks the client data and read_attestation takes
 * out the id, counter and public key. That key, in DER form, is what verify later needs to check
 * an assertion. The challenge and the counter are handed back as read: comparing them with what
 * was issued or stored is up to the caller.
 */
#include "server/accounts/webauthn.h"

#include "base/crypto.h"
#include "base/json.h"
#include "server/accounts/cbor.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

namespace tavix::server::webauthn {

namespace {

using namespace std::string_view_literals;

// The layout of authenticator data.
constexpr std::size_t flags_at = 32;
constexpr std::size_t counter_at = 33;
// Data without a credential may end here, so this is also the least size that is_for accepts.
constexpr std::size_t aaguid_at = 37;
constexpr std::size_t id_length_at = 53;
constexpr std::size_t id_at = 55;

constexpr unsigned present_and_verified = 0x01 | 0x04;
constexpr unsigned has_credential = 0x40;

// The labels and values of a COSE key.
constexpr std::int64_t algorithm_label = 3;
constexpr std::int64_t curve_label = -1;
constexpr std::int64_t x_label = -2;
constexpr std::int64_t y_label = -3;
constexpr std::int64_t es256 = -7;
constexpr std::int64_t p256 = 1;
constexpr std::size_t coordinate_bytes = 32;

/// What stands before the two coordinates in the DER form of every P-256 public key.
constexpr auto p256_prefix =
    "\x30\x59\x30\x13\x06\x07\x2A\x86\x48\xCE\x3D\x02\x01\x06\x08\x2A\x86\x48\xCE\x3D\x03\x01\x07"
    "\x03\x42\x00\x04"sv;

const unsigned char* as_bytes(std::string_view bytes)
{
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

std::uint32_t big_endian(std::string_view bytes)
{
    std::uint32_t number = 0;
    // Holds four bytes at most. The cast keeps a byte such as 0x80 from being extended with its
    // sign: 0x01 0x80 gives 384.
    for (const char byte : bytes)
        number = number << 8 | static_cast<unsigned char>(byte);
    return number;
}

bool is_for(std::string_view data, std::string_view site, unsigned flags)
{
    // The size is tested first, so callers may read the flags and the counter once this is true.
    // All the flags asked for must be set: 0x01 alone does not satisfy 0x05.
    return data.size() >= aaguid_at && data.starts_with(crypto::sha256(site)) &&
           (big_endian(data.substr(flags_at, 1)) & flags) == flags;
}

/// Null when the point is not on the curve.
auto load_key(std::string_view der)
{
    // d2i_PUBKEY moves the pointer it is given, so it gets one of its own.
    const auto* cursor = as_bytes(der);
    return std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>(
        d2i_PUBKEY(nullptr, &cursor, static_cast<long>(der.size())), EVP_PKEY_free);
}

std::optional<std::string> key_from_cose(std::string_view cose)
{
    // A missing coordinate becomes empty and then fails the length test below.
    const auto x = cbor::find_bytes(cose, x_label).value_or("");
    const auto y = cbor::find_bytes(cose, y_label).value_or("");
    if (cbor::find_integer(cose, algorithm_label) != es256 || cbor::find_integer(cose, curve_label) != p256 ||
        x.size() != coordinate_bytes || y.size() != coordinate_bytes)
        return std::nullopt;
    // The prefix is the same for every key, so what follows must be exactly 64 bytes. The key is
    // loaded only to test the point; the DER text is what is returned.
    const auto der = std::string(p256_prefix).append(x).append(y);
    return load_key(der) ? std::optional(der) : std::nullopt;
}

} // namespace

std::optional<std::string> challenge_of(std::string_view client_data, std::string_view type, std::string_view site)
{
    const auto data = json::parse(client_data).value_or(nullptr);
    const auto origin = fmt::format("{}://{}", site == "localhost" ? "http" : "https", site);
    if (data["type"] != type || data["origin"] != origin || data["crossOrigin"] == true)
        return std::nullopt;
    return std::string(data["challenge"].text());
}

std::optional<Credential> read_attestation(std::string_view attestation, std::string_view site)
{
    const auto data = cbor::find_bytes(attestation, "authData").value_or("");
    // is_for vouches for 37 bytes only; the two bytes of the id's length need the second test.
    if (!is_for(data, site, present_and_verified | has_credential) || data.size() < id_at)
        return std::nullopt;
    const std::size_t id_length = big_endian(data.substr(id_length_at, 2));
    // The COSE key follows the id directly: an id of 16 bytes ends at 71, where the key starts.
    if (id_length == 0 || data.size() < id_at + id_length)
        return std::nullopt;
    auto public_key = key_from_cose(data.substr(id_at + id_length));
    if (!public_key)
        return std::nullopt;
    return Credential{
        .id = std::string(data.substr(id_at, id_length)),
        .aaguid = std::string(data.substr(aaguid_at, id_length_at - aaguid_at)),
        .public_key = *std::move(public_key),
        .counter = big_endian(data.substr(counter_at, 4)),
    };
}

std::optional<std::uint32_t> verify(const Assertion& assertion, std::string_view public_key, std::string_view site)
{
    const auto key = load_key(public_key);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    const auto& [client_data, data, signature] = assertion;
    // What is signed is the authenticator data followed by the hash of the client data, so a
    // change to either breaks the signature.
    const auto message = data + crypto::sha256(client_data);
    // Only 1 means success: OpenSSL gives 0 or a negative number for a bad signature or an error.
    // A key that did not load stops the chain before it is used.
    const bool is_signed =
        key && context && EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) == 1 &&
        EVP_DigestVerify(context.get(), as_bytes(signature), signature.size(), as_bytes(message), message.size()) == 1;
    if (!is_signed || !is_for(data, site, present_and_verified))
        return std::nullopt;
    return big_endian(data.substr(counter_at, 4));
}

} // namespace tavix::server::webauthn
