// The settings of how items ask for attention, here and on the account's other devices.
// A command that takes a record for reminders and one for events leaves alone the one that is not given.

#include "base/civil_text.h"
#include "commands/editing/alert_defaults.h"
#include "commands/editing/draft_checks.h"
#include "commands/registry.h"
#include "commands/settings/bindings.h"
#include "commands/settings/defaults.h"
#include "commands/settings/setter.h"
#include "labels/translate.h"

namespace tavix::commands {
namespace {

using store::ButtonAction;
using store::Buttons;

constexpr std::uint32_t max_badge_days = 999;
constexpr std::uint32_t max_badge_days_ahead = 366;
// Headings are numbered from 0, so 0 to 5 are kept.
constexpr std::uint8_t last_heading = 5;

bool is_one_to(std::uint32_t value, std::uint32_t largest)
{
    return value >= 1 && value <= largest;
}

// Three cases differ here: a record that isn't given leaves the setting alone, one equal to the
// default clears it, and any other replaces it.
template <typename T>
void store_if_given(std::optional<T>& setting, const std::optional<T>& given, const T& default_value = {})
{
    if (given)
        setting = unless_default(*given, default_value);
}

Result<void> set_notify(Context& context, bool on)
{
    // Saved without unless_default, so a choice of off is stored as false and stays distinct from
    // a setting that was never made.
    return save(context, &Settings::notify, on);
}

Result<void> set_wait_locked(Context& context, bool on)
{
    return save(context, &Settings::wait_locked, unless_default(on, true));
}

Result<void> set_quiet(Context& context, bool on, const std::string& from, const std::string& to)
{
    // The two ends are joined to be parsed as one range, such as "22:00-07:00". They are checked
    // even when quiet hours are being turned off, since the range is stored along with the switch.
    const auto hours = parse_quiet(from + '-' + to);
    if (!hours)
        return fail(labels::tr("Quiet hours need a start and an end that differ."));
    // An open form tells the quiet hours.
    return redraw_after(context, save(context, [&](Settings& settings) {
                            settings.quiet_on = on;
                            // The text is written anew from the parsed times, so the setting holds
                            // one form however the ends were typed.
                            settings.quiet = hour_minute_text(hours->from) + '-' + hour_minute_text(hours->to);
                        }));
}

Result<Buttons> checked_buttons(Buttons buttons, core::ItemKind kind)
{
    const auto has = [&](ButtonAction action) { return buttons.left == action || buttons.right == action; };
    // Without a Snooze button the length has no use, so it goes back to 10 before it is checked or
    // compared. Done and Dismiss with a length of 25 thus become the reminders' default and are
    // stored as unset, and a length of 0 isn't refused.
    if (!has(ButtonAction::Snooze))
        buttons.snooze = default_button_snooze;
    if (!is_one_to(buttons.snooze, minutes_per_day))
        return fail(labels::tr("Snooze 1 to 1440 minutes."));
    // The left button must do something and the right one must differ from it; the right one alone
    // may be None. Done is for reminders only.
    if (buttons.left == ButtonAction::None || buttons.left == buttons.right ||
        (kind != core::ItemKind::Reminder && has(ButtonAction::Done))) {
        return fail("not a choice of buttons: Buttons {{ left: {}, right: {}, snooze: {} }}",
                    json::name_of(buttons.left), json::name_of(buttons.right), buttons.snooze);
    }
    return buttons;
}

Result<void> set_buttons(Context& context, std::optional<Buttons> reminders, std::optional<Buttons> events)
{
    // Both records are checked before the save, so a wrong choice for events keeps the reminders'
    // buttons from changing too.
    if (reminders)
        reminders = TRY(checked_buttons(*reminders, core::ItemKind::Reminder));
    if (events)
        events = TRY(checked_buttons(*events, core::ItemKind::TimedEvent));
    return save(context, [&](Settings& settings) {
        store_if_given(settings.reminder_buttons, reminders, default_reminder_buttons);
        store_if_given(settings.event_buttons, events, default_event_buttons);
    });
}

Result<void> set_again(Context& context, std::optional<core::Again> reminders, std::optional<core::Again> events)
{
    for (const auto& again : {reminders, events}) {
        // The limits are applied to a copy, and a record that they would alter is refused instead
        // of being quietly adjusted.
        if (again && within_limits(*again) != *again)
            return fail(labels::tr("Every 1 to 1440 minutes, 1 to 20 times."));
    }
    return save(context, [&](Settings& settings) {
        store_if_given(settings.reminder_again, reminders);
        store_if_given(settings.event_again, events);
    });
}

Result<void> set_badge(Context& context, const std::optional<core::ReminderBadge>& reminders,
                       const std::optional<core::EventBadge>& events)
{
    // Reminders need 1 to 999 days and may look 0 to 366 days ahead; events have only the days
    // ahead.
    if ((reminders && (!is_one_to(reminders->days, max_badge_days) || reminders->ahead > max_badge_days_ahead)) ||
        (events && events->ahead > max_badge_days_ahead))
        return fail(labels::tr("Days: a number from 1 to 999."));

    const auto saved = save(context, [&](Settings& settings) {
        store_if_given(settings.reminder_badge, reminders);
        store_if_given(settings.event_badge, events);
    });
    return redraw_after(context, saved);
}

Result<void> save_widget(Context& context, std::string_view size, const store::LockScreen& layout)
{
    // The size has to be settled here, because the choice inside the save takes anything but
    // "small" and "medium" as large.
    if (size != "small" && size != "medium" && size != "large")
        return fail("No such widget size.");
    return save(context, [&](Settings& settings) {
        // Starting from the stored record keeps the layouts of the other two sizes. Once all three
        // are back at their defaults, the whole setting is unset.
        auto widgets = settings.widgets.value_or(store::Widgets{});
        (size == "small" ? widgets.small : size == "medium" ? widgets.medium : widgets.large) = layout;
        settings.widgets = unless_default(widgets);
    });
}

/// Sets the layout of the widget of that size, or with an empty size that of the lock screen.
Result<store::LockScreen> set_lock_screen(Context& context, const std::string& size, bool month,
                                          std::vector<std::uint8_t> headings, bool mark_soon, std::uint32_t soon)
{
    // The minutes are checked even when marking is off, as they are stored with the layout either
    // way.
    if (!is_one_to(soon, minutes_per_day))
        return fail(labels::tr("1 to 1440 minutes ahead."));
    // Unknown headings are dropped rather than refused, and the rest is sorted with repeats
    // removed: 5, 2, 9, 2 becomes 2, 5.
    std::erase_if(headings, [](std::uint8_t heading) { return heading > last_heading; });

    const store::LockScreen layout{month, sorted_set(headings), mark_soon, soon};
    TRY(size.empty() ? save(context, &Settings::lock_screen, unless_default(layout))
                     : save_widget(context, size, layout));
    // The cleaned layout goes back, so the caller can show what was really stored.
    return layout;
}

Result<store::Summary> set_summary(Context& context, bool on, const std::string& hour, const std::string& minute)
{
    const store::Summary summary{on, TRY(typed_minute_of_day(hour, minute))};
    // The record is compared as a whole: on at 05:00, minute 300, is the default and is stored as
    // unset, but off at 05:00 is stored.
    TRY(save(context, &Settings::summary, unless_default(summary, default_summary)));
    return summary;
}

} // namespace

void bind_notifications(Registry& registry)
{
    registry.task("set_notify", set_notify, {"on"});
    registry.task("set_wait_locked", set_wait_locked, {"on"});
    registry.task("set_quiet", set_quiet, {"on", "from", "to"});
    registry.task("set_buttons", set_buttons, {"reminders", "events"});
    registry.task("set_again", set_again, {"reminders", "events"});
    registry.task("set_badge", set_badge, {"reminders", "events"});
    registry.task("set_lock_screen", set_lock_screen, {"size", "month", "headings", "markSoon", "soon"});
    registry.task("set_summary", set_summary, {"on", "hour", "minute"});
}

} // namespace tavix::commands
