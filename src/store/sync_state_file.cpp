#include "store/sync_state_file.h"

#include "base/log.h"
#include "store/protected_text.h"
#include "store/record_file.h"

namespace tavix::store {

SyncStateFile::SyncStateFile(DataFile file, desktop::Secrets& secrets)
    : m_file(std::move(file))
    , m_secrets(secrets)
{}

std::shared_ptr<const State> SyncStateFile::get()
{
    const std::scoped_lock lock(m_mutex);
    (void)load();
    return m_state;
}

Result<void> SyncStateFile::change(const StateChange& change)
{
    const std::scoped_lock lock(m_mutex);
    TRY(load());
    return apply(change);
}

void SyncStateFile::record(StateChange change)
{
    const std::scoped_lock lock(m_mutex);
    if (load())
        (void)apply(change);
    else if (!record_sealed(change))
        m_waiting.push_back(std::move(change));
}

/// While the secrets can't be opened, as with a locked keyring, a record still goes into the file beside them,
/// sealed as they are: else a restart would lose it, and the change would never be sent.
bool SyncStateFile::record_sealed(const StateChange& change)
{
    bool in_part = false;
    auto sealed = read_sealed(in_part);
    if (!sealed)
        return false;
    auto changed = *sealed;
    change(changed);
    if (changed == *sealed && !in_part)
        return true;
    const auto saved = write_json(m_file, changed);
    note_save(saved);
    return saved.has_value();
}

void SyncStateFile::save_if_unsaved()
{
    const std::scoped_lock lock(m_mutex);
    if (m_is_unsaved)
        (void)apply([](State&) {});
}

std::optional<Error> SyncStateFile::why_unread()
{
    const std::scoped_lock lock(m_mutex);
    (void)load();
    return m_why_unread;
}

Result<void> SyncStateFile::load()
{
    if (m_is_loaded)
        return {};
    auto state = read();
    if (!state) {
        m_why_unread = state.error();
        return std::unexpected(state.error());
    }
    m_state = std::make_shared<State>(std::move(*state));
    m_is_loaded = true;
    m_why_unread.reset();
    (void)apply([this](State& state) {
        for (const auto& change : std::exchange(m_waiting, {}))
            change(state);
    });
    return {};
}

Result<void> SyncStateFile::apply(const StateChange& change)
{
    auto changed = std::make_shared<State>(*m_state);
    change(*changed);
    if (*changed == *m_state && !m_is_unsaved)
        return {};

    m_state = std::move(changed);
    auto saved = save(*m_state);
    m_is_unsaved = !saved;
    note_save(saved);
    return saved;
}

/// A failure is logged once while it lasts: a save that failed is tried again each minute.
void SyncStateFile::note_save(const Result<void>& saved)
{
    if (const auto complaint = m_failed_save.note(saved))
        log::sync.error("sync: {}", *complaint);
}

Result<State> SyncStateFile::read_sealed(bool& in_part)
{
    State state;
    in_part = false;
    TRY(m_file.read(
        [&](std::string_view text) -> Result<void> {
            state = TRY(json::from_text<State>(text));
            return {};
        },
        [&](std::string_view text) -> Result<void> {
            state = TRY(parse_state_in_part(text));
            in_part = true;
            return {};
        }));
    return state;
}

Result<State> SyncStateFile::read()
{
    bool in_part = false;
    auto state = TRY(read_sealed(in_part));
    for (auto* secret : {&state.token, &state.key, &state.device_key}) {
        if (*secret)
            *secret = TRY(unprotect_secret(m_secrets, **secret));
    }
    for (auto& share : state.shares)
        share.key = TRY(unprotect_secret(m_secrets, share.key)).value_or("");
    // The account still holds what an earlier version left out of the files here, and only what changed since
    // would come again: so the device catches up from the start, once.
    if (state.form < current_form)
        state.version = 0;
    state.form = 0;
    // What was taken replaces the damaged file, which is kept aside whole, so that it isn't told of at every start.
    if (in_part)
        m_is_unsaved = true;
    return state;
}

Result<void> SyncStateFile::save(State state)
{
    state.form = current_form;
    for (auto* secret : {&state.token, &state.key, &state.device_key}) {
        if (*secret)
            *secret = TRY(protect_secret(m_secrets, **secret));
    }
    for (auto& share : state.shares)
        share.key = TRY(protect_secret(m_secrets, share.key));
    return write_json(m_file, state);
}

} // namespace tavix::store
