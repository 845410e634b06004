/*
 * Plays the keyring with a plain struct that the test owns and can change at any time. The source
 * holds only a reference, so a key kept by one program is found by the next, and the contents must
 * outlive each source.
 */
#pragma once

#include "desktop/sealed_secrets.h"

namespace tavix::test {

/// What a keyring holds. It outlasts the programs that use it.
struct KeyringContents {
    bool is_present = true;
    bool is_locked = false;
    std::optional<crypto::Key> key;
};

class TestKeyring final : public desktop::KeySource {
public:
    explicit TestKeyring(KeyringContents& contents)
        : m_contents(contents)
    {}

    bool is_present() override { return m_contents.is_present; }

    Result<std::optional<crypto::Key>> find() override
    {
        // A locked keyring is an error, while a missing key is a success with an empty value.
        if (m_contents.is_locked)
            return fail(desktop::keyring_failures::locked);
        return m_contents.key;
    }

    Result<void> keep(const crypto::Key& key) override
    {
        m_contents.key = key;
        return {};
    }

private:
    KeyringContents& m_contents;
};

} // namespace tavix::test
