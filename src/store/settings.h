#pragma once

#include "base/civil_time.h"
#include "base/json/form.h"
#include "base/result.h"
#include "core/badge.h"
#include "store/label.h"
#include "store/settings_records.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::json {
class Object;
}

namespace tavix::store {

/// The user's preferences: the record of settings.json. A default is stored by leaving its key out.
struct Settings {
    std::optional<Place> window;                    ///< Where the main window last stood.
    std::optional<std::string> theme;               ///< "Light" or "Dark"; anything else follows the system.
    std::optional<std::string> language;            ///< A language code; anything else is English.
    std::optional<std::string> design;              ///< The pages' layout: "App" or "Web".
    std::optional<std::string> filter_row;          ///< Where the List's filter sits: "Own" or "Same" row.
    std::optional<Spot> online;                     ///< Where the PC was last found by network.
    std::optional<Spot> picked;                     ///< The place last chosen in the form.
    std::optional<std::string> flags;               ///< "Always" shows the flags of items that are here too.
    std::optional<std::string> offline;             ///< "Picked" gives new items that place while none is found.
    bool keep_finished = false;                     ///< Events that ended today stay in the List.
    std::optional<std::uint32_t> later_days;        ///< How far the Later section lists at first.
    bool reminders_next_only = false;               ///< A new repeating reminder shows only its next time.
    bool events_next_only = false;                  ///< The same for events.
    std::optional<std::string> add;                 ///< "Event" makes Add open an event form.
    std::optional<std::string> start;               ///< The first view: "Day", "Week", "Month" or "Last".
    std::optional<std::string> snooze_from;         ///< "Minute" counts a snooze from the start of the minute.
    core::NextFrom next_from = core::NextFrom::Due; ///< For new repeating reminders.
    bool keep_missed = false;                       ///< For new repeating reminders.
    bool quiet_on = false;
    std::optional<std::string> quiet; ///< The quiet hours, as "22:00-07:00".
    bool week_numbers = false;
    std::optional<Weekday> first_day;            ///< Unset takes the system's.
    std::optional<core::AlertList> event_alerts; ///< What a new event gets; unset is not the same as none.
    std::optional<core::AlertList> reminder_alerts;
    std::optional<std::int32_t> all_day_alert_at;            ///< The minute of the day of all-day alerts.
    std::optional<std::vector<std::int32_t>> all_day_alerts; ///< Minutes before the start of the day.
    std::optional<core::AlertList> event_alert_choices;      ///< Offered beyond the built-in choices.
    std::optional<core::AlertList> reminder_alert_choices;
    std::optional<std::vector<std::int32_t>> all_day_alert_choices;
    std::optional<std::vector<std::int32_t>> reminder_times; ///< The quick times, as minutes of the day.
    std::optional<std::vector<std::int32_t>> event_times;
    std::optional<core::ReminderBadge> reminder_badge;
    std::optional<core::EventBadge> event_badge;
    std::optional<core::Again> reminder_again; ///< For reminders without an Again of their own.
    std::optional<core::Again> event_again;
    std::optional<Buttons> reminder_buttons;
    std::optional<Buttons> event_buttons;
    std::optional<Summary> summary;
    std::optional<LockScreen> lock_screen;
    std::optional<Widgets> widgets;
    std::optional<bool> notify;       ///< On only when true.
    std::optional<std::string> proxy; ///< "host:port" or "http://host:port".
    std::optional<std::string> proxy_user;
    std::optional<std::string> proxy_password; ///< Plain here, protected in the file.
    bool proxy_off = false;
    bool manual_sync = false;        ///< Sync only when asked.
    bool tray_hinted = false;        ///< The hint about the tray has been shown.
    std::optional<bool> quick_key;   ///< The global quick-add key; on unless false.
    std::optional<bool> wait_locked; ///< Alerts wait while the PC is locked; on unless false.
    std::vector<std::string> own;    ///< The account keys that this device keeps for itself.
    std::vector<Label> labels;       ///< In the user's order; Default need not be among them.
    OwnLabels own_labels;

    bool operator==(const Settings&) const = default;

