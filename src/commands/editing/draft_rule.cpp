/*
 * Reads a repeat rule out of a draft and finds the first day on which it falls. It is lenient, so
 * that it also works on a half-typed form: an unreadable interval, count, window or day rule falls
 * back to a default or is left out. Only a bad picked day, or a bad end date that is in use, makes
 * it fail.
 */
#include "commands/editing/draft_rule.h"

#include "base/civil_text.h"
#include "base/text.h"
#include "core/day_rules.h"
#include "labels/translate.h"

#include <algorithm>

namespace tavix::commands {
namespace {

std::optional<std::int32_t> positive_number(std::string_view typed)
{
    const auto number = text::to_number<std::int32_t>(typed);
    // An empty optional is not greater than 0, so unreadable texts, zero and negative numbers all
    // give none.
    return number > 0 ? number : std::nullopt;
}

std::optional<core::Hours> hourly_window(const Draft& draft)
{
    const auto from = parse_hour_minute(draft.hour, draft.minute);
    const auto to = parse_hour_minute(draft.until_hour, draft.until_minute);
    if (draft.repeat != core::Repeat::Hourly || !from || !to || *from >= *to)
        return std::nullopt;
    return core::Hours{*from, *to};
}

} // namespace

Result<core::Item> rule_from_draft(const Draft& draft)
{
    const auto picked = TRY(parse_date(draft.picked));

    core::Item rule;
    rule.due = picked;
    rule.repeat = draft.repeat;
    rule.interval = positive_number(draft.interval).value_or(1);
    rule.days = draft.days;
    rule.hours = hourly_window(draft);
    rule.weekend = draft.weekend;
    rule.month_day = picked.day();
    std::ranges::copy_if(draft.also, std::back_inserter(rule.also), core::is_valid_day_rule);
    if (draft.nth && core::is_valid_day_rule(*draft.nth))
        rule.nth = draft.nth;
    else if (core::counts_months(draft.repeat) && !rule.also.empty())
        rule.nth = core::day_rule_of(picked, draft.repeat);

    if (draft.end == RepeatEnd::Times)
        rule.times = positive_number(draft.times);
    if (draft.end == RepeatEnd::Date)
        rule.end_date = TRY(parse_date(draft.end_date));

    // Comes last, since it works on the finished rule; until here `due` holds just the picked day.
    rule.due = core::first_rule_day(rule, picked);
    return rule;
}

Result<DateTime> draft_start(const Draft& draft)
{
    const auto first = TRY(rule_from_draft(draft)).due;
    // An all-day event starts on the bare day, whatever the time fields hold.
    if (draft.kind() == core::ItemKind::AllDayEvent)
        return first;
    if (const auto time = parse_hour_minute(draft.hour, draft.minute))
        return at_time(Date(first), *time);
    return fail(labels::tr("Enter its time first."));
}

} // namespace tavix::commands
