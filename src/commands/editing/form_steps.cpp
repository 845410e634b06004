#include "base/civil_text.h"
#include "base/text.h"
#include "commands/editing/bindings.h"
#include "commands/editing/draft_rule.h"
#include "commands/registry.h"
#include "core/day_rules.h"

#include <algorithm>

// Edits of a draft whose rules live in the program. Each hands the whole draft back and stores nothing.
namespace tavix::commands {
namespace {

using core::Repeat;

/// Keeps an event's length after its start time changed from `old_hour`:`old_minute`.
Result<Draft> form_start(Draft draft, const std::string& old_hour, const std::string& old_minute)
{
    const auto day = TRY(parse_date(draft.picked));
    const auto old_time = parse_hour_minute(old_hour, old_minute);
    const auto start = draft.read_start();
    const auto end = draft.read_end();
    if (old_time && start && end && *end >= at_time(day, *old_time))
        draft.set_end(*start + (*end - at_time(day, *old_time)));
    return draft;
}

/// Moves an event to another day, and its end with it.
Result<Draft> form_move(Draft draft, const std::string& day)
{
    const auto from = TRY(parse_date(draft.picked));
    const auto to = TRY(parse_date(day));
    draft.to_day = iso_date(TRY(parse_date(draft.to_day)) + (to - from));
    draft.picked = day;
    return draft;
}

/// Switches the kind of repeat and fits the other fields to it.
Result<Draft> form_repeat(Draft draft, Repeat repeat)
{
    const Date first(TRY(rule_from_draft(draft)).due);
    if (repeat == Repeat::Hourly) {
        if (draft.repeat != repeat)
            draft.days.reset();
        if (text::to_number<std::int32_t>(draft.interval) > core::max_interval(repeat))
            draft.interval = "1";
    }
    if (repeat == Repeat::Weekly && draft.repeat != repeat)
        draft.days = {weekday_of(first)};
    if (draft.nth && (repeat != Repeat::Yearly || !draft.nth->month))
        draft.nth->month = core::day_rule_of(first, repeat).month;
    draft.repeat = repeat;
    return draft;
}

/// A rule about half a month away from `main`, and for a yearly repeat half a year.
core::NthDay opposite_rule(const core::NthDay& main, Repeat repeat)
{
    core::NthDay rule{.day = main.day};
    if (repeat == Repeat::Yearly && main.month)
        rule.month = (*main.month + 5) % months_per_year + 1;
    if (main.day != core::Day::Day)
        rule.n = main.n == 1 || main.n == 2 ? main.n + 2 : 1;
    else if (main.n < 1)
        rule.n = 15;
    else
        rule.n = main.n <= 14 ? main.n + 14 : main.n - 14;
    return rule;
}

/// Adds a day rule that a monthly or yearly repeat does not have yet.
Result<Draft> form_add_day(Draft draft)
{
    constexpr int longest_month = 31;
    constexpr int weeks_in_every_month = 4;

    const auto picked = TRY(parse_date(draft.picked));
    draft.nth = draft.nth.value_or(core::day_rule_of(picked, draft.repeat));
    auto rule = opposite_rule(*draft.nth, draft.repeat);
    const auto is_taken = [&] { return rule == draft.nth || std::ranges::count(draft.also, rule) > 0; };
    for (int tried = 0; tried < longest_month && is_taken(); ++tried)
        rule.n = rule.n % (rule.day == core::Day::Day ? longest_month : weeks_in_every_month) + 1;
    draft.also.push_back(rule);
    return draft;
}

} // namespace

void bind_form_steps(Registry& registry)
{
    registry.task("form_start", form_start, {"draft", "hour", "minute"});
    registry.task("form_move", form_move, {"draft", "day"});
    registry.task("form_repeat", form_repeat, {"draft", "repeat"});
    registry.task("form_add_day", form_add_day, {"draft"});
}

} // namespace tavix::commands
