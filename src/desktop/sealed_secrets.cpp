/*
 * Seals secrets under a key that a slot fetches from its source once and then holds. `protect`
 * takes the keyring if present, else the key file, and puts the slot's mark before the sealed
 * bytes. `unprotect` goes by that mark, so what was sealed under the file's key still opens after
 * a keyring appears.
 */
#include "desktop/sealed_secrets.h"

#include "base/files.h"

namespace tavix::desktop {

namespace {

class KeyFile final : public KeySource {
public:
    explicit KeyFile(files::Path path)
        : m_path(std::move(path))
    {}

    bool is_present() override { return true; }

    Result<std::optional<crypto::Key>> find() override
    {
        const auto bytes = TRY(files::read_if_exists(m_path));
        return crypto::Key::from_bytes(bytes.value_or(""));
    }

    Result<void> keep(const crypto::Key& key) override { return files::replace(m_path, key.bytes()); }

private:
    files::Path m_path;
};

} // namespace

SealedSecrets::SealedSecrets(const std::filesystem::path& state_folder, std::unique_ptr<KeySource> keyring)
    : m_keyring{.mark = 'K', .source = std::move(keyring)}
    , m_file{.mark = 'F', .source = std::make_unique<KeyFile>(state_folder / "secrets.key")}
{}

// Success doesn't promise a key: the source may be certain that it has none yet, so callers test
// `key` afterwards.
Result<void> SealedSecrets::Slot::look_up()
{
    if (!is_present())
        return fail(keyring_failures::unavailable);
    if (!key)
        key = TRY(source->find());
    return {};
}

Result<std::string> SealedSecrets::protect(std::string_view secret)
{
    // Held from the look-up to the keeping, so that two threads can't each make a first key.
    const std::scoped_lock lock(m_mutex);
    auto& slot = m_keyring.is_present() ? m_keyring : m_file;
    TRY(slot.look_up());
    if (!slot.key) {
        const auto key = crypto::Key::random();
        // Stored before it seals anything: a secret sealed under a key that wasn't kept would be
        // unreadable in the next run.
        TRY(slot.source->keep(key));
        slot.key = key;
    }
    return slot.mark + slot.key->seal(secret);
}

Result<std::optional<std::string>> SealedSecrets::unprotect(std::string_view bytes)
{
    const std::scoped_lock lock(m_mutex);
    for (auto* slot : {&m_keyring, &m_file}) {
        if (!bytes.starts_with(slot->mark))
            continue;
        TRY(slot->look_up());
        if (slot->key)
            return slot->key->open(bytes.substr(1));
    }
    return std::nullopt;
}

} // namespace tavix::desktop
