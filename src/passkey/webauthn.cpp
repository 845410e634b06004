#include "passkey/webauthn.h"

#include "base/crypto.h"

namespace tavix::passkey::webauthn {

namespace {

using namespace std::string_view_literals;

/// Names this authenticator's model. The pages know it too, to say where a passkey is kept.
constexpr auto aaguid = "\x7c\x1f\x0a\x52\x93\xbe\x4d\x6a\x8e\x47\xb5\x2d\x6c\x09\xf3\xa1"sv;

constexpr int user_present = 0x01;
constexpr int user_verified = 0x04;
constexpr int credential_follows = 0x40;

std::string byte(std::size_t value)
{
    return {static_cast<char>(value & 0xFF)};
}

std::string two_bytes(std::size_t value)
{
    return byte(value >> 8) + byte(value);
}

/// The few items of CBOR that are needed, each in its shortest form. Nothing here is 65,536 bytes long.
namespace cbor {

enum class Kind : std::size_t { Unsigned = 0, Negative = 1, Bytes = 2, Text = 3, Map = 5 };

std::string head(Kind kind, std::size_t value)
{
    constexpr std::size_t one_byte_follows = 24;
    constexpr std::size_t two_bytes_follow = 25;
    const auto major = static_cast<std::size_t>(kind) << 5;
    if (value < one_byte_follows)
        return byte(major | value);
    if (value <= 0xFF)
        return byte(major | one_byte_follows) + byte(value);
    return byte(major | two_bytes_follow) + two_bytes(value);
}

std::string number(int value)
{
    return value >= 0 ? head(Kind::Unsigned, static_cast<std::size_t>(value))
                      : head(Kind::Negative, static_cast<std::size_t>(-1 - value));
}

std::string bytes(std::string_view value)
{
    return head(Kind::Bytes, value.size()).append(value);
}

std::string text(std::string_view value)
{
    return head(Kind::Text, value.size()).append(value);
}

std::string map(std::initializer_list<std::pair<std::string, std::string>> entries)
{
    auto encoded = head(Kind::Map, entries.size());
    for (const auto& [key, value] : entries)
        encoded += key + value;
    return encoded;
}

} // namespace cbor

std::string cose_key(std::string_view point)
{
    using cbor::number;
    const auto half = point.size() / 2;
    return cbor::map({
        {number(1), number(2)},  // type: a point of an elliptic curve
        {number(3), number(-7)}, // algorithm: ES256
        {number(-1), number(1)}, // curve: P-256
        {number(-2), cbor::bytes(point.substr(0, half))},
        {number(-3), cbor::bytes(point.substr(half))},
    });
}

std::string data_head(std::string_view site, std::size_t flags)
{
    // A count that stays zero tells the server that signatures are not counted.
    const std::string signature_count(4, '\0');
    return crypto::sha256(site) + byte(flags) + signature_count;
}

} // namespace

std::string authenticator_data(std::string_view site)
{
    return data_head(site, user_present | user_verified);
}

std::string attestation_object(std::string_view site, std::string_view credential_id, std::string_view public_point)
{
    auto data = data_head(site, user_present | user_verified | credential_follows);
    data.append(aaguid).append(two_bytes(credential_id.size())).append(credential_id).append(cose_key(public_point));
    return cbor::map({
        {cbor::text("fmt"), cbor::text("none")},
        {cbor::text("attStmt"), cbor::map({})},
        {cbor::text("authData"), cbor::bytes(data)},
    });
}

std::string prf_output(std::string_view credential_secret, std::string_view input)
{
    return crypto::hmac_sha256(credential_secret, crypto::sha256(std::string("WebAuthn PRF\0"sv).append(input)));
}

} // namespace tavix::passkey::webauthn