    static constexpr auto json_form()
    {
        using json::sparse;
        return json::record(
            "Settings", sparse("Window", &Settings::window), sparse("Theme", &Settings::theme),
            sparse("Language", &Settings::language), sparse("Design", &Settings::design),
            sparse("FilterRow", &Settings::filter_row), sparse("Online", &Settings::online),
            sparse("Picked", &Settings::picked), sparse("Flags", &Settings::flags),
            sparse("Offline", &Settings::offline), sparse("KeepFinished", &Settings::keep_finished),
            sparse("LaterDays", &Settings::later_days), sparse("RemindersNextOnly", &Settings::reminders_next_only),
            sparse("EventsNextOnly", &Settings::events_next_only), sparse("Add", &Settings::add),
            sparse("Start", &Settings::start), sparse("SnoozeFrom", &Settings::snooze_from),
            sparse("NextFrom", &Settings::next_from), sparse("KeepMissed", &Settings::keep_missed),
            sparse("QuietOn", &Settings::quiet_on), sparse("Quiet", &Settings::quiet),
            sparse("WeekNumbers", &Settings::week_numbers), sparse("FirstDay", &Settings::first_day),
            sparse("EventAlerts", &Settings::event_alerts), sparse("ReminderAlerts", &Settings::reminder_alerts),
            sparse("AllDayAlertAt", &Settings::all_day_alert_at), sparse("AllDayAlerts", &Settings::all_day_alerts),
            sparse("EventAlertChoices", &Settings::event_alert_choices),
            sparse("ReminderAlertChoices", &Settings::reminder_alert_choices),
            sparse("AllDayAlertChoices", &Settings::all_day_alert_choices),
            sparse("ReminderTimes", &Settings::reminder_times), sparse("EventTimes", &Settings::event_times),
            sparse("ReminderBadge", &Settings::reminder_badge), sparse("EventBadge", &Settings::event_badge),
            sparse("ReminderAgain", &Settings::reminder_again), sparse("EventAgain", &Settings::event_again),
            sparse("ReminderButtons", &Settings::reminder_buttons), sparse("EventButtons", &Settings::event_buttons),
            sparse("Summary", &Settings::summary), sparse("LockScreen", &Settings::lock_screen),
            sparse("Widgets", &Settings::widgets), sparse("Notify", &Settings::notify),
            sparse("Proxy", &Settings::proxy), sparse("ProxyUser", &Settings::proxy_user),
            sparse("ProxyPassword", &Settings::proxy_password), sparse("ProxyOff", &Settings::proxy_off),
            sparse("ManualSync", &Settings::manual_sync), sparse("TrayHinted", &Settings::tray_hinted),
            sparse("QuickKey", &Settings::quick_key), sparse("WaitLocked", &Settings::wait_locked),
            sparse("Own", &Settings::own), sparse("Labels", &Settings::labels),
            sparse("OwnLabels", &Settings::own_labels));
    }
};

/// The keys that travel with the account. The others stay on the device.
inline constexpr std::array<std::string_view, 37> account_keys{"Theme",
                                                               "Language",
                                                               "FirstDay",
                                                               "Flags",
                                                               "Offline",
                                                               "KeepFinished",
                                                               "LaterDays",
                                                               "RemindersNextOnly",
                                                               "EventsNextOnly",
                                                               "Add",
                                                               "Start",
                                                               "SnoozeFrom",
                                                               "NextFrom",
                                                               "KeepMissed",
                                                               "WeekNumbers",
                                                               "QuietOn",
                                                               "Quiet",
                                                               "EventAlerts",
                                                               "ReminderAlerts",
                                                               "AllDayAlertAt",
                                                               "AllDayAlerts",
                                                               "EventAlertChoices",
                                                               "ReminderAlertChoices",
                                                               "AllDayAlertChoices",
                                                               "ReminderTimes",
                                                               "EventTimes",
                                                               "ReminderBadge",
                                                               "EventBadge",
                                                               "ReminderAgain",
                                                               "EventAgain",
                                                               "ReminderButtons",
                                                               "EventButtons",
                                                               "Picked",
                                                               "Notify",
                                                               "Summary",
                                                               "LockScreen",
                                                               "Widgets"};

bool is_account_key(std::string_view key);

/// The minutes before an item that are always offered as alerts, and those for all-day items.
inline constexpr std::array<std::int32_t, 8> built_in_alert_choices{0, 5, 10, 15, 30, 60, 120, 1440};
inline constexpr std::array<std::int32_t, 3> built_in_all_day_choices{1440, 4320, 10080};

/// Reads the whole text as one settings record.
Result<Settings> parse_settings(std::string_view text);

/// Reads what `parse_settings` refused, leaving out each key whose value can't be read (a label that can't be read
/// leaves only itself out). Fails when the text is no JSON object.
Result<Settings> parse_settings_in_part(std::string_view text);

/// The settings as an object of the keys that are set, and back.
json::Object settings_to_json(const Settings& settings);
Result<Settings> settings_from_json(json::Object object);

/// Drops this device's looks of labels that are gone, and those that say nothing.
void prune_own_labels(Settings& settings);

/// Adds each default alert that is not built in to the choices of its kind.
void keep_custom_alert_choices(Settings& settings);

/// Gives a repeating item that has no `next_only` the default of its kind. Says whether it did.
bool fill_next_only(core::Item& item, const Settings& settings);

} // namespace tavix::store
