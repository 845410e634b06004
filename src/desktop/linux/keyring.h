#pragma once

#include "desktop/sealed_secrets.h"

#include <functional>

namespace tavix::desktop {

/// The user's key in the Secret Service.
///
/// It never waits for a person, since alerts must pop meanwhile: a locked keyring is an error. Given
/// `on_unlock_answered`, it then asks the user, once, to unlock it, and calls that on the UI thread.
class Keyring final : public KeySource {
public:
    explicit Keyring(std::function<void()> on_unlock_answered = {})
        : m_on_unlock_answered(std::move(on_unlock_answered))
    {}

    bool is_present() override;
    Result<std::optional<crypto::Key>> find() override;
    Result<void> keep(const crypto::Key& key) override;

private:
    std::function<void()> m_on_unlock_answered;
};

} // namespace tavix::desktop
