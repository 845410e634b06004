#pragma once

#include "base/files.h"
#include "base/json.h"
#include "core/item_json.h"
#include "desktop/sealed_secrets.h"
#include "store/store.h"
#include "support/temp_folder.h"

namespace tavix::bench {

/// A store in a temporary folder, loaded from a file of the given items.
class ScratchStore {
public:
    explicit ScratchStore(const std::vector<core::Item>& items = {})
    {
        files::replace(m_folder / "reminders.json", json::to_text(items, json::Style::File)).value();
        restart();
    }

    store::Store& store() { return *m_store; }

    void stop() { m_store.reset(); }
    void restart() { m_store.emplace(m_folder.path(), m_clock, m_secrets).load_items(); }

    void sign_in()
    {
        store().change_sync_state([](store::State& state) { state.token = "token"; }).value();
    }

private:
    test::TempFolder m_folder;
    SystemClock m_clock;
    desktop::SealedSecrets m_secrets{m_folder.path()};
    std::optional<store::Store> m_store;
};

} // namespace tavix::bench
