#pragma once

#include "base/clock.h"
#include "base/result.h"
#include "store/calendars_file.h"
#include "store/item_list.h"
#include "store/settings_file.h"
#include "store/signals.h"
#include "store/sync_state_file.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tavix::store {

/// Everything that the program keeps between runs, in one folder of JSON files.
///
/// Any thread may call it. Locks are taken in this order, never the other way round: the item
/// list, the calendars, the settings, the sync state.
///
/// No file that could not be read is ever written over: its saves fail until it reads again.
/// Who made a change of the settings: the person here, or an answer of the account, which isn't this device's own
/// change and so gives it no later time than the one it was made with.
enum class Origin { Here, Account };

class Store {
public:
    Store(std::filesystem::path folder, const Clock& clock, desktop::Secrets& secrets);

    const std::filesystem::path& folder() const { return m_folder; }
    std::filesystem::path items_path() const { return m_folder / "reminders.json"; }
    std::filesystem::path deleted_path() const { return m_folder / "deleted.json"; }
    std::filesystem::path settings_path() const { return m_folder / "settings.json"; }
    std::filesystem::path calendars_path() const { return m_folder / "calendars.json"; }
    std::filesystem::path state_path() const { return m_folder / "sync.json"; }

    /// Where the last fetched copy of a subscribed calendar lies.
    std::filesystem::path cache_path(core::CalendarId) const;

    /// The present moment in Unix milliseconds.
    std::int64_t now_ms() const { return m_clock.now_ms(); }
    /// The stamp of a change made now, in Unix milliseconds: on the sync server's clock where it is known.
    std::int64_t stamp_ms() const { return to_unix_ms(m_server_clock.stamp_time(m_clock.now(), m_clock.steady())); }

    /// Sets the first day of the week that applies while the settings name none. Call it before
    /// any other thread uses the store.
    void set_system_first_day(Weekday day) { m_settings.set_system_first_day(day); }
    Weekday system_first_day() const { return m_settings.system_first_day(); }

    // Items

    /// Builds the item list from reminders.json, once, at start. While that file does not exist it
    /// is copied from `older_file`. When it cannot be read, every commit of this run is refused.
    void load_items(const std::filesystem::path& older_file = {});

    /// The item list, locked for as long as the result lives.
    ItemList lock_items();
    /// The same for a look only, which other looks may share.
    SharedItems share_items();

    /// Names who is told after each commit, saved or not, with the number of open reminders. It is
    /// called with the item list locked.
    void on_commit(CommitListener);

    /// Names who is told when a data file turns out damaged, whoever was reading it: called with its lock held, on
    /// whichever thread read it. Named before any thread starts.
    void on_file_set_aside(std::function<void()> listener) { m_on_file_set_aside = std::move(listener); }

    // Settings

    /// The settings as the file holds them now, or the defaults when it cannot be read. Reading
    /// them also puts their language, first day of the week and repeat-alert defaults in force.
    Settings settings() { return m_settings.load(); }

    /// The same, but an error in place of the defaults when the file cannot be read.
    Result<Settings> read_settings() { return m_settings.read(); }

    /// Why settings.json can't be read, so that no change of the settings is saved, in a sentence; none when it can.
    std::optional<std::string> settings_refusal() { return m_settings.refusal(); }

    /// Loads, changes and saves the settings under one lock, and answers them as saved. `change`
    /// takes a `Settings&` and returns nothing or a `Result<void>`, whose error cancels the save.
    /// It must not use the store, the sync state excepted. No event is sent.
    template <std::invocable<Settings&> Change>
    Result<Settings> change_settings(Change&& change, Origin origin = Origin::Here)
    {
        std::optional<Settings> before;
        auto saved = m_settings.change([&](Settings& settings) -> Result<void> {
            before = settings;
            if constexpr (std::is_void_v<std::invoke_result_t<Change, Settings&>>) {
                change(settings);
                return {};
            } else {
                return change(settings);
            }
        });
        if (saved) {
            if (origin == Origin::Here)
                note_changes(*before, *saved);
            m_settings_changed.raise();
        }
        return saved;
    }

    /// When the labels, and the settings that travel with the account, last changed in this run, by `stamp_ms`.
    /// A change that could not go at once goes with the time it was made, not that of a later send.
    std::optional<std::int64_t> labels_changed_at() const { return known(m_labels_changed_at); }
    std::optional<std::int64_t> account_settings_changed_at() const { return known(m_account_settings_changed_at); }

    // Sync state

    /// The sync state as it is now. Cheap: nothing is copied or written. Keep the pointer for as
    /// long as anything inside is used.
    std::shared_ptr<const State> sync_state() { return m_state.get(); }

