#pragma once

#include "desktop/secrets.h"
#include "store/data_file.h"
#include "store/settings.h"

#include <functional>
#include <mutex>

namespace tavix::store {

/// How the alert of an item without an `again` of its own comes back, by the settings last read or saved.
core::Again default_again(const core::Item& item);

/// settings.json. Nothing is cached: each use reads the file. `Store` documents the operations.
class SettingsFile {
public:
    SettingsFile(DataFile file, desktop::Secrets& secrets);

    void set_system_first_day(Weekday day) { m_system_first_day = day; }
    Weekday system_first_day() const { return m_system_first_day; }

    Settings load();
    Result<Settings> read();
    Result<Settings> change(const std::function<Result<void>(Settings&)>& change);
    /// Why the file can't be read, in a sentence for the person; none when it can.
    std::optional<std::string> refusal();

private:
    /// Fills in what can be read, even when the result is an error.
    Result<void> load_into(Settings& settings);

    Result<void> read_file(Settings& settings);
    Result<void> save(Settings settings);
    void apply(const Settings& settings) const;

    std::mutex m_mutex;
    DataFile m_file;
    desktop::Secrets& m_secrets;
    Weekday m_system_first_day = Weekday::Sunday;
    Result<void> m_last_read;
};

} // namespace tavix::store
