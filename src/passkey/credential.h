#pragma once

#include "passkey/ceremony.h"
#include "passkey/signing_key.h"

#include <string_view>

namespace tavix::passkey {

/// The private half of a passkey.
struct CredentialKeys {
    SigningKey signing;
    std::string prf_secret;

    static CredentialKeys generate();
};

/// A passkey as it is kept. Its keys are sealed under its PIN, so that the PIN is more than a formality.
struct Credential {
    Bytes id;
    std::string site;
    Bytes user_id;
    std::string user_name;
    Bytes pin_salt;
    Bytes sealed_keys;
    /// In a row.
    std::uint32_t wrong_pins = 0;
    /// When the last PIN was tried, in Unix milliseconds.
    std::int64_t tried_at = 0;

    /// A new passkey for the request's site and user.
    static Credential make(const CreateRequest& request, const CredentialKeys& keys, std::string_view pin);

    /// Nothing when the PIN is wrong.
    std::optional<CredentialKeys> open(std::string_view pin) const;

    bool is_among(const std::vector<Bytes>& ids) const;

    static constexpr auto json_form()
    {
        using R = Credential;
        return json::record("Credential", json::required("Id", &R::id), json::required("Site", &R::site),
                            json::required("User", &R::user_id), json::required("UserName", &R::user_name),
                            json::required("Salt", &R::pin_salt), json::required("Keys", &R::sealed_keys),
                            json::sparse("WrongPins", &R::wrong_pins), json::sparse("TriedAt", &R::tried_at));
    }
};

/// Between the pages' form of a byte string and that of base/crypto.h.
inline Bytes to_bytes(std::string_view bytes)
{
    return {bytes.begin(), bytes.end()};
}

inline std::string from_bytes(const Bytes& bytes)
{
    return {bytes.begin(), bytes.end()};
}

} // namespace tavix::passkey
