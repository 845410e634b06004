#pragma once

#include "base/clock.h"
#include "base/result.h"
#include "passkey/credential.h"

#include <filesystem>
#include <mutex>

namespace tavix::desktop {
class Secrets;
}

namespace tavix::passkey {

/// This computer's passkeys, in one file that only the present user can open.
class Vault {
public:
    /// After so many wrong PINs in a row, a passkey takes one try in each `pause`.
    static constexpr std::uint32_t free_tries = 5;
    static constexpr std::chrono::minutes pause{15};

    Vault(std::filesystem::path file, desktop::Secrets& secrets, const Clock& clock);

    /// The newest first.
    Result<std::vector<Credential>> list(std::string_view site);

    /// Takes the place of a passkey of the same site and user.
    Result<void> add(Credential credential);

    /// Removes the user's passkeys of the site, but for those in `keep`. Gives their number.
    Result<std::size_t> forget(std::string_view site, const Bytes& user_id, const std::vector<Bytes>& keep);

    /// Nothing for a wrong PIN. Fails when that was one too many, and without trying during the pause.
    Result<std::optional<CredentialKeys>> open(const Bytes& id, std::string_view pin);

private:
    Result<std::vector<Credential>> load();
    Result<void> save(const std::vector<Credential>& credentials);

    std::mutex m_mutex;
    std::filesystem::path m_file;
    desktop::Secrets& m_secrets;
    const Clock& m_clock;
};

} // namespace tavix::passkey
