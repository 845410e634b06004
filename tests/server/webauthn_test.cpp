// The server's checks of what an authenticator answers, against answers made by the program's own.

#include "base/crypto.h"
#include "passkey/signing_key.h"
#include "passkey/webauthn.h"
#include "server/accounts/webauthn.h"

#include <gtest/gtest.h>

namespace tavix::server::webauthn {
namespace {

constexpr std::string_view site = "sync.example.org";
constexpr std::string_view client_data =
    R"({"type":"webauthn.get","challenge":"Y2hhbGxlbmdl","origin":"https://sync.example.org","crossOrigin":false})";

constexpr char user_present = 0x01;
constexpr char user_verified = 0x04;
constexpr std::size_t flags_at = 32;

std::string without_flag(std::string data, char flag)
{
    data[flags_at] = static_cast<char>(data[flags_at] & ~flag);
    return data;
}

TEST(RelyingParty, TakesOnlyAChallengeOfTheSitesOwnOriginAndType)
{
    EXPECT_EQ(challenge_of(client_data, "webauthn.get", site), "Y2hhbGxlbmdl");
    EXPECT_EQ(challenge_of(client_data, "webauthn.create", site), std::nullopt);
    EXPECT_EQ(challenge_of(client_data, "webauthn.get", "example.org"), std::nullopt);
    for (
        const auto* changed : {
            R"({"type":"webauthn.get","challenge":"Y2hhbGxlbmdl","origin":"http://sync.example.org"})",
            R"({"type":"webauthn.get","challenge":"Y2hhbGxlbmdl","origin":"https://sync.example.org","crossOrigin":true})",
            "not JSON",
        })
        EXPECT_EQ(challenge_of(changed, "webauthn.get", site), std::nullopt) << changed;
}

TEST(RelyingParty, TakesAPasskeyOnlyForItsSiteWithAVerifiedUser)
{
    const auto key = passkey::SigningKey::generate();
    const auto made = passkey::webauthn::attestation_object(site, "credential", key.public_point());
    const auto credential = read_attestation(made, site);
    ASSERT_TRUE(credential);
    EXPECT_EQ(credential->id, "credential");
    EXPECT_EQ(read_attestation(made, "example.org"), std::nullopt);
    EXPECT_EQ(read_attestation(made.substr(0, made.size() - 10), site), std::nullopt);

    const auto data = passkey::webauthn::authenticator_data(site);
    const auto signed_by = [&](const passkey::SigningKey& signer, const std::string& signed_data) {
        return Assertion{std::string(client_data), signed_data, signer.sign(signed_data + crypto::sha256(client_data))};
    };
    EXPECT_EQ(verify(signed_by(key, data), credential->public_key, site), 0U);

    struct Case {
        const char* what;
        Assertion assertion;
        std::string_view site;
    };
    auto other_client_data = signed_by(key, data);
    other_client_data.client_data.replace(other_client_data.client_data.find("Y2hh"), 4, "AAAA");
    const Case refused[] = {
        {"for another site", signed_by(key, passkey::webauthn::authenticator_data("example.org")), site},
        {"checked for another site", signed_by(key, data), "example.org"},
        {"with no user present", signed_by(key, without_flag(data, user_present)), site},
        {"with an unverified user", signed_by(key, without_flag(data, user_verified)), site},
        {"by another key", signed_by(passkey::SigningKey::generate(), data), site},
        {"for other client data", other_client_data, site},
        {"with a short authenticator data", signed_by(key, data.substr(0, flags_at)), site},
    };
    for (const auto& [what, assertion, checked_site] : refused)
        EXPECT_EQ(verify(assertion, credential->public_key, checked_site), std::nullopt) << what;
}

} // namespace
} // namespace tavix::server::webauthn
