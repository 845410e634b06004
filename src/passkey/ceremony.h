#pragma once

#include "base/json/form.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// What the pages ask of the authenticator and what it answers. They write the client data and talk to the server.
namespace tavix::passkey {

/// Travels as a JSON array of numbers.
using Bytes = std::vector<std::uint8_t>;

struct CreateRequest {
    std::string rp_id;
    std::string rp_name;
    Bytes user_id;
    std::string user_name;
    std::string user_display_name;
    Bytes client_data;
    /// No passkey is made when one of these is kept here.
    std::vector<Bytes> exclude;
    /// Empty when no secret is wanted.
    Bytes prf_input;

    static constexpr auto json_form()
    {
        using R = CreateRequest;
        return json::record("CreateRequest", json::required("rp_id", &R::rp_id), json::required("rp_name", &R::rp_name),
                            json::required("user_id", &R::user_id), json::required("user_name", &R::user_name),
                            json::required("user_display_name", &R::user_display_name),
                            json::required("client_data", &R::client_data), json::required("exclude", &R::exclude),
                            json::required("prf_input", &R::prf_input));
    }
};

struct Creation {
    Bytes attestation_object;
    Bytes credential_id;
    /// The passkey can give secrets.
    bool prf = true;
    /// The one for the request's input.
    std::optional<Bytes> secret;
    /// The passkey is kept on this computer.
    bool here = true;

    static constexpr auto json_form()
    {
        using R = Creation;
        return json::record("Creation", json::field("attestation_object", &R::attestation_object),
                            json::field("credential_id", &R::credential_id), json::field("prf", &R::prf),
                            json::field("secret", &R::secret), json::field("here", &R::here));
    }
};

struct GetRequest {
    std::string rp_id;
    Bytes client_data;
    /// Empty for any passkey of the site.
    std::vector<Bytes> allow;
    /// Empty when no secret is wanted.
    Bytes prf_input;

    static constexpr auto json_form()
    {
        using R = GetRequest;
        return json::record("GetRequest", json::required("rp_id", &R::rp_id),
                            json::required("client_data", &R::client_data), json::required("allow", &R::allow),
                            json::required("prf_input", &R::prf_input));
    }
};

struct Assertion {
    Bytes credential_id;
    Bytes authenticator_data;
    Bytes signature;
    /// The secret for the request's input.
    std::optional<Bytes> prf;

    static constexpr auto json_form()
    {
        using R = Assertion;
        return json::record("Assertion", json::field("credential_id", &R::credential_id),
                            json::field("authenticator_data", &R::authenticator_data),
                            json::field("signature", &R::signature), json::field("prf", &R::prf));
    }
};

} // namespace tavix::passkey
