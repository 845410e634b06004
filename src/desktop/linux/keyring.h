#pragma once

#include "desktop/events.h"
#include "desktop/main_loop.h"
#include "desktop/sealed_secrets.h"

#include <libsecret/secret.h>

namespace tavix::desktop {

/// The user's key in the Secret Service.
///
/// It never waits for a person, since alerts must pop meanwhile: a locked keyring is an error, and the
/// user is asked once to unlock it. The pages then hear "changed".
class Keyring final : public KeySource {
public:
    Keyring(MainLoop& loop, Events& events)
        : m_loop(loop)
        , m_events(events)
    {}

    bool is_present() override;
    Result<std::optional<crypto::Key>> find() override;
    Result<void> keep(const crypto::Key& key) override;

private:
    Error ask_to_unlock(gpointer locked_object);

    MainLoop& m_loop;
    Events& m_events;
    bool m_asked_to_unlock = false;
};

} // namespace tavix::desktop
