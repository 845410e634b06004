/*
 * Keeps an account's passkeys and signs devices in with them, without the password. Adding one
 * takes two calls: begin confirms the password and stores a challenge for the session, and add
 * redeems that challenge and stores the new public key. Signing in takes two calls to one route:
 * without an id it gives a sealed challenge, and with one it checks the signed answer and opens a
 * session. A row can also hold the account key wrapped for that passkey, which wrap sets and a
 * sign-in gives back. The handlers that change passkeys answer with the list as it then stands.
 */
#include "base/base64.h"
#include "base/url.h"
#include "server/accounts/codes.h"
#include "server/accounts/sessions.h"
#include "server/accounts/webauthn.h"
#include "server/routes.h"

namespace tavix::server {

namespace {

// Holds for both kinds of challenge, the stored one for adding a passkey and the sealed one for
// signing in.
constexpr std::chrono::minutes challenge_life{5};
constexpr auto malformed = "That isn't a passkey's answer.";

/// Far more than the places one person signs in from, so that adding passkeys again and again doesn't fill the disk.
constexpr std::int64_t most_passkeys = 100;

// Filled from SELECT *, so the fields have to keep matching the table's columns. The kid and
// wrapped say which account key this passkey can unwrap; replacing the account's key empties both.
struct Passkey {
    std::string id, account, public_key, site, aaguid, device;
    std::int64_t made, counter, used;
    std::string name, kid, wrapped;
};

// Passkeys are stored with this host and looked up by it, so a public URL with another host no
// longer finds those made before.
std::string site_of(const Call& call)
{
    return Url::parse(call.config.public_url).value().host;
}

// Text that doesn't decode becomes empty bytes rather than an error here, and the handlers refuse
// by what the webauthn functions make of them.
std::string bytes(const Call& call, std::string_view key)
{
    return base64::decode_url(call.text(key)).value_or("");
}

// With 99 passkeys there is room for one more; with 100 there is none.
Outcome<void> check_passkey_room(Call& call)
{
    if (call.db.number("SELECT count(*) FROM passkeys WHERE account = ?", call.session.account) >= most_passkeys)
        return refuse("This account keeps 100 passkeys already: remove one to add another.", Status::Conflict);
    return {};
}

std::string new_challenge()
{
    return base64::encode_url(crypto::random_bytes(32));
}

std::vector<Passkey> own_passkeys(Call& call)
{
    return call.db.all<Passkey>("SELECT * FROM passkeys WHERE account = ? ORDER BY made", call.session.account);
}

// Anyone may ask for a challenge to sign in with, so a challenge keeps nothing here: it carries its end and random
// bytes under the server's seal. Only one that signed a device in is kept, till its end, so that it signs in once.
constexpr std::size_t end_size = 8;
// A whole challenge is 8 + 16 + 16 = 40 bytes before base64: end, random bytes, seal.
constexpr std::size_t random_size = 16;
constexpr std::size_t seal_size = 16;

// The words before the body keep this seal apart from anything else made with the server's key.
// Both giving and checking a challenge come through here, so a change to it voids the challenges
// still under way.
std::string challenge_seal(const Call& call, std::string_view body)
{
    return crypto::hmac_sha256(call.server_key.bytes(), fmt::format("passkey sign-in {}", body)).substr(0, seal_size);
}

Reply give_challenge(Call& call)
{
    std::string body;
    const auto end = call.after(challenge_life);
    // Writes the end with its highest byte first, the order in which is_open_challenge reads it
    // back.
    for (int shift = 56; shift >= 0; shift -= 8)
        body += static_cast<char>(end >> shift);
    body += crypto::random_bytes(random_size);
    return json::Object{{"challenge", base64::encode_url(body + challenge_seal(call, body))}, {"rpId", site_of(call)}};
}

/// Whether this server gave the challenge, and it has neither run out nor signed a device in.
bool is_open_challenge(Call& call, std::string_view challenge)
{
    const auto bytes = base64::decode_url(challenge).value_or("");
    // Shorter input only shortens the body, so the size check below passes for exactly 40 bytes:
    // 10 bytes give a body of 10 and would need 26. Only then is the seal cut out and compared.
    const auto body = std::string_view(bytes).substr(0, end_size + random_size);
    if (bytes.size() != body.size() + seal_size ||
        !crypto::equal_secrets(bytes.substr(body.size()), challenge_seal(call, body)))
        return false;
    std::int64_t end = 0;
    // Without the cast, a byte of 0x80 or more could count as negative and overwrite the higher
    // bytes already read.
    for (const char byte : body.substr(0, end_size))
        end = end << 8 | static_cast<unsigned char>(byte);
    // The end can be believed because the seal covers it. The second half looks for the mark that
    // a finished sign-in leaves under the challenge's hash.
    return end > call.now && !code_made(call, {Purpose::PasskeySignIn, hash_of(challenge)});
}

Reply sign_in_with_passkey(Call& call)
{
    // The first of the two calls names no passkey and only fetches a challenge.
    if (call.body["id"].is_null())
        return give_challenge(call);

    const auto site = site_of(call);
    const webauthn::Assertion assertion{bytes(call, "clientData"), bytes(call, "authData"), bytes(call, "signature")};
    const auto challenge = webauthn::challenge_of(assertion.client_data, "webauthn.get", site);
    if (!challenge)
        return refuse(malformed);
    if (!is_open_challenge(call, *challenge))
        return refuse("That sign-in ran out: try again.", Status::Forbidden);
    const auto passkey =
        call.db.one<Passkey>("SELECT * FROM passkeys WHERE id = ? AND site = ?", call.text("id"), site);
    if (!passkey)
        return refuse("That passkey isn't an account's here (removed from it?): sign in with your password.",
                      Status::Forbidden);

    // An authenticator that counts must count up; a copy of it would fall behind.
    const auto counter = webauthn::verify(assertion, base64::decode(passkey->public_key).value(), site);
    // A stored counter of 0 skips the comparison, for authenticators that don't count. With 5
    // stored, 5 is refused and 6 passes.
    if (!counter || (passkey->counter > 0 && *counter <= passkey->counter))
        return refuse(malformed, Status::Forbidden);

    call.db.run("UPDATE passkeys SET counter = ?, used = ? WHERE id = ?", *counter, call.now, passkey->id);
    // Marks the challenge as used only after everything has been verified, so a failed try doesn't
    // spend it. The mark outlasts the challenge: one given at 12:00 and used at 12:03 ends at
    // 12:05, its mark at 12:08.
    store_code(call, {Purpose::PasskeySignIn, hash_of(*challenge)}, "", challenge_life);
    const auto account = account_by_id(call, passkey->account);
    const json::Object wrap{{"kid", passkey->kid}, {"wrapped", passkey->wrapped}};
    return sign_in(call, account, {{"email", account.email}, {"passkey", wrap}});
}

Reply list(Call& call)
{
    // The public key, the counter and the wrapped key stay out of the list.
    json::Array records;
    for (const auto& passkey : own_passkeys(call)) {
        records.emplace_back(json::Object{{"id", passkey.id},
                                          {"name", passkey.name},
                                          {"aaguid", passkey.aaguid},
                                          {"device", passkey.device},
                                          {"rp", passkey.site},
                                          {"kid", passkey.kid},
                                          {"made", passkey.made},
                                          {"used", passkey.used}});
    }
    return records;
}

Reply begin(Call& call)
{
    const auto account = TRY(confirm_password(call));
    // Refuses a full account before its owner goes through the authenticator's prompt; add checks
    // again, as other devices may have added passkeys meanwhile.
    TRY(check_passkey_room(call));
    const auto challenge = new_challenge();
    // Tied to the session, so another device can't finish this one, and beginning again replaces
    // the challenge.
    store_code(call, {Purpose::PasskeyCreation, call.session.id}, challenge, challenge_life);

    json::Array known;
    // Lets an authenticator that already holds one of these passkeys decline to make a second.
    for (const auto& passkey : own_passkeys(call))
        known.emplace_back(passkey.id);
    return json::Object{
        {"challenge", challenge},
        {"rp", json::Object{{"id", site_of(call)}, {"name", "Tavix"}}},
        {"user",
         json::Object{{"id", base64::encode_url(account.id)}, {"name", account.email}, {"displayName", account.name}}},
        {"exclude", std::move(known)},
    };
}

Reply add(Call& call)
{
    const auto site = site_of(call);
    const auto challenge = webauthn::challenge_of(bytes(call, "clientData"), "webauthn.create", site);
    const auto credential = webauthn::read_attestation(bytes(call, "attestation"), site);
    // Comes before redeem_code, so an answer that can't be read leaves the challenge to be used.
    if (!challenge || !credential)
        return refuse(malformed);
    if (!redeem_code(call, {Purpose::PasskeyCreation, call.session.id}, *challenge))
        return refuse("That ran out: add the passkey again.", Status::Forbidden);
    TRY(check_passkey_room(call));

    // The kid and wrapped are left out: the passkey can sign in at once, but gives no account key
    // until wrap has stored one.
    const auto added =
        call.db.run("INSERT OR IGNORE INTO passkeys (id, account, public_key, site, aaguid, device, made, counter) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                    base64::encode_url(credential->id), call.session.account, base64::encode(credential->public_key),
                    site, crypto::uuid_text(credential->aaguid), call.device.name, call.now, credential->counter);
    // IGNORE turns a clash with a stored passkey into zero added rows.
    if (added == 0)
        return refuse("That passkey is kept already.", Status::Conflict);
    return list(call);
}

Reply wrap(Call& call)
{
    if (call.text("wrapped").empty())
        return refuse("Give the key.");
    TRY(check_key_id(own_account(call), call.text("kid")));
    // The account in the condition keeps a sender to its own passkeys; an id that isn't among them
    // changes nothing and still gets the list. Removing and renaming work the same way.
    call.db.run("UPDATE passkeys SET kid = ?, wrapped = ? WHERE account = ? AND id = ?", call.text("kid"),
                call.text("wrapped"), call.session.account, call.text("id"));
    return list(call);
}

Reply remove(Call& call)
{
    call.db.run("DELETE FROM passkeys WHERE account = ? AND id = ?", call.session.account, call.text("id"));
    return list(call);
}

Reply rename(Call& call)
{
    call.db.run("UPDATE passkeys SET name = ? WHERE account = ? AND id = ?", call.name("name"), call.session.account,
                call.text("id"));
    return list(call);
}

} // namespace

// Only signing in is open to anyone; the other handlers work on the account of the session that
// calls them.
Routes passkey_routes()
{
    return {
        {"passkey", {sign_in_with_passkey, Access::Anyone}},
        {"passkeys/list", {list}},
        {"passkeys/begin", {begin}},
        {"passkeys/add", {add}},
        {"passkeys/wrap", {wrap}},
        {"passkeys/remove", {remove}},
        {"passkeys/rename", {rename}},
    };
}

} // namespace tavix::server
