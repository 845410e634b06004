// The alerts that new items get, and the further ones that the form's menus offer.

#include "commands/editing/alert_defaults.h"
#include "commands/registry.h"
#include "commands/settings/bindings.h"
#include "commands/settings/defaults.h"
#include "commands/settings/setter.h"

#include <algorithm>

namespace tavix::commands {
namespace {

using Alerts = std::vector<core::AlertOffset>;

/// The alerts that such an item can have, each once, in the order in which they would ring on an ordinary day.
core::AlertList cleaned(const Alerts& alerts, core::ItemKind kind)
{
    // How long before an item an alert rings is reckoned from a start, which a default doesn't
    // have yet. One constant noon serves every call, so the same alerts always come out in the
    // same order.
    constexpr DateTime ordinary_start(2026, 1, 15, 12, 0, 0);
    auto kept = core::normalize_alerts(alerts, kind, ordinary_start);
    // The lead is negated so that the longest comes first: leads of 10 and 60 minutes sort as -60,
    // -10, and the alert an hour before leads the list. Alerts with equal leads keep the order
    // that normalizing gave them.
    std::ranges::stable_sort(kept, {},
                             [&](core::AlertOffset alert) { return -core::lead_minutes(alert, ordinary_start); });
    return kept;
}

/// All-day events alert whole days before.
std::vector<std::int32_t> whole_days(std::vector<std::int32_t> minutes)
{
    // With 1440 minutes to a day, 1440 stays, while 0, 90 and 2000 are dropped without an error,
    // as is whatever lies beyond the largest alert.
    std::erase_if(minutes, [](std::int32_t before) {
        return before < minutes_per_day || before > core::max_alert_minutes || before % minutes_per_day != 0;
    });
    return sorted_set(minutes);
}

Result<void> set_new_alerts(Context& context, bool events, const Alerts& alerts)
{
    // For reminders the default is an empty list, so clearing them all leaves the setting unset.
    // Events are compared with what event_alerts gives for untouched settings, the same function
    // that the settings view reads them through.
    if (!events)
        return save(context, &Settings::reminder_alerts, unless_default(cleaned(alerts, core::ItemKind::Reminder)));
    return save(context, &Settings::event_alerts,
                unless_default(cleaned(alerts, core::ItemKind::TimedEvent), event_alerts(Settings{})));
}

Result<void> set_all_day_alerts(Context& context, const std::vector<std::int32_t>& alerts)
{
    return save(context, &Settings::all_day_alerts, unless_default(whole_days(alerts), all_day_alerts(Settings{})));
}

Result<std::string> set_all_day_at(Context& context, const std::string& hour, const std::string& minute)
{
    const auto at = TRY(typed_minute_of_day(hour, minute));
    // The time is checked before this, so a mistyped one neither saves nor redraws.
    TRY(redraw_after(context,
                     save(context, &Settings::all_day_alert_at, unless_default(at, default_all_day_alert_at))));
    return minute_of_day_text(at);
}

/// The further alerts that an open form's menus offer, which it takes at once.
Result<void> save_alert_choices(Context& context, const std::string& kind, const Alerts& choices)
{
    if (kind == "reminders")
        return save(context, &Settings::reminder_alert_choices,
                    unless_default(cleaned(choices, core::ItemKind::Reminder)));
    if (kind == "events")
        return save(context, &Settings::event_alert_choices,
                    unless_default(cleaned(choices, core::ItemKind::TimedEvent)));

    // Any other kind is taken as all-day events. Their setting holds plain minutes, so choices
    // that aren't a number of minutes before are left out, and whole_days then drops those that
    // aren't full days.
    std::vector<std::int32_t> minutes;
    for (const auto& choice : choices) {
        if (choice.kind == core::AlertOffset::Kind::MinutesBefore)
            minutes.push_back(choice.amount);
    }
    return save(context, &Settings::all_day_alert_choices, unless_default(whole_days(minutes)));
}

Result<void> set_alert_choices(Context& context, const std::string& kind, const Alerts& choices)
{
    // The event goes out after whichever of the three lists was saved, and not at all when the
    // save failed.
    return redraw_after(context, save_alert_choices(context, kind, choices));
}

} // namespace

void bind_default_alerts(Registry& registry)
{
    registry.task("set_new_alerts", set_new_alerts, {"events", "alerts"});
    registry.task("set_all_day_alerts", set_all_day_alerts, {"alerts"});
    registry.task("set_all_day_at", set_all_day_at, {"hour", "minute"});
    registry.task("set_alert_choices", set_alert_choices, {"kind", "choices"});
}

} // namespace tavix::commands
