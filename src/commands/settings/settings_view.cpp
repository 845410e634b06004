// Everything that the Settings window shows, in one answer and with every default filled in.

#include "base/build_settings.h"
#include "base/civil_text.h"
#include "commands/account/account_commands.h"
#include "commands/context.h"
#include "commands/editing/alert_defaults.h"
#include "commands/editing/draft_checks.h"
#include "commands/editing/label_lists.h"
#include "commands/registry.h"
#include "commands/settings/bindings.h"
#include "commands/settings/defaults.h"
#include "desktop/desktop.h"
#include "desktop/product.h"
#include "here/here.h"
#include "labels/calendar_names.h"
#include "labels/date_texts.h"
#include "labels/system_texts.h"
#include "labels/translate.h"
#include "store/store.h"
#include "sync/request.h"
#include "zones/places.h"

#include <algorithm>

namespace tavix::commands {
namespace {

using json::write_member;
using json::Writer;
using store::Settings;
using store::State;

// The device's settings and the account's copy of them are shown alike. These groups are in both.

void write_first_day(Writer& view, const Settings& settings)
{
    // An empty text means that the system's first day applies; which day that is comes in the
    // device's part as "systemFirstDay".
    write_member(view, "firstDay", settings.first_day ? json::name_of(*settings.first_day) : "");
}

void write_places(Writer& view, const Settings& settings)
{
    // The fallbacks here are names that the setters never store: set_flags keeps only "Always" and
    // set_offline_place only "Picked". A default that changes must be changed here as well.
    write_member(view, "flags", settings.flags.value_or("Elsewhere"));
    write_member(view, "offline", settings.offline.value_or("Online"));
}

void write_item_defaults(Writer& view, const Settings& settings)
{
    write_member(view, "keepFinished", settings.keep_finished);
    // 0 is the value that set_later_days stores as unset, so it comes back here as the choice to
    // list everything.
    write_member(view, "laterDays", settings.later_days.value_or(0));
    write_member(view, "remindersNextOnly", settings.reminders_next_only);
    write_member(view, "eventsNextOnly", settings.events_next_only);
    write_member(view, "add", settings.add.value_or("Reminder"));
    write_member(view, "start", settings.start.value_or("List"));
    write_member(view, "snoozeFrom", settings.snooze_from.value_or("Moment"));
    write_member(view, "nextFrom", settings.next_from);
    write_member(view, "keepMissed", settings.keep_missed);
    write_member(view, "weekNumbers", settings.week_numbers);
    // The alerts go through the functions that also give new items' defaults to the setters, so an
    // unset list is shown with its default alerts.
    write_member(view, "eventAlerts", event_alerts(settings));
    write_member(view, "reminderAlerts", reminder_alerts(settings));
    write_member(view, "allDayAt", minute_of_day_text(all_day_alert_at(settings)));
    write_member(view, "allDayAlerts", all_day_alerts(settings));
}

void write_alerting(Writer& view, const Settings& settings)
{
    write_member(view, "reminderTimes", quick_time_texts(settings.reminder_times));
    write_member(view, "eventTimes", quick_time_texts(settings.event_times));
    write_member(view, "reminderBadge", settings.reminder_badge.value_or(core::ReminderBadge{}));
    write_member(view, "eventBadge", settings.event_badge.value_or(core::EventBadge{}));
    // The limits are applied on reading too, since the account's copy is parsed from text and
    // hasn't passed through the checks of set_again in this place.
    write_member(view, "reminderAgain", within_limits(settings.reminder_again.value_or(core::Again{})));
    write_member(view, "eventAgain", within_limits(settings.event_again.value_or(core::Again{})));
    write_member(view, "reminderButtons", settings.reminder_buttons.value_or(default_reminder_buttons));
    write_member(view, "eventButtons", settings.event_buttons.value_or(default_event_buttons));
}

// Writes the account's copy as one nested object made of the groups above, so a member added to a
// shared group appears in both parts of the answer.
void write_account_settings(Writer& view, const State& state)
{
    view.key("accountSettings");
    const auto settings = store::parse_settings(state.settings.value_or(""));
    // The key is already written, so a value has to follow it. Null tells the page that there is
    // no readable copy, which an object full of defaults would hide.
    if (!settings) {
        view.null();
        return;
    }
    view.begin_object();
    write_member(view, "theme", settings->theme.value_or("System"));
    write_member(view, "language", settings->language.value_or("en"));
    write_first_day(view, *settings);
    write_places(view, *settings);
    write_item_defaults(view, *settings);
    write_alerting(view, *settings);
    write_member(view, "notify", settings->notify.value_or(false));
    view.end_object();
}

// The rest is shown only of this device.

void write_general(Writer& view, Context& context, const Settings& settings)
{
    write_member(view, "theme", settings.theme.value_or("System"));
    // This is the language in use at the moment, whereas the account's copy shows the one that its
    // settings name.
    write_member(view, "language", language_code(labels::current_language()));
    // Unset is given as an empty text here; the stored choices are "Own" and "Same".
    write_member(view, "filterRow", settings.filter_row.value_or(""));
    write_first_day(view, settings);
    write_member(view, "systemFirstDay",
                 labels::trf("As the system ({0})", labels::weekday_name(context.store.system_first_day())));
    // Asked of the desktop each time, because set_start_with_windows changes it there and keeps
    // nothing in the settings.
    write_member(view, "startWithWindows", context.desktop.autostart.is_enabled());
    // This fallback and the one below must stay the same as the defaults in set_quick_key and
    // set_wait_locked, which store only a choice of off.
    write_member(view, "quickKey", settings.quick_key.value_or(true));
    write_member(view, "waitLocked", settings.wait_locked.value_or(true));
    write_member(view, "quietOn", settings.quiet_on);
    // Both ends come from quiet_hours and not from the stored text, so the page has two times to
    // show even while the setting is unset.
    write_member(view, "quietFrom", hour_minute_text(quiet_hours(settings).from));
    write_member(view, "quietTo", hour_minute_text(quiet_hours(settings).to));
    write_member(view, "version", build_settings::version);
}

std::string here_text(const std::optional<store::Spot>& place, const here::Here& here)
{
    // Without a place there is no country or city to name, so this text must come before anything
    // below looks into it.
    if (!place)
        return labels::trf("Not found yet: new ones take {0}'s time zone", labels::tr("the PC"));
    const auto language = labels::current_language();
    // Both texts take the same three values in the same order: flag, country, city. A country
    // without a name in this language is shown by its code.
    return labels::trf(here.is_online() ? "Here: {0} {1} ({2})" : "Offline; last seen in {0} {1} ({2})",
                       zones::flag_emoji(place->country),
                       zones::country_name(place->country, language).value_or(place->country),
                       zones::city_name(place->zone, language));
}

void write_alert_choices(Writer& view, const Settings& settings)
{
    // An unset list of choices means that there are no further ones, which is also how
    // save_alert_choices stores an empty list.
    write_member(view, "eventAlertChoices", settings.event_alert_choices.value_or(core::AlertList{}));
    write_member(view, "reminderAlertChoices", settings.reminder_alert_choices.value_or(core::AlertList{}));
    write_member(view, "allDayAlertChoices", settings.all_day_alert_choices.value_or(std::vector<std::int32_t>{}));
}

void write_phone_layouts(Writer& view, const Settings& settings)
{
    // The summary is written as its record, with the time as a minute of the day: the default
    // gives 300, not "05:00".
    write_member(view, "summary", settings.summary.value_or(default_summary));
    write_member(view, "lockScreen", settings.lock_screen.value_or(store::LockScreen{}));
    write_member(view, "widgets", settings.widgets.value_or(store::Widgets{}));
}

void write_proxy(Writer& view, const Settings& settings)
{
    write_member(view, "proxy", settings.proxy.value_or(""));
    write_member(view, "proxyUser", settings.proxy_user.value_or(""));
    write_member(view, "proxyPassword", settings.proxy_password.value_or(""));
    // The setting is kept the other way round from the command: set_proxy_on stores the opposite
    // of its argument, so the proxy counts as on until it is turned off.
    write_member(view, "proxyOff", settings.proxy_off);
}

void write_labels(Writer& view, const Settings& settings, const State& state)
{
    // The default label is added and translated only for this answer; the stored labels stay as
    // they are.
    write_member(view, "labels", translate_default_label(labels_with_default(settings.labels)));
    write_member(view, "badgeLabels", all_labels(settings, state));
    write_member(view, "ownLabels", settings.own_labels);
}

// The line of text about syncing and whether it tells of a failure. As failed starts out false, a
// return with only a text is good news, and an empty one says nothing at all.
struct SyncStatus {
    std::string text;
    bool failed = false;
};

SyncStatus sync_status(const State& state, const std::optional<Error>& unread, const core::Now& now)
{
    // The order of the cases decides what is told. A state that couldn't be read comes first,
    // since the checks below would draw on its contents.
    if (unread)
        return {commands::unopened_sign_in_text(*unread), true};
    // A removal that failed is made again at the next start, and so is never said to be done before it is.
    if (!state.is_signed_in() && state.removes_data)
        return {std::string(labels::tr("Signed out from another device, but this device's reminders, events, labels "
                                       "and calendars couldn't be removed. They are removed when Tavix next starts; "
                                       "reminders and events added here meanwhile stay.")),
                true};
    if (!state.is_signed_in())
        return {state.error ? std::string(labels::tr(*state.error)) : "", state.error.has_value()}; // Why it ended.
    // Signed in without a known address there is nothing to tell yet, not even an error.
    if (!state.email)
        return {};
    // An error outranks the time of the last sync, so an earlier success doesn't cover a later
    // failure.
    if (state.error)
        return {labels::trf("Couldn't sync: {0}", labels::Reason{labels::tr(*state.error)}), true};
    // The time may be missing for two reasons, no sync so far or no text for its instant; both end
    // in the last answer.
    if (const auto when = state.synced ? labels::instant_text(*state.synced, now) : std::nullopt)
        return {labels::trf("Synced {0}", *when)};
    return {std::string(labels::tr("Not synced yet"))};
}

void write_sync(Writer& view, Context& context, const Settings& settings, const State& state)
{
    const auto status = sync_status(state, context.store.sync_state_unread(), context.now());
    // The address appears here only while signed in. The member "email" at the end of the answer
    // gives it whenever the state holds one, so the two can differ after signing out.
    write_member(view, "account", state.is_signed_in() ? state.email.value_or("") : "");
    write_member(view, "syncStatus", status.text);
    write_member(view, "syncFailed", status.failed);
    write_member(view, "server", desktop::server_base());
    write_member(view, "token", state.token.value_or(""));
    // Stored as manual sync and shown as automatic, hence the negation; untouched settings must
    // keep the meaning that the stored member has.
    write_member(view, "autoSync", !settings.manual_sync);
    write_member(view, "key", state.key.value_or(""));
    write_member(view, "keyId", state.key_id.value_or(""));
    // Only the device's own entries are counted, so the number can be smaller than that of all
    // entries in the store.
    const auto own_items = std::ranges::count_if(context.store.share_items().entries(), &store::ItemEntry::is_own);
    write_member(view, "items", own_items);
    write_member(view, "unsent", sync::unsent_changes(context.store, settings, state));
}

RawAnswer settings_view(Context& context)
{
    // The settings and the sync state are each fetched once and handed to every part, so that the
    // parts of one answer agree with each other. The parts write into the same open object, which
    // is why none but the account's copy opens one of its own.
    const auto settings = context.store.settings();
    const auto state = context.store.sync_state();

    json::TextWriter view;
    view.begin_object();
    write_general(view, context, settings);
    write_places(view, settings);
    // The place shown is the one kept in the settings; whether it is called current or last seen
    // depends on being online now.
    write_member(view, "here", here_text(settings.online, context.here));
    write_item_defaults(view, settings);
    write_alert_choices(view, settings);
    write_alerting(view, settings);
    write_phone_layouts(view, settings);
    write_proxy(view, settings);
    write_labels(view, settings, *state);
    write_sync(view, context, settings, *state);
    write_member(view, "notify", settings.notify.value_or(false));
    write_member(view, "own", settings.own);
    write_account_settings(view, *state);
    write_member(view, "email", state->email.value_or(""));
    write_member(view, "name", state->name.value_or(""));
    view.end_object();
    return {view.take()};
}

} // namespace

void bind_settings_view(Registry& registry)
{
    // The view takes nothing but the context, so there are no argument names to give.
    registry.task("settings", settings_view);
}

} // namespace tavix::commands