    /// Why sync.json could not be read yet, as with a locked keyring: this device's sign-in is then out of
    /// reach, not gone. None once it was read.
    std::optional<Error> sync_state_unread() { return m_state.why_unread(); }

    /// Changes the sync state and saves it when that made a difference. A failed save is logged and
    /// answered, and the change stays in memory. While sync.json cannot be read, `change` is not
    /// run at all. It must not use the store.
    Result<void> change_sync_state(const StateChange& change) { return m_state.change(change); }

    /// Notes for sync that `item`, when it belongs to a share, was made from the item `origin`.
    /// Gives `item` an id when it has none.
    void record_item_origin(core::Item& item, const std::optional<std::string>& origin);

    /// Notes for sync that `next` goes on from where this device split `series`, its dates moved by `days`. Gives
    /// `next` an id when it has none.
    void record_split(const core::Item& series, core::Item& next, std::int64_t days);

    /// How often a data file was found damaged and set aside in this run. Each time, the sync state
    /// forgets what it knew of that file, so that the account's data comes back.
    unsigned files_set_aside() const { return m_files_set_aside; }

    /// The data files found damaged and set aside since the last call, each named once: the person is told of
    /// them, as what they held is gone from view.
    std::vector<std::filesystem::path> take_files_set_aside();

    /// The same for damaged files of which the rest was taken, only what could not be read being gone.
    std::vector<std::filesystem::path> take_files_read_in_part();

    /// The same for files damaged while the program ran, which were put back as it last read or wrote them: the
    /// person is told, as what was put in them was not taken.
    std::vector<std::filesystem::path> take_files_put_back();

    /// Why the reminders could not be read at the start, once: the person is told, as the List shows none of them.
    std::optional<std::string> take_items_refusal();

    // Subscribed calendars

    /// The subscribed calendars, locked for as long as the result lives.
    CalendarList lock_calendars() { return m_calendars.lock(); }

    /// Writes again what a failed save left in memory alone, as once the disk has room: the items and the records
    /// for sync of a commit that couldn't write them, and the subscribed calendars.
    void save_if_unsaved();

    // What one thread leaves for another

    /// Raised by whoever changes something that is synced; taken by the sync thread.
    Flag& local_changes() { return m_local_changes; }
    /// Raised by every save of the settings; taken by the sync thread.
    Flag& settings_changed() { return m_settings_changed; }
    /// Raised when sync brought a new list of calendars; taken by the thread that fetches them.
    Flag& wake_calendars() { return m_wake_calendars; }
    /// The items whose alert windows the alerts thread opens again at its next pass.
    AlertQueue& alert_queue() { return m_alert_queue; }
    const ServerClock& server_clock() const { return m_server_clock; }
    /// Noted by the sync thread at each answer that tells the server's time.
    void note_server_time(Instant server)
    {
        m_server_clock.note(server, m_clock.now(), m_clock.steady(), m_clock.since_boot());
    }

private:
    friend class ItemList;

    DataFile noted_file(std::filesystem::path path, std::function<void(DataFile::Taken)> also = {},
                        DataFile::Memory memory = DataFile::Memory::None);
    /// `forget_part` is what the sync state forgets of a file of which only part could be read.
    DataFile synced_file(std::filesystem::path path, StateChange forget_file, StateChange forget_part,
                         DataFile::Memory memory = DataFile::Memory::None);
    void record_changes(std::vector<ItemChange> changes, const std::vector<core::Item>& removed);
    void note_changes(const Settings& before, const Settings& after);
    static std::optional<std::int64_t> known(const std::atomic<std::int64_t>& at)
    {
        const auto value = at.load();
        return value == never ? std::nullopt : std::optional(value);
    }

    static constexpr auto never = std::numeric_limits<std::int64_t>::min();

    const std::filesystem::path m_folder;
    const Clock& m_clock;

    Flag m_local_changes;
    Flag m_settings_changed;
    Flag m_wake_calendars;
    AlertQueue m_alert_queue;
    ServerClock m_server_clock;
    std::atomic<std::int64_t> m_labels_changed_at = never;
    std::atomic<std::int64_t> m_account_settings_changed_at = never;
    std::atomic<unsigned> m_files_set_aside = 0;
    std::mutex m_set_aside_mutex;
    std::vector<std::filesystem::path> m_set_aside;
    std::vector<std::filesystem::path> m_read_in_part;
    std::vector<std::filesystem::path> m_put_back;
    std::function<void()> m_on_file_set_aside;
    std::optional<std::string> m_items_refusal;

    SyncStateFile m_state;
    SettingsFile m_settings;
    CalendarsFile m_calendars;
    ItemList::Contents m_items;
};

} // namespace tavix::store
