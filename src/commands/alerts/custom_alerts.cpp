/*
 * Turns what was typed or stepped in the dialog into an alert offset and a caption of when it
 * fires. `custom_alert` splits by mode: days, weeks and months give an offset at a time of day,
 * the rest a lead in minutes. With a draft, the caption tells the firing time worked out from its
 * start. `custom_alert_shift` sends its steps through the same minutes path. Nothing is stored
 * here, and a number out of range comes back as a failure with a translated text.
 */
#include "base/civil_text.h"
#include "base/text.h"
#include "commands/alerts/alert_times.h"
#include "commands/alerts/bindings.h"
#include "commands/context.h"
#include "commands/editing/draft_rule.h"
#include "commands/registry.h"
#include "labels/alert_texts.h"
#include "labels/translate.h"

#include <algorithm>

// The "Custom alert" dialog of the form and, without a draft, of the settings' alert lists.
namespace tavix::commands {
namespace {

using core::AlertOffset;
using core::ItemKind;
using labels::tr;
using labels::trf;
using labels::trf_count;
using std::string;

struct CustomAlert {
    AlertOffset alert;
    /// Says when it will fire.
    string text;
    /// The time of day at which it fires; empty when that is not known.
    string hour;
    string minute;

    static constexpr auto json_form()
    {
        using json::field;
        using A = CustomAlert;
        return json::record("CustomAlert", field("alert", &A::alert), field("text", &A::text), field("hour", &A::hour),
                            field("minute", &A::minute));
    }
};

CustomAlert firing_at(AlertOffset alert, string text, TimeOfDay time)
{
    return {alert, std::move(text), two_digits(time.hour()), two_digits(time.minute())};
}

/// The alert without an item: only its caption can be told.
CustomAlert captioned(AlertOffset alert, ItemKind kind = ItemKind::TimedEvent)
{
    return {alert, labels::alert_text(alert, kind)};
}

/// A reminder's alert must come before its time; an event's may come at its start.
std::int32_t least_lead(const Draft& draft)
{
    return draft.event ? 0 : 1;
}

/// The clock on which the draft's alerts count their leads; none for an all-day event's.
std::optional<zones::Zone> alert_clock(const Draft& draft, const core::Now& now)
{
    if (draft.kind() == ItemKind::AllDayEvent)
        return std::nullopt;
    return draft.known_zone().value_or(now.pc_zone);
}

/// The minutes from the last `time` that is early enough to the start: real minutes, as a lead counts them.
std::int32_t minutes_from(TimeOfDay time, DateTime start, const Draft& draft, std::optional<zones::Zone> clock)
{
    // Both ends are turned into instants first, so a clock change between them counts: from 18:30
    // to 09:00 is 870 minutes, but 810 where the clock skips an hour that night.
    const auto real_minutes = [&](DateTime from) {
        const auto instants = clock ? std::pair(zones::zone_to_utc(*clock, from), zones::zone_to_utc(*clock, start))
                                    : std::pair(std::optional<Instant>(), std::optional<Instant>());
        // Without a clock, or where a reading gives no instant, the plain difference of the two
        // readings stands in.
        if (!instants.first || !instants.second)
            return static_cast<std::int32_t>((start - from) / seconds_per_minute);
        return static_cast<std::int32_t>(
            std::chrono::floor<std::chrono::minutes>(*instants.second - *instants.first).count());
    };
    // For a start at 09:00, 08:45 gives 15, while 18:30 gives -570 and so is taken on the day
    // before. The start's own time gives 0, which an event keeps and a reminder moves to the day
    // before.
    const auto on_the_day = real_minutes(at_time(Date(start), time));
    return on_the_day >= least_lead(draft) ? on_the_day : real_minutes(at_time(Date(start) - 1, time));
}

Result<CustomAlert> describe_minutes_before(std::optional<DateTime> start, std::int32_t minutes,
                                            std::optional<zones::Zone> clock)
{
    if (minutes > core::max_alert_minutes)
        return fail(tr("An alert can be up to 4 weeks before."));
    const auto plain = captioned(AlertOffset::minutes_before(minutes));
    if (!start)
        return plain;

    // This must be the clock that `minutes_from` counted on, or a time typed for "until" would not
    // come out as the same time.
    const auto fire = core::alert_time(plain.alert, *start, clock);
    // Counts midnights, not spans of 24 hours: 870 minutes before 09:00 is 18:30 the day before,
    // so `days` is 1.
    const auto days = Date(*start) - Date(fire);
    const auto time = hour_minute_text(time_of(fire));
    if (days > 1)
        return firing_at(plain.alert, trf_count(days, "Alerts {0} days before at {1} ({2})", days, time, plain.text),
                         time_of(fire));
    const auto* const wording = days == 0 ? "Alerts at {0} ({1})" : "Alerts the day before at {0} ({1})";
    return firing_at(plain.alert, trf(wording, time, plain.text), time_of(fire));
}

/// What the dialog's fields hold.
struct Typed {
    std::string_view mode;
    std::string_view amount;
    std::string_view hour;
    std::string_view minute;
};

Result<CustomAlert> minutes_before(const std::optional<Draft>& draft, const Typed& typed, const core::Now& now)
{
    // A draft whose start cannot be read fails the command in each of these modes, not just in
    // "until".
    const auto start = draft ? std::optional(TRY(draft_start(*draft))) : std::nullopt;
    const auto clock = draft ? alert_clock(*draft, now) : std::nullopt;
    if (typed.mode == "until" && start) {
        const auto time = parse_hour_minute(typed.hour, typed.minute);
        if (!time)
            return fail(tr("Enter a time like 18:30."));
        return describe_minutes_before(start, minutes_from(*time, *start, *draft, clock), clock);
    }
    // Any mode but "hours" counts as minutes here, including "until" without a draft, which has no
    // start to count to.
    const auto amount = TRY(parse_span_amount(typed.amount));
    return describe_minutes_before(start, typed.mode == "hours" ? amount * minutes_per_hour : amount, clock);
}

// A row of the table below: both bounds are inclusive, count in the row's own unit, and fill {0}
// and {1} of `refusal`.
struct DayUnit {
    std::string_view mode;
    std::uint32_t least;
    std::uint32_t most;
    std::string_view refusal;
};

constexpr std::array day_units{
    DayUnit{"days", 0, core::max_alert_days, "Enter a number of days from {0} to {1}."},
    DayUnit{"weeks", 1, 52, "Enter a number of weeks from {0} to {1}."},
    DayUnit{"months", 1, core::max_alert_months, "Enter a number of months from {0} to {1}."},
};

Result<AlertOffset> read_days_before(const DayUnit& unit, const Typed& typed)
{
    // Three digits at most keep the number below 1000, so the cast and the multiplication by 7
    // further down cannot overflow.
    const auto number = typed.amount.size() <= 3 ? text::to_number<std::uint32_t>(typed.amount) : std::nullopt;
    // An empty optional compares less than any number, so text that is no number is refused here
    // too, even for days, where 0 is allowed.
    if (number < unit.least || number > unit.most)
        return fail(trf(unit.refusal, unit.least, unit.most));
    const auto time = parse_hour_minute(typed.hour, typed.minute);
    if (!time)
        return fail(tr("Enter a time like 09:00."));
    const auto amount = static_cast<std::int32_t>(*number);
    if (unit.mode == "months")
        return AlertOffset::months_before_at(amount, *time);
    // Weeks become days, 2 weeks being 14, while months keep an offset of their own.
    return AlertOffset::days_before_at(unit.mode == "weeks" ? amount * days_per_week : amount, *time);
}

Result<CustomAlert> describe_days_before(AlertOffset typed, const Draft& draft, const core::Now& now)
{
    const auto start = TRY(draft_start(draft));
    const auto lead_on_the_day = time_of(start).minute_of_day() - typed.minute_of_day;
    // On the day itself the typed time must leave the least lead. With a start at 09:00 (540),
    // 10:00 (600) leaves -60 and is refused; 09:00 leaves 0, enough for an event but not for a
    // reminder. All-day events skip this check.
    if (typed.amount == 0 && draft.kind() != ItemKind::AllDayEvent && lead_on_the_day < least_lead(draft)) {
        return fail(tr(draft.event ? "On the day, it has to be before its start: an earlier time, or 1 day before."
                                   : "On the day, it has to be before its time: an earlier time, or 1 day before."));
    }
    const auto alert = core::normalize_alert(typed, draft.kind());
    if (!alert)
        return fail(tr("That's too far before."));

    const auto clock = alert_clock(draft, now);
    const auto fire = core::alert_time(*alert, start, clock);
    // The alert's time is read on its own clock, so "today" is that clock's too: past the PC's midnight it may
    // still be yesterday there.
    const Date today(core::now_in_zone(clock, now));
    auto text = day_and_time_text(fire, today, "Alerts {0} at {1}");
    // Only today and tomorrow get wordings of their own; for other days, one already past
    // included, the general text stays.
    if (const auto days = Date(fire) - today; days == 0 || days == 1)
        text = trf(days == 0 ? "Alerts today at {0}" : "Alerts tomorrow at {0}", hour_minute_text(time_of(fire)));
    // The fields get the typed time back, whereas the caption tells the time worked out in `fire`.
    return firing_at(*alert, std::move(text), TimeOfDay::from_minutes(typed.minute_of_day));
}

/// The settings' all-day alerts are whole days; their time of day is a setting of its own.
Result<CustomAlert> whole_days_before(std::string_view amount)
{
    // The bound is derived from `max_alert_minutes`, but the refusal below spells out 28, so the
    // two have to change together. 3 days become 4320 minutes.
    if (const auto days = parse_int(amount, core::max_alert_minutes / minutes_per_day))
        return captioned(AlertOffset::minutes_before(*days * minutes_per_day));
    return fail(tr("Enter a number of days from 1 to 28."));
}

Result<CustomAlert> custom_alert(Context& context, const std::optional<Draft>& draft, bool all_day, const string& mode,
                                 const string& amount, const string& hour, const string& minute)
{
    const Typed typed{mode, amount, hour, minute};
    const auto unit = std::ranges::find(day_units, mode, &DayUnit::mode);
    // Modes missing from `day_units` are not refused: they all go on to the minutes path.
    if (unit == day_units.end())
        return minutes_before(draft, typed, context.now());
    // Must come before `read_days_before`, which would also ask for a time of day. The amount
    // counts as days here, whichever day unit the mode names.
    if (!draft && all_day)
        return whole_days_before(amount);

    const auto alert = TRY(read_days_before(*unit, typed));
    if (draft)
        return describe_days_before(alert, *draft, context.now());
    // Hour and minute go back just as typed, not padded to two digits as `firing_at` does.
    return CustomAlert{alert, captioned(alert).text, hour, minute};
}

/// Steps an alert at a time of day, keeping it within the day before the start.
Result<CustomAlert> custom_alert_shift(Context& context, const Draft& draft, const string& hour, const string& minute,
                                       std::int64_t by)
{
    const auto start = TRY(draft_start(draft));
    const auto clock = alert_clock(draft, context.now());
    const auto least = least_lead(draft);
    const auto time = parse_hour_minute(hour, minute);
    // A time that cannot be read starts from the least lead, so stepping works from an empty field
    // too.
    const auto minutes = time ? minutes_from(*time, start, draft, clock) : least;
    // Clamped to a day either way before narrowing, so that no 64-bit step can wrap or overflow
    // the subtraction below.
    const auto step = static_cast<std::int32_t>(std::clamp<std::int64_t>(by, -minutes_per_day, minutes_per_day));
    // A step forward in time shortens the lead: 15 minutes stepped by 5 leaves 10. The lead stays
    // within 0 to 1439 for an event and 1 to 1440 for a reminder, so each time of day occurs once;
    // stepping a reminder's 15 by 30 stops at 1.
    return describe_minutes_before(start, std::clamp(minutes - step, least, least + minutes_per_day - 1), clock);
}

} // namespace

void bind_custom_alerts(Registry& registry)
{
    // The names follow the order of the handler's parameters after `context`, so both have to
    // change together.
    registry.task("custom_alert", custom_alert, {"draft", "allDay", "mode", "amount", "hour", "minute"});
    registry.task("custom_alert_shift", custom_alert_shift, {"draft", "hour", "minute", "by"});
}

} // namespace tavix::commands
