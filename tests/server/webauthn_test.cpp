// The server's checks of what an authenticator answers, against answers made by the program's own.

#include "base/crypto.h"
#include "passkey/signing_key.h"
#include "passkey/webauthn.h"
#include "server/accounts/webauthn.h"
#include "server_rig.h"

#include <gtest/gtest.h>

namespace tavix::server::webauthn {
namespace {

constexpr std::string_view site = "sync.example.org";
constexpr std::string_view client_data =
    R"({"type":"webauthn.get","challenge":"Y2hhbGxlbmdl","origin":"https://sync.example.org","crossOrigin":false})";

// Bits of the flags byte in the authenticator data: bit 0 says a user was present, bit 2 that the
// user was verified.
constexpr char user_present = 0x01;
constexpr char user_verified = 0x04;
// WebAuthn authenticator data opens with the 32-byte SHA-256 of the site's id, so the flags byte
// sits at index 32. The same number serves below as a length that cuts the data just before the
// flags.
constexpr std::size_t flags_at = 32;

// Works on its own copy, so the caller's data keeps its flags. The data must be longer than 32
// bytes. With flags 0x05, clearing 0x04 leaves 0x01.
std::string without_flag(std::string data, char flag)
{
    data[flags_at] = static_cast<char>(data[flags_at] & ~flag);
    return data;
}

TEST(RelyingParty, TakesOnlyAChallengeOfTheSitesOwnOriginAndType)
{
    EXPECT_EQ(challenge_of(client_data, "webauthn.get", site), "Y2hhbGxlbmdl");
    EXPECT_EQ(challenge_of(client_data, "webauthn.create", site), std::nullopt);
    // The host must match exactly: a parent domain of the origin's host is refused too.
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
    // Stops the test here on failure, since the lines below dereference the credential.
    ASSERT_TRUE(credential);
    EXPECT_EQ(credential->id, "credential");
    EXPECT_EQ(read_attestation(made, "example.org"), std::nullopt);
    EXPECT_EQ(read_attestation(made.substr(0, made.size() - 10), site), std::nullopt);

    const auto data = passkey::webauthn::authenticator_data(site);
    // Signs the authenticator data followed by the SHA-256 of the client data, as WebAuthn lays
    // down. Whatever data is passed in gets a valid signature, so a case with changed data must be
    // refused for its content, not for a broken signature.
    const auto signed_by = [&](const passkey::SigningKey& signer, const std::string& signed_data) {
        return Assertion{std::string(client_data), signed_data, signer.sign(signed_data + crypto::sha256(client_data))};
    };
    // Success is an optional holding 0, and refusal is an empty one, so callers must ask whether
    // there is a value, not whether it is nonzero.
    EXPECT_EQ(verify(signed_by(key, data), credential->public_key, site), 0U);

    struct Case {
        const char* what;
        Assertion assertion;
        std::string_view site;
    };
    // Changed after signing, so the signature still covers the hash of the old client data. Four
    // characters replace four, which leaves the JSON well formed.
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

class PasskeySignIn : public ServerRig {
protected:
    static constexpr std::string_view here = "localhost";

    // Doubled braces are fmt's escape for literal ones. The origin is plain http, which the tests
    // below expect to be taken for localhost, while the first test expects it refused for another
    // host.
    static std::string client_data_for(std::string_view type, std::string_view challenge)
    {
        return fmt::format(
            R"({{"type":"webauthn.{}","challenge":"{}","origin":"http://localhost","crossOrigin":false}})", type,
            challenge);
    }

    Answer begin_passkey(const Client& client)
    {
        return post("passkeys", json::Object{{"do", "begin"}, {"key", verifier("right")}}, client);
    }

    // Takes the answer to an earlier "begin", so that a test can do other things between asking
    // for a challenge and using it.
    Answer add_passkey(const Client& client, const Answer& begun, std::string_view id, const passkey::SigningKey& key)
    {
        const auto made = passkey::webauthn::attestation_object(here, std::string(id), key.public_point());
        return post(
            "passkeys",
            json::Object{{"do", "add"},
                         {"clientData", base64::encode_url(client_data_for("create", begun.body["challenge"].text()))},
                         {"attestation", base64::encode_url(made)}},
            client);
    }

    Answer add_passkey(const Client& client, std::string_view id, const passkey::SigningKey& key)
    {
        return add_passkey(client, begin_passkey(client), id, key);
    }
};

TEST_F(PasskeySignIn, KeepsNothingForAChallengeAndTakesEachAnswerOnce)
{
    using namespace std::chrono_literals;
    const auto key = passkey::SigningKey::generate();
    const auto ann = sign_up("ann@example.org");
    const auto added = add_passkey(ann, "credential", key);
    ASSERT_EQ(added.status, Status::Ok) << added.error();

    // Opens the server's database file anew at each call and counts the stored rows directly.
    const auto codes = [&] { return Database(folder.path() / "tavix.db").number("SELECT count(*) FROM codes"); };
    // Counted after signing up and adding the passkey, so only the hundred requests below could
    // change the number.
    const auto kept = codes();
    std::vector<std::string> challenges;
    for (int ask = 0; ask < 100; ++ask)
        challenges.emplace_back(post("passkey", json::Object{}).body["challenge"].text());
    EXPECT_EQ(codes(), kept);

    // Everything but the challenge is right and freshly signed, so a refusal can only come from
    // the challenge.
    const auto answer = [&](std::string_view challenge) {
        const auto client_data = client_data_for("get", challenge);
        const auto data = passkey::webauthn::authenticator_data(here);
        return post("passkey",
                    json::Object{{"id", base64::encode_url("credential")},
                                 {"clientData", base64::encode_url(client_data)},
                                 {"authData", base64::encode_url(data)},
                                 {"signature", base64::encode_url(key.sign(data + crypto::sha256(client_data)))}});
    };
    const auto signed_in = answer(challenges[0]);
    EXPECT_EQ(signed_in.status, Status::Ok) << signed_in.error();
    EXPECT_FALSE(signed_in.body["token"].text().empty());
    struct Case {
        const char* what;
        std::string challenge;
    };
    // The swap always yields a different character: 'A' becomes 'B', and anything else becomes
    // 'A'.
    auto altered = challenges[1];
    altered[3] = altered[3] == 'A' ? 'B' : 'A';
    const Case refused[] = {
        {"answered again", challenges[0]},
        {"made up", base64::encode_url(crypto::random_bytes(40))},
        {"altered", altered},
    };
    for (const auto& [what, challenge] : refused)
        EXPECT_EQ(answer(challenge).status, Status::Forbidden) << what;
    // The refused altered copy did not use up the challenge it was made from.
    EXPECT_EQ(answer(challenges[1]).status, Status::Ok);
    // This challenge was never answered, so only its age can have it refused.
    clock.advance(5min);
    EXPECT_EQ(answer(challenges[2]).status, Status::Forbidden) << "run out";
}

TEST_F(PasskeySignIn, AnAccountKeepsAHundredPasskeysAtMost)
{
    const auto key = passkey::SigningKey::generate();
    const auto ann = sign_up("ann@example.org");
    // A second session of the same account, standing for another device.
    const auto other = sign_in("ann@example.org");
    for (int added = 0; added < 99; ++added)
        ASSERT_EQ(add_passkey(ann, fmt::format("credential {}", added), key).status, Status::Ok);
    // Asked for with 99 passkeys kept, while one place is still free. The next line fills that
    // place, so the limit has to be checked again when the passkey is added, not only at "begin".
    const auto begun_before = begin_passkey(other);
    ASSERT_EQ(add_passkey(ann, "the hundredth", key).status, Status::Ok);

    // Asked for beyond the limit, or asked for before it was reached on another device.
    for (const auto& refused : {begin_passkey(ann), add_passkey(other, begun_before, "one too many", key)}) {
        EXPECT_EQ(refused.status, Status::Conflict);
        EXPECT_EQ(refused.error(), "This account keeps 100 passkeys already: remove one to add another.");
    }
    // Still exactly 100, so the refused passkey was not stored.
    EXPECT_EQ(std::ssize(*post("passkeys", json::Object{{"do", "list"}}, ann).body.as_array()), 100);

    // Ids travel base64url-encoded, as in sign-in. The removal's own answer is not looked at: the
    // next line succeeds only if a place became free.
    post("passkeys", json::Object{{"do", "remove"}, {"id", base64::encode_url("credential 0")}}, ann);
    EXPECT_EQ(add_passkey(ann, "in its place", key).status, Status::Ok);
}

} // namespace
} // namespace tavix::server::webauthn
