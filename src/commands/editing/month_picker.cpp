/*
 * Builds what a month picker shows: a title, shortcut dates, weekday letters and a fixed grid of
 * days with their flags. Dates are given as ISO text, and `can_pick` decides for each day whether
 * it is enabled.
 */
#include "commands/editing/month_picker.h"

#include "base/civil_text.h"
#include "core/day_rules.h"
#include "labels/calendar_names.h"
#include "labels/date_texts.h"

namespace tavix::commands {

MonthPicker month_picker(Month month, Date selected, Date today, const std::function<bool(Date)>& can_pick)
{
    // Six weeks hold any month: at worst 31 days begin in the last column, and 6 + 31 = 37 fits in
    // 42.
    constexpr int shown_days = 6 * days_per_week;

    MonthPicker picker{.title = labels::format_date(month, "%B %Y"),
                       .prev = iso_date(month - 1),
                       .next = iso_date(month + 1),
                       .chips = {iso_date(today), iso_date(today + 1), iso_date(today + days_per_week)}};
    for (const auto weekday : labels::week_days_in_order())
        picker.names.emplace_back(labels::weekday_letters(weekday));

    const auto first = core::week_start(month);
    // The grid runs over into neighbouring months. Those days are marked `other` but can still be
    // enabled, as only `can_pick` decides that.
    for (auto date = first; date < first + shown_days; ++date) {
        picker.days.push_back({.date = iso_date(date),
                               .day = date.day(),
                               .enabled = can_pick(date),
                               .selected = date == selected,
                               .today = date == today,
                               .past = date < today,
                               .other = Month(date) != month});
    }
    return picker;
}

} // namespace tavix::commands
