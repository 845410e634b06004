#pragma once

#include <string>
#include <string_view>

/// The byte formats of WebAuthn, as far as our authenticator writes them. Byte strings are std::string.
namespace tavix::passkey::webauthn {

/// What is signed at a sign-in, ahead of the client data's digest. It says that the user gave their PIN.
std::string authenticator_data(std::string_view site);

/// Presents a new credential, without vouching for its maker (the format "none").
std::string attestation_object(std::string_view site, std::string_view credential_id, std::string_view public_point);

/// The PRF extension: a secret that is always the same for one credential and input.
std::string prf_output(std::string_view credential_secret, std::string_view input);

} // namespace tavix::passkey::webauthn
