#include "base/civil_text.h"
#include "base/text.h"
#include "commands/editing/bindings.h"
#include "commands/editing/draft_rule.h"
#include "commands/editing/item_access.h"
#include "commands/editing/item_draft.h"
#include "commands/editing/saving.h"
#include "commands/editing/series.h"
#include "commands/registry.h"
#include "labels/date_texts.h"
#include "labels/translate.h"

#include <algorithm>
#include <set>

// A drag in the calendar is an edit: the item's draft is shifted and saved, with all of the form's checks.
namespace tavix::commands {
namespace {

/// No two storable times lie further apart.
constexpr std::int64_t longest_drag = std::int64_t{10'000} * 366 * minutes_per_day;

/// The seconds on the item's clock that a drag of `by` minutes on the PC's clock comes to.
std::int64_t shift_on_item_clock(const core::Item& item, DateTime at, std::int64_t by, const core::Now& now)
{
    const auto seconds = by * seconds_per_minute;
    // Whole days keep the item's time of day, whatever its zone does in between.
    if (by % minutes_per_day == 0)
        return seconds;
    return core::to_item_zone(item, core::to_local_time(item, at, now) + seconds, now) - at;
}

Result<void> resize(Draft& draft, std::int64_t shift)
{
    const auto end = TRY(draft.read_end()) + shift;
    if (end <= TRY(draft.read_start()))
        return fail(labels::tr("An event has to end after it starts."));
    draft.set_end(end);
    return {};
}

/// Gives the number of days by which the draft's date has moved.
Result<std::int64_t> move(Draft& draft, std::int64_t shift)
{
    const auto old_start = TRY(draft.read_start());
    const auto start = old_start + shift;
    const auto days = Date(start) - Date(old_start);
    draft.set_start(start);
    draft.set_end(TRY(draft.read_end()) + shift);
    if (const auto until = parse_hour_minute(draft.until_hour, draft.until_minute))
        draft.set_until(time_of(at_time(Date(old_start), *until) + shift));
    if (draft.days) {
        std::set<Weekday> moved;
        for (const auto weekday : *draft.days)
            moved.insert(weekday + days);
        draft.days.emplace(moved.begin(), moved.end());
    }
    return days;
}

/// A drag must put the item where it was dropped, not on the next day that its rule allows. One that stays
/// within its day may also stay where a weekend had shifted it.
Result<void> check_rule_allows(const Draft& draft, std::optional<Date> unmoved_start)
{
    const auto start = TRY(draft.read_start());
    const Date first(TRY(rule_from_draft(draft)).due);
    if (first == Date(start) || first == unmoved_start)
        return {};
    return fail(labels::trf("“{0}” doesn't repeat on {1}: change its repeat in the form to move it there.",
                            text::trim(draft.title), labels::format_date_in_sentence(start, "%A %-d %B")));
}

Result<void> move_item(Context& context, ItemNumber number, const std::string& at_text, std::int64_t by,
                       std::optional<Scope> scope, bool grow)
{
    const auto at = TRY(parse_occurrence(at_text));
    if (by < -longest_drag || by > longest_drag)
        return fail(labels::tr("Not a time."));

    const auto now = context.now();
    auto items = context.store.lock_items();
    const auto& old = TRY(find_editable(context.store, items, number))->item;
    TRY(check_occurs(old, at, now));
    auto [draft, used_scope, occurrence] =
        open_item(old, scope.value_or(Scope::All), at, context.store.settings(), now);

    const auto shift = shift_on_item_clock(old, at, by, now);
    std::int64_t days = 0;
    if (grow)
        TRY(resize(draft, shift));
    else
        days = TRY(move(draft, shift));
    TRY(check_rule_allows(draft, days == 0 ? std::optional(Date(occurrence.value_or(old.due))) : std::nullopt));

    auto item = TRY(prepare_item(context, draft, &old));
    item.label = old.label;
    item.share = old.share;
    Change change;
    TRY(write_item(context, items, change, std::move(item),
                   {number, used_scope, occurrence, TRY(parse_date(draft.picked))}));
    return change.commit(context, items, grow ? Did::Saved : Did::Moved, Edit::Yes);
}

} // namespace

void bind_move_item(Registry& registry)
{
    registry.task("move_item", move_item, {"id", "at", "by", "scope", "grow"});
}

} // namespace tavix::commands
