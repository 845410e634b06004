#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// The relying party's checks of WebAuthn, for ES256 credentials. Arguments and results are bytes.
/// The user must have been present and verified, and everything must have been made for the given site.
namespace tavix::server::webauthn {

struct Credential {
    std::string id;
    std::string aaguid;
    std::string public_key; ///< As a DER SubjectPublicKeyInfo.
    std::uint32_t counter;
};

struct Assertion {
    std::string client_data;
    std::string authenticator_data;
    std::string signature;
};

/// The challenge that the client data answers, when it is of this type and from the site's own origin.
std::optional<std::string> challenge_of(std::string_view client_data, std::string_view type, std::string_view site);

/// The new credential in an attestation object. Who made the authenticator is not asked.
std::optional<Credential> read_attestation(std::string_view attestation, std::string_view site);

/// The authenticator's counter, when the assertion is signed by this key.
std::optional<std::uint32_t> verify(const Assertion& assertion, std::string_view public_key, std::string_view site);

} // namespace tavix::server::webauthn
