/*
 * Keeps all passkeys as one protected JSON list and limits the guesses at their PINs. Each public
 * method locks the mutex, loads the whole list and works on that copy, replacing the file if
 * something is to change; nothing is cached between calls. load() and save() don't lock, so their
 * callers must. Wrong PINs are counted in the file itself, so a restart doesn't reset them.
 */
#include "passkey/vault.h"

#include "base/files.h"
#include "base/json.h"
#include "desktop/secrets.h"
#include "labels/translate.h"

#include <algorithm>

namespace tavix::passkey {

namespace {

auto too_many_tries()
{
    return fail(
        labels::trf_count(Vault::pause.count(), "too many wrong PINs, try again in {0} minutes", Vault::pause.count()));
}

bool is_paused(const Credential& credential, std::int64_t now)
{
    // Either way round, or a clock that was once far ahead would pause the passkey for years.
    const std::chrono::milliseconds since(std::abs(now - credential.tried_at));
    // After five wrong PINs, a try 14 minutes after the last is refused, and one after 15 is
    // taken.
    return credential.wrong_pins >= Vault::free_tries && since < Vault::pause;
}

} // namespace

Vault::Vault(std::filesystem::path file, desktop::Secrets& secrets, const Clock& clock)
    : m_file(std::move(file))
    , m_secrets(secrets)
    , m_clock(clock)
{}

Result<std::vector<Credential>> Vault::list(std::string_view site)
{
    const std::scoped_lock lock(m_mutex);
    auto credentials = TRY(load());
    std::erase_if(credentials, [&](const Credential& kept) { return kept.site != site; });
    return credentials;
}

Result<void> Vault::add(Credential credential)
{
    const std::scoped_lock lock(m_mutex);
    auto credentials = TRY(load());
    std::erase_if(credentials, [&](const Credential& kept) {
        return kept.site == credential.site && kept.user_id == credential.user_id;
    });
    // Put in front to keep the newest first, the order in which a sign-in offers the accounts.
    credentials.insert(credentials.begin(), std::move(credential));
    return save(credentials);
}

Result<std::size_t> Vault::forget(std::string_view site, const Bytes& user_id, const std::vector<Bytes>& keep)
{
    const std::scoped_lock lock(m_mutex);
    auto credentials = TRY(load());
    const auto removed = std::erase_if(credentials, [&](const Credential& kept) {
        return kept.site == site && kept.user_id == user_id && !kept.is_among(keep);
    });
    if (removed > 0)
        TRY(save(credentials));
    return removed;
}

Result<std::optional<CredentialKeys>> Vault::open(const Bytes& id, std::string_view pin)
{
    // Held over the count, the slow key derivation and the reset, so that two tries at once can't
    // start from the same count.
    const std::scoped_lock lock(m_mutex);
    auto credentials = TRY(load());
    const auto credential = std::ranges::find(credentials, id, &Credential::id);
    if (credential == credentials.end())
        return fail(labels::tr("that passkey was removed meanwhile"));
    const auto now = to_unix_ms(m_clock.now());
    // Returns before `tried_at` changes, so tries refused during the pause don't prolong it.
    if (is_paused(*credential, now))
        return too_many_tries();

    // The try is counted before it is made, so that neither a full disk nor ending the program gives a free one.
    ++credential->wrong_pins;
    credential->tried_at = now;
    TRY(save(credentials));

    auto keys = credential->open(pin);
    if (keys) {
        // If this reset can't be saved, the keys are withheld and the try stays counted.
        credential->wrong_pins = 0;
        TRY(save(credentials));
    }
    // `tried_at` equals `now` here, so the fifth wrong PIN in a row fails at once. A right one has
    // set the count to zero and passes.
    if (is_paused(*credential, now))
        return too_many_tries();
    return keys;
}

Result<std::vector<Credential>> Vault::load()
{
    const auto stored = TRY(files::read_if_exists(m_file));
    // Bytes that this user can never open hold no passkey of theirs.
    const auto text = stored ? TRY(m_secrets.unprotect(*stored)) : std::nullopt;
    return json::from_text<std::vector<Credential>>(text.value_or("[]"));
}

Result<void> Vault::save(const std::vector<Credential>& credentials)
{
    // Protection comes first, so that its failure leaves the old file as it was.
    return files::replace(m_file, TRY(m_secrets.protect(json::to_text(credentials))));
}

} // namespace tavix::passkey
