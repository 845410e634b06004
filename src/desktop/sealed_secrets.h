#pragma once

#include "base/crypto.h"
#include "desktop/secrets.h"

#include <filesystem>
#include <memory>
#include <mutex>

namespace tavix::desktop {

/// A place that keeps the user's key.
class KeySource {
public:
    virtual ~KeySource() = default;

    /// Whether this desktop has the place at all, locked or not.
    virtual bool is_present() = 0;

    /// The key, or none when it is certain that there is none yet. Any doubt, as with a locked keyring, is an
    /// error: a second key would make every stored secret unreadable.
    virtual Result<std::optional<crypto::Key>> find() = 0;

    virtual Result<void> keep(const crypto::Key& key) = 0;
};

/// Secrets sealed with AES-256-GCM under a key that is made at its first use. It lies in the keyring where there
/// is one, and else in a file that only the user can read. The first protected byte says which.
class SealedSecrets final : public Secrets {
public:
    /// The key file lies in `state_folder`.
    explicit SealedSecrets(const std::filesystem::path& state_folder, std::unique_ptr<KeySource> keyring = nullptr);

    Result<std::string> protect(std::string_view secret) override;
    Result<std::optional<std::string>> unprotect(std::string_view bytes) override;

private:
    struct Slot {
        char mark;
        std::unique_ptr<KeySource> source;
        /// Once found, the key is kept for the run.
        std::optional<crypto::Key> key;

        bool is_present() const { return key || (source && source->is_present()); }
        Result<void> look_up();
    };

    std::mutex m_mutex;
    Slot m_keyring;
    Slot m_file;
};

} // namespace tavix::desktop
