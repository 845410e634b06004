/*
 * Makes an item that may be saved out of a draft, or stops at the first problem. The draft's rule
 * gives the first day, fields foreign to its kind of repeat are dropped, and then the event or the
 * reminder path judges title, time, repeat and repeated alerts. The fields that both share are
 * filled in last. The start's time has to be on the item before the repeat is checked, since the
 * hourly window, the stepping and the end date are all measured against it.
 */
#include "commands/editing/draft_checks.h"

#include "base/civil_text.h"
#include "base/text.h"
#include "commands/editing/draft_rule.h"
#include "core/day_rules.h"
#include "core/due.h"
#include "core/stepping.h"
#include "labels/repeat_texts.h"
#include "labels/translate.h"

#include <algorithm>

namespace tavix::commands {
namespace {

using core::Repeat;
using labels::tr;

// Also bounds how far the passed steps of an hourly series are counted.
constexpr std::int32_t max_times = 999;

/// The form remembers the fields of every kind of repeat; an item keeps only those of its own.
core::Item without_unused_fields(const core::Item& rule)
{
    // Starts from an empty item and copies what applies. Interval, hours and times are left out on
    // purpose: the rule reads them leniently, and check_repeat sets them from the strict checks.
    core::Item item;
    item.due = rule.due;
    item.repeat = rule.repeat;
    if (item.repeats())
        item.end_date = rule.end_date;
    if (rule.days && (item.repeat == Repeat::Hourly || item.repeat == Repeat::Weekly))
        item.days = core::distinct_days(*rule.days);
    if (core::counts_months(item.repeat)) {
        item.nth = rule.nth;
        item.also = rule.also;
        if (!rule.nth)
            item.month_day = rule.month_day;
        // Beside an `nth` rule the weekend choice is kept only if that rule's day is Day::Day.
        if (!rule.nth || rule.nth->day == core::Day::Day)
            item.weekend = rule.weekend;
    }
    return item;
}

Result<TimeOfDay> check_title_time(const Draft& draft)
{
    const bool all_day = draft.kind() == core::ItemKind::AllDayEvent;
    if (all_day && draft.repeat == Repeat::Hourly)
        return fail(tr("An all-day event can't repeat every hour."));
    if (text::trim(draft.title).empty())
        return fail(tr("Type what you want to be reminded about."));
    // For an all-day event the hour and minute texts are not read, so leftovers in them cannot
    // fail the save.
    if (const auto time = all_day ? TimeOfDay() : parse_hour_minute(draft.hour, draft.minute))
        return *time;
    return fail(tr("Time must be 24-hour: hours 00-23, minutes 00-59."));
}

Result<core::EventPart> check_event(const Draft& draft, DateTime start, Date last_day)
{
    const auto time = draft.all_day ? TimeOfDay() : parse_hour_minute(draft.to_hour, draft.to_minute);
    if (!time)
        return fail(tr("The end time must be 24-hour: hours 00-23, minutes 00-59."));
    const auto end = at_time(last_day, *time);
    if (end < start)
        return fail(tr("The event ends before it starts."));
    // An end equal to the start is stored as none. A timed event from 10:00 to 10:00 on one day
    // has no end, and neither has an all-day event whose last day is its first.
    return core::EventPart{.location = std::string(text::trim(draft.location)),
                           .end = end > start ? std::optional(end) : std::nullopt,
                           .all_day = draft.all_day};
}

Result<std::int32_t> check_interval(const Draft& draft)
{
    // These two kinds have no interval to choose, so whatever text the field still holds is
    // ignored.
    if (draft.repeat == Repeat::None || draft.repeat == Repeat::Weekdays)
        return 1;
    const auto limit = core::max_interval(draft.repeat);
    if (const auto interval = parse_int(draft.interval, limit))
        return *interval;
    return fail(labels::trf("Repeat every 1 to {0} {1}.", limit, labels::unit_word(draft.repeat, limit)));
}

Result<std::optional<core::Hours>> check_window(const Draft& draft, TimeOfDay from)
{
    // Two empty fields mean no window; a pair with only one filled goes on to be judged.
    if (draft.repeat != Repeat::Hourly || (draft.until_hour.empty() && draft.until_minute.empty()))
        return std::nullopt;
    const auto until = parse_hour_minute(draft.until_hour, draft.until_minute);
    if (!until)
        return fail(tr("Until must be 24-hour: hours 00-23, minutes 00-59."));
    // The window lies within one day: an end equal to the start or past midnight is refused.
    if (*until <= from)
        return fail(tr("Until must be later than the time."));
    return core::Hours{from, *until};
}

Result<std::optional<std::int32_t>> check_times(const Draft& draft)
{
    if (draft.repeat == Repeat::None || draft.end != RepeatEnd::Times)
        return std::nullopt;
    if (const auto times = parse_int(draft.times, max_times))
        return times;
    return fail(tr("Ends after 1 to 999 times."));
}

/// `edited` is the item that the draft rewrites, as it stands, or null for a new one.
Result<void> check_repeat(const Draft& draft, core::Item& item, DateTime now, const core::Item* edited)
{
    // These three come first because the stepping below is handed the item with them in place.
    item.interval = TRY(check_interval(draft));
    item.hours = TRY(check_window(draft, time_of(item.due)));
    item.times = TRY(check_times(draft));
    // An hourly reminder is never saved overdue: it starts with its next step. A series left at the time it stands
    // at has had the steps since, rung or passed over, so they are spent, and one whose count ends by now stays at
    // that time; so does one snoozed, whose snooze is still to ring. A new start has rung none of them: its count is
    // still whole, as the form says.
    const bool standing = edited != nullptr && edited->due == item.due;
    const bool snoozed = standing && edited->status == core::Status::Snoozed;
    if (!draft.event && item.repeat == Repeat::Hourly && item.due <= now && !snoozed) {
        const auto next = core::step_occurrence(item, now);
        const auto passed = next && standing ? core::count_steps(item, *next, max_times) : 0;
        // With 5 times left and 2 steps passed, the series moves on with 3. With 2 left, 2 < 2
        // fails, so both its time and its count stay. For a new start `passed` is 0 and the count
        // is kept whole.
        if (next && (!item.times || passed < *item.times)) {
            item.due = *next;
            if (item.times)
                *item.times -= static_cast<std::int32_t>(passed);
        }
    }
    // Judged after the step, against the start as it now stands. An end date on the day of the
    // start is still accepted.
    if (item.end_date && *item.end_date < Date(item.due))
        return fail(tr("The end date is before the first time."));
    return {};
}

Result<std::optional<core::Again>> check_again(const Draft& draft)
{
    if (!draft.persistent)
        return std::nullopt;
    // An unreadable number becomes 0, which is outside both limits: within_limits turns it into 1
    // minute or 20 times, the comparison below differs, and the save is refused. The same happens
    // to 1441 minutes, which come back as 1440.
    const core::Again again{.every = text::to_number<std::uint32_t>(text::trim(draft.again_every)).value_or(0),
                            .times = text::to_number<std::uint32_t>(text::trim(draft.again_times)).value_or(0)};
    if (again != within_limits(again))
        return fail(tr("Every 1 to 1440 minutes, 1 to 20 times."));
    return again;
}

Result<void> check_event_fields(const Draft& draft, core::Item& item, DateTime now)
{
    // The end follows the start wherever the rule has moved it.
    const auto moved_by = Date(item.due) - TRY(parse_date(draft.picked));
    const auto last_day = TRY(parse_date(draft.to_day)) + moved_by;
    item.due = at_time(Date(item.due), TRY(check_title_time(draft)));
    item.event = TRY(check_event(draft, item.due, last_day));
    // Events are never stepped on to a later hour, so the edited item would make no difference
    // here.
    TRY(check_repeat(draft, item, now, nullptr));
    item.again = TRY(check_again(draft));
    // The caller checks the start and the end date of the repeat, but not the event's last day.
    return check_storable(last_day);
}

Result<void> check_reminder_fields(const Draft& draft, core::Item& item, DateTime now, const core::Now& present,
                                   const core::Item* edited)
{
    item.due = at_time(Date(item.due), TRY(check_title_time(draft)));
    item.again = TRY(check_again(draft));
    TRY(check_repeat(draft, item, now, edited));
    if (item.repeats()) {
        item.next_from = draft.next_from;
        item.keep_missed = draft.keep_missed;
    }
    // On its own clock, where a time that the clock skips comes as late as the clock went on.
    item.zone = draft.known_zone();
    // Must follow the zone and the repeat check, since both the zone and a stepped start go into
    // the answer. A reminder whose time has already come is saved as overdue.
    if (core::due_ring(item, item.due, present.pc_zone).has_come(now, present.instant))
        item.status = core::Status::Overdue;
    return {};
}

} // namespace

Result<core::Item> item_from_draft(const Draft& draft, const core::Now& present, const core::Item* edited)
{
    // The draft's times are on the clock of its own zone, so the present is put on that clock
    // before the two are compared.
    const auto now = core::now_in_zone(draft.known_zone(), present);
    auto item = without_unused_fields(TRY(rule_from_draft(draft)));
    TRY(draft.event ? check_event_fields(draft, item, now) : check_reminder_fields(draft, item, now, present, edited));
    // Checked only now, because the rule or an hourly step may have moved the start away from the
    // picked day.
    TRY(check_storable(Date(item.due)));
    if (item.end_date)
        TRY(check_storable(*item.end_date));

    item.title = text::trim(draft.title);
    item.description = text::trim(draft.description);
    item.checklist = core::checklist_text(draft.checklist);
    // Uses the final start, so it has to come after the checks that move it.
    item.alerts = core::normalize_alerts(draft.alerts, draft.kind(), item.due);
    item.alerted = now;
    item.persistent = draft.persistent;
    item.loud = draft.loud;
    item.country = draft.country;
    // An all-day event gets no zone here; for timed events this is where it is set.
    if (!item.is_all_day())
        item.zone = draft.known_zone();
    if (item.repeats())
        item.next_only = draft.next_only;
    return item;
}

core::Again within_limits(core::Again again)
{
    // For example, 0 minutes and 0 times become 1 and 20, while 2000 minutes and 25 times become
    // 1440 and 20.
    return {.every = std::clamp(again.every, 1U, max_again_every),
            .times = again.times == 0 ? max_again_times : std::min(again.times, max_again_times)};
}

} // namespace tavix::commands
