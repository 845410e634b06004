/*
 * Turns a typed sentence into form fields in two steps. quick_parse reads the text against a
 * moment and the known label names; quick_apply carries that reading into the draft. Neither keeps
 * state between calls: the caller hands the previous reading back in, and the comparison decides
 * which fields are touched. The order within quick_apply matters, because the repeat may take its
 * weekday from the date just set, and the jump to the next return needs both.
 */
#include "base/civil_text.h"
#include "commands/context.h"
#include "commands/editing/bindings.h"
#include "commands/editing/draft.h"
#include "commands/editing/draft_rule.h"
#include "commands/editing/label_lists.h"
#include "commands/registry.h"
#include "core/clocks.h"
#include "core/occurrences.h"
#include "labels/translate.h"
#include "quick/quick.h"

#include <algorithm>

namespace tavix::commands {
namespace {

using quick::Quick;

struct QuickResult {
    Quick quick;
    bool event = false;
    std::vector<std::string> understood;

    static constexpr auto json_form()
    {
        return json::record("QuickResult", json::field("quick", &QuickResult::quick),
                            json::field("event", &QuickResult::event),
                            json::field("understood", &QuickResult::understood));
    }
};

std::vector<store::Label> known_labels(store::Store& store)
{
    return all_labels(store.settings(), *store.sync_state());
}

QuickResult quick_parse(Context& context, const std::string& text, const std::optional<std::string>& zone)
{
    const auto& now = context.now();
    // A missing zone and a name that isn't found both fall back to the PC's zone.
    const quick::Moment moment{now.instant, (zone ? zones::Zone::find(*zone) : std::nullopt).value_or(now.pc_zone)};
    std::vector<std::string> names;
    for (auto& label : known_labels(context.store))
        names.push_back(std::move(label.name));
    const auto quick = quick::parse(text, moment, names);
    return {quick, quick.is_event(), quick::understood_texts(quick, Date(moment.clock()))};
}

/// Reads "09:30".
Result<TimeOfDay> quick_time(std::string_view text)
{
    // The size check keeps substr(3) from throwing on a text shorter than three characters; "09"
    // alone gives empty minutes.
    return hour_minute_time(text.substr(0, 2), text.size() > 3 ? text.substr(3) : "");
}

// A length in minutes wins over an end time; with neither, the base's length is kept.
Result<DateTime> end_of(const Quick& quick, DateTime start, std::int64_t base_length)
{
    constexpr std::int64_t longest = max_year * 365 * minutes_per_day;
    if (quick.minutes) {
        // Checked before the multiplication below, which a huge count could overflow.
        if (*quick.minutes < -longest || *quick.minutes > longest)
            return fail(labels::tr("Not a time."));
        return start + *quick.minutes * seconds_per_minute;
    }
    if (!quick.end)
        return start + base_length;
    const auto end = at_time(Date(start), TRY(quick_time(*quick.end)));
    // An end at or before the start belongs to the next day: 22:00 to 01:00 runs three hours, and
    // 09:00 to 09:00 a whole day.
    return end > start ? end : end + seconds_per_day;
}

// What the sentence leaves out comes from the base, not from the draft: with a base of 09:00 to
// 10:00, a time of 14:00 alone gives 14:00 to 15:00 on the base's date.
Result<void> apply_when(Draft& draft, const Draft& base, const Quick& quick)
{
    const auto base_start = TRY(base.read_start());
    const auto base_length = TRY(base.read_end()) - base_start;
    const auto day = quick.date ? TRY(parse_date(*quick.date)) : Date(base_start);
    const auto start = at_time(day, quick.time ? TRY(quick_time(*quick.time)) : time_of(base_start));
    const auto end = TRY(end_of(quick, start, base_length));
    draft.set_start(start);
    draft.set_end(quick.all_day ? start : end);
    return {};
}

/// The weekdays of a repeat whose sentence names none: the one of the draft's date.
Result<std::vector<Weekday>> implied_days(const Draft& draft)
{
    return std::vector{weekday_of(TRY(parse_date(draft.picked)))};
}

// A repeat that names no weekdays gets the one of the draft's date, so a new date has to be
// applied before this runs.
Result<void> apply_repeat(Draft& draft, const Draft& base, const Quick& quick)
{
    draft.repeat = quick.repeat.value_or(base.repeat);
    draft.interval = quick.interval ? std::to_string(*quick.interval) : base.interval;
    draft.nth = quick.nth ? quick.nth : base.nth;
    if (quick.days)
        draft.days = quick.weekdays();
    else if (quick.repeat)
        draft.days = TRY(implied_days(draft));
    else
        draft.days = base.days;
    return {};
}

core::LabelId label_of(const Quick& quick, const Draft& base, store::Store& store)
{
    const auto labels = known_labels(store);
    // A name that no known label bears gives the base's label.
    const auto named = std::ranges::find(labels, quick.label, &store::Label::name);
    return named != labels.end() ? named->id : base.label;
}

/// A repeat whose time the sentence gives without a day begins at its next return, as a bare time does:
/// "every day 8am" typed at nine starts tomorrow rather than overdue. A draft that does not read as a
/// series yet is left as it is.
void start_after_now(Draft& draft, DateTime now)
{
    auto rule = rule_from_draft(draft);
    const auto first = draft_start(draft);
    const auto start = draft.read_start();
    const auto end = draft.read_end();
    if (draft.kind() == core::ItemKind::AllDayEvent || !rule || !first || !start || !end || *first > now)
        return;
    rule->due = *first;
    if (const auto next = core::next_unskipped(*rule, now)) {
        draft.set_start(*next);
        // Start and end were read before the move, so the draft keeps its length.
        draft.set_end(*next + (*end - *start));
    }
}

/// Carries a reading into the form's draft. A group of fields is touched only when its part of the sentence
/// has changed since `last`, so that edits by hand stay; words that were deleted bring back `base`.
Result<Draft> quick_apply(Context& context, Draft draft, const Draft& base, const Quick& quick,
                          const std::optional<Quick>& last)
{
    const auto previous = last.value_or(Quick{});
    const auto changed = [&](auto... fields) { return (... || (quick.*fields != previous.*fields)); };

    const bool when = changed(&Quick::date, &Quick::time, &Quick::minutes, &Quick::end, &Quick::all_day);
    const bool repeat = changed(&Quick::repeat, &Quick::interval, &Quick::days, &Quick::nth);
    if (when) {
        // Days that only mirror the date move with it, even if the repeat is unchanged: "every
        // week" on a Tuesday gives Tuesday, and a Friday date typed later makes it Friday. This
        // has to be compared before apply_when changes the date.
        const auto implied = implied_days(draft);
        const bool days_follow_date = quick.repeat && !quick.days && implied && draft.days == *implied;
        TRY(apply_when(draft, base, quick));
        if (days_follow_date)
            draft.days = TRY(implied_days(draft));
    }
    if (repeat)
        TRY(apply_repeat(draft, base, quick));
    // A date that the sentence gives is kept even if it is past. The current time is taken in the
    // draft's zone, since the draft's times are read on that clock.
    if ((when || repeat) && quick.repeat && quick.time && !quick.date && !quick.all_day)
        start_after_now(draft, core::now_in_zone(draft.known_zone(), context.now()));
    if (changed(&Quick::location))
        draft.location = quick.location.value_or(base.location);
    if (changed(&Quick::label))
        draft.label = label_of(quick, base, context.store);
    return draft;
}

} // namespace

void bind_quick_add(Registry& registry)
{
    registry.task("quick_parse", quick_parse, {"text", "zone"});
    registry.task("quick_apply", quick_apply, {"draft", "base", "quick", "last"});
}

} // namespace tavix::commands
