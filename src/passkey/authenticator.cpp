/*
 * Runs the two WebAuthn ceremonies by joining the vault's stored credentials, the PIN dialog and
 * the byte formats of webauthn.h. Creation checks for excluded passkeys, has a PIN chosen,
 * generates keys, stores them and only then hands out the attestation. Sign-in goes through the
 * site's passkeys, unlocks one with its PIN and signs with the keys this releases. Unsealed keys
 * live in local variables alone; what the ceremonies share is the vault and the dialogs.
 */
#include "passkey/authenticator.h"

#include "base/crypto.h"
#include "base/utf8.h"
#include "desktop/dialogs.h"
#include "labels/system_texts.h"
#include "labels/translate.h"
#include "passkey/webauthn.h"

#include <algorithm>

namespace tavix::passkey {

namespace {

using labels::tr;
using labels::trf;

// Held against utf8::length, not the byte size, as two Thai letters already take six bytes.
constexpr std::size_t shortest_pin = 4;

/// Gives a failure of the vault the form in which the pages show its reason.
template <typename T>
Result<T> with_code(Result<T> result)
{
    if (!result)
        return fail("failed:{}", labels::secrets_reason(result.error()));
    return result;
}

std::optional<Bytes> secret_for(const CredentialKeys& keys, const Bytes& input)
{
    // Without this check an empty input would be hashed like any other and give a secret that was
    // not asked for.
    if (input.empty())
        return std::nullopt;
    return to_bytes(webauthn::prf_output(keys.prf_secret, from_bytes(input)));
}

Assertion sign(const GetRequest& request, const Credential& credential, const CredentialKeys& keys)
{
    // The bytes signed and the bytes returned must be the same, since the server checks the
    // signature over this data and the SHA-256 of the client data. SigningKey::sign hashes the
    // joined string once more.
    const auto data = webauthn::authenticator_data(request.rp_id);
    return {
        .credential_id = credential.id,
        .authenticator_data = to_bytes(data),
        .signature = to_bytes(keys.signing.sign(data + crypto::sha256(from_bytes(request.client_data)))),
        .prf = secret_for(keys, request.prf_input),
    };
}

desktop::PinQuestion pin_question(std::string_view title, std::string message, std::string_view way_out)
{
    desktop::PinQuestion question;
    question.title = title;
    question.message = std::move(message);
    question.pin_label = tr("PIN");
    question.accept_label = tr("OK");
    question.cancel_label = way_out;
    question.language = language_code(labels::current_language());
    return question;
}

} // namespace

Authenticator::Authenticator(const std::filesystem::path& state_folder, desktop::Secrets& secrets,
                             desktop::Dialogs& dialogs, const Clock& clock)
    : m_vault(state_folder / "passkeys", secrets, clock)
    , m_dialogs(dialogs)
{}

Result<Creation> Authenticator::create(std::string_view owner, const CreateRequest& request)
{
    const auto kept = TRY(with_code(m_vault.list(request.rp_id)));
    // Only this site's passkeys are compared, so an excluded id kept for another site doesn't
    // count. It comes before the dialog, to spare the user a PIN for nothing.
    if (std::ranges::any_of(kept, [&](const Credential& other) { return other.is_among(request.exclude); }))
        return fail("exists");
    const auto pin = choose_pin(owner, request);
    if (!pin)
        return fail("cancelled");

    const auto keys = CredentialKeys::generate();
    const auto credential = Credential::make(request, keys, *pin);
    // Stored before the attestation is built: if this fails, the server never gets a public key
    // whose private half was not kept. It also drops an earlier passkey of the same site and user.
    TRY(with_code(m_vault.add(credential)));
    const auto attestation =
        webauthn::attestation_object(request.rp_id, from_bytes(credential.id), keys.signing.public_point());
    return Creation{
        .attestation_object = to_bytes(attestation),
        .credential_id = credential.id,
        .secret = secret_for(keys, request.prf_input),
    };
}

Result<Assertion> Authenticator::get(std::string_view owner, const GetRequest& request)
{
    auto candidates = TRY(with_code(m_vault.list(request.rp_id)));
    // Filtering by an empty list would erase every candidate and end in "not_found", though it
    // stands for any passkey.
    if (!request.allow.empty())
        std::erase_if(candidates, [&](const Credential& kept) { return !kept.is_among(request.allow); });
    if (candidates.empty())
        return fail("not_found");

    // With passkeys of several accounts, each is offered in turn.
    for (const auto& credential : candidates) {
        // The last candidate is known by its address, which works because the loop takes
        // references. With two accounts, the first dialog offers "Another account" and the second
        // "Cancel".
        const auto way_out = &credential == &candidates.back() ? tr("Cancel") : tr("Another account");
        // A dismissed dialog gives no keys and leads to the next account, but a failure, such as
        // one wrong PIN too many, ends the whole ceremony.
        if (const auto keys = TRY(with_code(unlock(owner, credential, way_out))))
            return sign(request, credential, *keys);
    }
    return fail("cancelled");
}

std::optional<std::size_t> Authenticator::forget(std::string_view site, const Bytes& user_id,
                                                 const std::vector<Bytes>& keep)
{
    // Zero removed is a success and comes back as 0. The reason of a failure is dropped.
    const auto removed = m_vault.forget(site, user_id, keep);
    return removed ? std::optional(*removed) : std::nullopt;
}

std::optional<std::string> Authenticator::choose_pin(std::string_view owner, const CreateRequest& request)
{
    auto question =
        pin_question(tr("Add a passkey"), trf("Choose a PIN for the passkey of {0}.", request.user_name), tr("Cancel"));
    question.repeat_label = tr("PIN again");
    for (;;) {
        auto pin = m_dialogs.ask_pin(owner, question);
        // Leaves both on a cancelled dialog and on a long enough PIN: three characters ask again,
        // four are taken.
        if (!pin || utf8::length(*pin) >= shortest_pin)
            return pin;
        question.problem = labels::trf_count(shortest_pin, "A PIN has at least {0} characters.", shortest_pin);
    }
}

Result<std::optional<CredentialKeys>> Authenticator::unlock(std::string_view owner, const Credential& credential,
                                                            std::string_view way_out)
{
    auto question = pin_question(tr("Sign in with a passkey"),
                                 trf("Type the PIN of the passkey of {0}.", credential.user_name), way_out);
    while (const auto pin = m_dialogs.ask_pin(owner, question)) {
        // This loop sets no limit of its own. The vault counts the tries, and its failure on the
        // fifth wrong PIN in a row leaves through TRY.
        if (auto keys = TRY(m_vault.open(credential.id, *pin)))
            return keys;
        question.problem = tr("That isn't its PIN.");
    }
    return std::nullopt;
}

} // namespace tavix::passkey
