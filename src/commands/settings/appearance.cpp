// The settings of how the windows and their views look.

#include "base/language.h"
#include "base/log.h"
#include "commands/registry.h"
#include "commands/settings/bindings.h"
#include "commands/settings/setter.h"
#include "core/day_rules.h"
#include "desktop/desktop.h"
#include "labels/translate.h"
#include "store/store.h"
#include "windows/windows.h"

namespace tavix::commands {
namespace {

// The save comes first and TRY leaves on its failure, so the windows take up a theme only once it
// is stored. "System" is stored as unset.
Result<void> set_theme(Context& context, const std::string& theme)
{
    TRY(save(context, &Settings::theme, unless_default(theme, "System")));
    log::commands.info("theme: {}", theme);
    context.windows.apply_theme();
    return {};
}

Result<void> set_language(Context& context, const std::string& given)
{
    // A code that isn't recognised is taken as English rather than refused. What is stored, logged
    // and sent is therefore the resolved code, not the text as given.
    const std::string code(language_code(language_from_code(given).value_or(Language::English)));
    TRY(save(context, &Settings::language, unless_default(code, "en")));
    log::commands.info("language: {}", code);
    context.desktop.events.emit("language", json::to_text(code));
    context.desktop.events.emit("changed");
    context.windows.set_tray_tooltip(context.store.lock_items().open_reminders());
    return {};
}

Result<void> set_design(Context& context, const std::string& given)
{
    // Any text but "App" and "Web" becomes an unset setting. The event carries that outcome, while
    // the log keeps the text as it was given.
    const auto design = if_among(given, {"App", "Web"});
    TRY(save(context, &Settings::design, design));
    log::commands.info("design: {}", given);
    context.desktop.events.emit("design", json::to_text(design));
    return {};
}

Result<void> set_filter_row(Context& context, const std::string& row)
{
    return redraw_after(context, save(context, &Settings::filter_row, if_among(row, {"Own", "Same"})));
}

Result<void> set_week_numbers(Context& context, bool on)
{
    return redraw_after(context, save(context, &Settings::week_numbers, on));
}

/// The series whose dates hang on the day their weeks begin keep the one that they were reckoned from so far.
Result<void> keep_week_starts(Context& context)
{
    auto items = context.store.lock_items();
    bool kept = false;
    for (auto& entry : items) {
        // A series that already has a week start keeps it, so a second change of the first day
        // doesn't overwrite what the first one kept.
        if (entry.is_own() && !entry.item.week_start && core::counts_weeks(entry.item)) {
            core::keep_week_start(entry.item);
            kept = true;
        }
    }
    // Without a changed entry there is nothing to commit, and the command goes on as after a good
    // save.
    return kept ? items.commit() : Result<void>{};
}

Result<void> set_first_day(Context& context, std::optional<Weekday> day)
{
    // An unset day stands for the system's, so the days in effect are compared: choosing Monday
    // outright where the system's Monday already applies touches no series. The series must be
    // settled before the save, while the old first day is still the one in effect; if that fails,
    // the setting stays as it was.
    if (day.value_or(context.store.system_first_day()) != core::first_day_of_week())
        TRY(keep_week_starts(context));
    return redraw_after(context, save(context, &Settings::first_day, day));
}

Result<void> set_flags(Context& context, const std::string& flags)
{
    return redraw_after(context, save(context, &Settings::flags, if_among(flags, {"Always"})));
}

Result<void> set_keep_finished(Context& context, bool keep)
{
    return redraw_after(context, save(context, &Settings::keep_finished, keep));
}

/// 0 lists everything.
Result<void> set_later_days(Context& context, std::uint32_t days)
{
    constexpr std::uint32_t days_before_later = 30;
    // 0 passes as the choice without a limit, 1 to 29 are refused, and 30 is the least limit that
    // is taken.
    if (days > 0 && days < days_before_later)
        return fail(labels::tr("At least 30 days: Next 30 days comes before Later."));
    return redraw_after(context, save(context, &Settings::later_days, unless_default(days)));
}

} // namespace

void bind_appearance(Registry& registry)
{
    // The names in braces stand in the order of the handler's parameters after the context, so a
    // parameter that is added or moved needs the same change here.
    registry.task("set_theme", set_theme, {"theme"});
    registry.task("set_language", set_language, {"language"});
    registry.task("set_design", set_design, {"design"});
    registry.task("set_filter_row", set_filter_row, {"row"});
    registry.task("set_week_numbers", set_week_numbers, {"on"});
    registry.task("set_first_day", set_first_day, {"day"});
    registry.task("set_flags", set_flags, {"flags"});
    registry.task("set_keep_finished", set_keep_finished, {"keep"});
    registry.task("set_later_days", set_later_days, {"days"});
}

} // namespace tavix::commands
