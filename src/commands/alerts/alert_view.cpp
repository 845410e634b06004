#include "base/civil_text.h"
#include "base/text.h"
#include "commands/alerts/alert_times.h"
#include "commands/alerts/alert_window.h"
#include "commands/alerts/bindings.h"
#include "commands/editing/draft.h"
#include "commands/editing/item_access.h"
#include "commands/editing/overlaps.h"
#include "commands/editing/series.h"
#include "commands/registry.h"
#include "commands/views/item_facts.h"
#include "core/completing.h"
#include "core/due.h"
#include "core/occurrences.h"
#include "labels/date_texts.h"
#include "labels/repeat_texts.h"
#include "labels/translate.h"

namespace tavix::commands {
namespace {

/// What an alert window shows.
struct AlertView {
    std::string title;
    std::string description;
    std::string location;
    std::string when;
    std::string next;
    /// An hour from now: where the snooze's time field starts.
    std::string snooze_hour;
    std::string snooze_minute;
    bool event = false;
    /// A reminder alerts ahead of its time: its time is still to come, and its alert at that time to ring. One that
    /// rang at its time is not early once the clock shows an earlier time, as on a PC that moved west.
    bool early = false;
    /// A timed event has either of these: that it has begun, or when it will.
    std::string starting;
    std::string start;
    std::optional<Busy> busy;
    /// The start of the occurrence shown, on the item's clock, which the window's answers name.
    std::string at;

    static constexpr auto json_form()
    {
        using json::field;
        using V = AlertView;
        return json::record("AlertView", field("title", &V::title), field("description", &V::description),
                            field("location", &V::location), field("when", &V::when), field("next", &V::next),
                            field("snoozeHour", &V::snooze_hour), field("snoozeMinute", &V::snooze_minute),
                            field("event", &V::event), field("early", &V::early), field("starting", &V::starting),
                            field("start", &V::start), field("busy", &V::busy), field("at", &V::at));
    }
};

std::string when_text(const core::Item& item, DateTime start, const ViewPrefs& prefs)
{
    constexpr std::string_view separator = "   ·   ";

    auto when = labels::span_text(item, start);
    const auto place = prefs.flag_text(item) + " " + zone_text(prefs, item, start);
    if (const auto shown = text::trim(place); !shown.empty())
        when.append("   ").append(shown);
    if (item.event && !item.event->location.empty()) {
        when.append(separator).append(item.event->location);
    } else if (!item.event && item.repeats()) {
        const auto rule = labels::repeat_sentence(item) + labels::repeat_end_text(item, labels::Count::Total);
        when.append(separator).append(labels::trf("repeats {0}", rule));
    }
    return when;
}

/// The next time is told as its clock will show it: one that the clock skips comes as late as it went on. An all-day
/// event's next is a day, which has no time.
std::string next_text(const core::Item& item, DateTime start, DateTime now, zones::Zone pc_zone)
{
    if (!item.repeats())
        return {};
    std::optional<DateTime> next;
    if (item.is_event())
        next = core::Occurrences(item, start + 1).next();
    else if (const auto after_done = core::next_after_done(item, now))
        next = after_done->due;
    if (!next)
        return std::string(labels::tr("This is the last one"));
    if (item.is_all_day())
        return labels::trf("Next: {0}", labels::day_text(Date(*next), Date(now)));
    return day_and_time_text(core::due_ring(item, *next, pc_zone).time, Date(now), "Next: {0} at {1}");
}

bool is_early(const core::Item& item, DateTime item_now, const core::Now& now)
{
    const auto due = core::due_ring(item, item.due, now.pc_zone);
    return !due.has_come(item_now, now.instant) &&
           core::comes_after_mark(item, due, item.alerted, now.pc_zone, now.instant);
}

Result<AlertView> alert(Context& context, const Caller& caller)
{
    const auto number = TRY(alerting_number(caller));
    const auto now = context.now();
    auto items = context.store.lock_items();
    const auto& item = TRY(find_item(items, number))->item;
    const auto item_now = core::now_in_zone(item.zone, now);
    const auto start = alerting_start(item, now);
    const auto in_an_hour = now.pc_zone.clock_at(now.instant + std::chrono::hours(1));

    AlertView view{.title = item.title,
                   .description = item.description,
                   .location = item.event ? item.event->location : "",
                   .when = when_text(item, comes_at(item, start, now.pc_zone), view_prefs(context.store, now)),
                   .next = next_text(item, start, item_now, now.pc_zone),
                   .snooze_hour = two_digits(in_an_hour.hour()),
                   .snooze_minute = two_digits(in_an_hour.minute()),
                   .event = item.is_event(),
                   .early = !item.is_event() && is_early(item, item_now, now),
                   .busy = busy_until_at(items, number, now),
                   .at = iso_date_time(start)};
    // Its alerts ring by the moment of its start, which on the day that the clock skips it comes later than its
    // reading: the window tells of that moment too.
    const auto moment = start_moment(item, start, now);
    if (upcoming_start(item, now)) {
        const auto local = moment ? now.pc_zone.clock_at(*moment) : core::to_local_time(item, start, now);
        // It stands inside the line "Before its start ({0})", where today and tomorrow are written small.
        view.start = labels::day_at_time(local, core::today(now));
    } else if (item.kind() == core::ItemKind::TimedEvent) {
        const bool first_minute =
            moment ? now.instant < *moment + std::chrono::minutes(1) : item_now < start + seconds_per_minute;
        view.starting = labels::tr(first_minute ? "Starting now" : "Already started");
    }
    return view;
}

} // namespace

void bind_alert_view(Registry& registry)
{
    registry.task("alert", alert);
}

} // namespace tavix::commands
