#include "base/civil_text.h"
#include "base/log.h"
#include "commands/alerts/alert_rules.h"
#include "commands/alerts/alert_times.h"
#include "commands/alerts/alert_window.h"
#include "commands/alerts/bindings.h"
#include "commands/editing/draft.h"
#include "commands/editing/item_access.h"
#include "commands/registry.h"
#include "core/due.h"
#include "core/occurrences.h"
#include "labels/date_texts.h"
#include "labels/translate.h"
#include "zones/zone.h"

// A snooze is worked out on the PC's clock, and put on the item's only when it is stored.
namespace tavix::commands {
namespace {

using labels::tr;
using std::string;

/// A snooze as the user chose it, its texts as typed.
struct Choice {
    /// "minutes", "hours", "days" or "until".
    std::string_view mode;
    std::string_view amount;
    std::string_view hour;
    std::string_view minute;
    /// The span counts back from an event's start instead of forward from now.
    bool before = false;
};

/// A choice that has been read.
struct Snooze {
    DateTime base;
    DateTime end;
    bool before_start = false;
    /// The span chosen; none for a time of day.
    std::int64_t minutes = 0;
    /// The moment at which a span of minutes or hours ends, which its reading on the PC's clock does not tell
    /// where that clock shows it twice.
    std::optional<Instant> end_moment = std::nullopt;
};

Result<Snooze> read_choice(Context& context, const Choice& choice)
{
    const auto present = context.now();
    const auto pc_zone = present.pc_zone;
    const auto now = core::local_now(present);
    const auto base = context.store.settings().snooze_from == "Minute" ? whole_minute(now) : now;

    if (choice.mode == "until") {
        const auto time = parse_hour_minute(choice.hour, choice.minute);
        if (!time)
            return fail(tr("Enter a time like 14:30."));
        // A time that the clock skips is read as late as the clock went on, as a due time is: past a day that the
        // zone skips whole, that is the same time on the next day that the clock shows.
        const auto end = at_time(Date(base) + (*time > time_of(base) ? 0 : 1), *time);
        return Snooze{base, pc_zone.clock_at(pc_zone.instant_of(end))};
    }
    const auto amount = TRY(parse_span_amount(choice.amount));
    const std::int64_t minutes = amount * (choice.mode == "days"    ? minutes_per_day
                                           : choice.mode == "hours" ? minutes_per_hour
                                                                    : 1);
    // Whole days keep the time of day across a change of clocks.
    if (choice.mode == "days")
        return Snooze{base, core::minutes_earlier(base, -minutes, pc_zone), choice.before, minutes};
    // Minutes and hours are real time from the present moment: in the second pass through a stretch that the clock
    // shows twice, its reading stands for the first pass's moment too.
    const auto base_moment =
        std::chrono::floor<std::chrono::seconds>(present.instant) - std::chrono::seconds(now - base);
    const auto end = base_moment + std::chrono::minutes(minutes);
    return Snooze{base, pc_zone.clock_at(end), choice.before, minutes, end};
}

Result<DateTime> snooze_target(const Snooze& snooze, const core::Item& item, const core::Now& now)
{
    if (!snooze.before_start)
        return snooze.end;
    if (const auto start = upcoming_start(item, now)) {
        const auto target = core::minutes_earlier(core::to_local_time(item, *start, now), snooze.minutes, now.pc_zone);
        if (target > core::local_now(now))
            return target;
    }
    return fail(tr("That's already past: choose less time before its start."));
}

/// The end of a snooze on the item's clock: its moment's reading there, when it is known. Otherwise, where the PC's
/// clock is soon turned back it shows that reading twice, and the snooze ends at the first time it shows it from now
/// on.
DateTime on_item_clock(const core::Item& item, DateTime end, const core::Now& now, std::optional<Instant> moment)
{
    if (item.zone && moment)
        return item.zone->clock_at(*moment);
    const auto& pc_zone = now.pc_zone;
    const auto first = pc_zone.first_instant(end);
    if (!item.zone || !first || *first >= now.instant)
        return core::to_item_zone(item, end, now);
    for (const auto change : pc_zone.changes(now.instant, now.instant + std::chrono::hours(3))) {
        const auto again = change + std::chrono::seconds(end - pc_zone.clock_at(change));
        if (again >= change && pc_zone.clock_at(again) == end)
            return item.zone->clock_at(again);
    }
    return core::to_item_zone(item, end, now);
}

void put_off(store::ItemEntry& entry, DateTime target, const core::Now& now, std::optional<Instant> moment)
{
    auto& item = entry.item;
    note_alerted(item, core::now_in_zone(item.zone, now));
    item.snooze_until = on_item_clock(item, target, now, moment);
    entry.moments.snooze_end = moment;
    item.status = core::Status::Snoozed;
    log::commands.info("snooze: {} until {}", item.title, iso_date_time(*item.snooze_until));
}

Result<string> hint_text(Context& context, const Caller& caller, const Choice& choice)
{
    const auto snooze = TRY(read_choice(context, choice));
    auto target = snooze.end;
    if (snooze.before_start) {
        auto items = context.store.lock_items();
        const auto& item = TRY(find_item(items, TRY(alerting_number(caller))))->item;
        target = TRY(snooze_target(snooze, item, context.now()));
    }

    const Date today(snooze.base);
    const auto time = iso_time(time_of(target));
    if (Date(target) == today)
        return labels::trf("Alerts again at {0}", time);
    if (Date(target) == today + 1)
        return labels::trf("Alerts again tomorrow at {0}", time);
    return labels::trf("Alerts again {0} at {1}", labels::day_text(Date(target), today), time);
}

/// When a choice would alert again; empty while it is not a valid one.
string snooze_hint(Context& context, const Caller& caller, const string& mode, const string& amount, const string& hour,
                   const string& minute, bool before)
{
    return hint_text(context, caller, {mode, amount, hour, minute, before}).value_or("");
}

/// Steps the time of day in the snooze's fields, from now when they hold none.
std::array<string, 2> snooze_shift(Context& context, const string& hour, const string& minute, std::int64_t by)
{
    const auto from = parse_hour_minute(hour, minute).value_or(time_of(core::local_now(context.now())));
    const auto to = TimeOfDay::from_minutes(from.minute_of_day() + by % minutes_per_day);
    return {two_digits(to.hour()), two_digits(to.minute())};
}

/// The reminder's next time, when the choice would sleep through it; otherwise empty.
Result<string> snooze_past(Context& context, const Caller& caller, std::optional<ItemNumber> given, const string& mode,
                           const string& amount, const string& hour, const string& minute)
{
    const auto number = given ? *given : TRY(alerting_number(caller));
    const auto snooze = read_choice(context, {mode, amount, hour, minute});
    if (!snooze)
        return "";

    const auto now = context.now();
    auto items = context.store.lock_items();
    const auto& item = TRY(find_item(items, number))->item;
    const auto item_now = core::now_in_zone(item.zone, now);
    if (item.is_event() || core::is_last_occurrence(item, item_now))
        return "";
    const auto next = core::next_unskipped(item, item_now);
    if (!next)
        return "";
    // A next time that the clock skips comes as late as it went on.
    const auto comes = core::due_ring(item, *next, now.pc_zone);
    if (on_item_clock(item, snooze->end, now, snooze->end_moment) < comes.time)
        return "";
    // It stands inside the question "…, after its next time ({1}), …", beside the snooze's end on the PC's clock.
    const auto moment = comes.moment ? comes.moment : item.zone.value_or(now.pc_zone).first_instant(comes.time);
    const auto here = moment ? now.pc_zone.clock_at(*moment) : comes.time;
    return labels::day_at_time(here, Date(core::local_now(now)));
}

Result<void> alert_snooze(Context& context, const Caller& caller, const string& mode, const string& amount,
                          const string& hour, const string& minute, bool before, const std::optional<string>& at)
{
    const auto snooze = TRY(read_choice(context, {mode, amount, hour, minute, before}));
    return answer_alert(context, caller, Did::Snoozed, at, [&](store::ItemEntry& entry, DateTime) -> Result<void> {
        const auto now = context.now();
        const auto target = TRY(snooze_target(snooze, entry.item, now));
        put_off(entry, target, now, snooze.before_start ? std::nullopt : snooze.end_moment);
        return {};
    });
}

/// Snoozes a reminder from the List, whether or not it alerts.
Result<void> snooze_item(Context& context, ItemNumber number, const string& mode, const string& amount,
                         const string& hour, const string& minute)
{
    const auto snooze = TRY(read_choice(context, {mode, amount, hour, minute}));
    auto items = context.store.lock_items();
    auto& entry = *TRY(find_item(items, number));
    if (entry.item.is_event() || entry.item.status == core::Status::Done)
        return fail(tr("Only a reminder still to do can be snoozed."));
    Change change;
    change.touch(entry);
    put_off(entry, snooze.end, context.now(), snooze.end_moment);
    return change.commit(context, items, Did::Snoozed);
}

} // namespace

void bind_snoozing(Registry& registry)
{
    registry.task("snooze_hint", snooze_hint, {"mode", "amount", "hour", "minute", "before"});
    registry.task("snooze_shift", snooze_shift, {"hour", "minute", "by"});
    registry.task("snooze_past", snooze_past, {"id", "mode", "amount", "hour", "minute"});
    registry.task("alert_snooze", alert_snooze, {"mode", "amount", "hour", "minute", "before", "at"});
    registry.task("snooze_item", snooze_item, {"id", "mode", "amount", "hour", "minute"});
}

} // namespace tavix::commands
