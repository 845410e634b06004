#pragma once

#include "passkey/ceremony.h"
#include "passkey/vault.h"

namespace tavix::desktop {
class Dialogs;
}

namespace tavix::passkey {

/// The program's own WebAuthn authenticator: passkeys on P-256 with the PRF extension, each behind a PIN.
///
/// A ceremony blocks while the window `owner` shows the PIN dialog. It fails with a code that the pages put into
/// words: "cancelled", "exists", "not_found", or "failed:" and a reason.
class Authenticator {
public:
    Authenticator(const std::filesystem::path& state_folder, desktop::Secrets& secrets, desktop::Dialogs& dialogs,
                  const Clock& clock);

    Result<Creation> create(std::string_view owner, const CreateRequest& request);
    Result<Assertion> get(std::string_view owner, const GetRequest& request);

    /// Removes the user's passkeys of the site, but for those in `keep`. Gives their number, or nothing on a failure.
    std::optional<std::size_t> forget(std::string_view site, const Bytes& user_id, const std::vector<Bytes>& keep);

private:
    std::optional<std::string> choose_pin(std::string_view owner, const CreateRequest& request);
    Result<std::optional<CredentialKeys>> unlock(std::string_view owner, const Credential& credential,
                                                 std::string_view way_out);

    Vault m_vault;
    desktop::Dialogs& m_dialogs;
};

} // namespace tavix::passkey
