#pragma once

#include "desktop/secrets.h"
#include "store/complaint.h"
#include "store/data_file.h"
#include "store/sync_state.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tavix::store {

using StateChange = std::function<void(State&)>;

/// The sync state in memory and sync.json behind it, which is read at the first use that can read it. Until
/// then the state is empty. `Store` documents the operations.
class SyncStateFile {
public:
    SyncStateFile(DataFile file, desktop::Secrets& secrets);

    std::shared_ptr<const State> get();
    Result<void> change(const StateChange& change);

    /// Like `change`, for what must not get lost: while the file's secrets cannot be opened, the change is made to
    /// the file with them still sealed, and while the file cannot be read at all, the change waits. It therefore
    /// has to own what it uses.
    void record(StateChange change);

    /// Saves the state again if its last save failed, as a commit does before it writes the items that the
    /// unsaved records tell of.
    void save_if_unsaved();

    /// Why the file could not be read yet, as with a locked keyring; none once it was read.
    std::optional<Error> why_unread();

private:
    Result<void> load();
    bool record_sealed(const StateChange& change);
    Result<void> apply(const StateChange& change);
    /// The file's state with its secrets still sealed: of a damaged file, what could be taken of it, which
    /// `in_part` tells.
    Result<State> read_sealed(bool& in_part);
    void note_save(const Result<void>& saved);
    Result<State> read();
    Result<void> save(State state);

    std::mutex m_mutex;
    DataFile m_file;
    desktop::Secrets& m_secrets;
    bool m_is_loaded = false;
    /// The state in memory holds more than the file, as after a full disk: the next use saves it.
    bool m_is_unsaved = false;
    LastComplaint m_failed_save;
    std::optional<Error> m_why_unread;
    std::shared_ptr<const State> m_state = std::make_shared<State>();
    std::vector<StateChange> m_waiting;
};

} // namespace tavix::store
