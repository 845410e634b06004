// The subscribed calendars as the Settings window shows and changes them.

#include "calendars/subscriptions.h"

#include "base/civil_text.h"
#include "calendars/address.h"
#include "calendars/schedule.h"
#include "commands/calendars/bindings.h"
#include "commands/context.h"
#include "commands/editing/label_lists.h"
#include "commands/registry.h"
#include "labels/date_texts.h"
#include "labels/system_texts.h"
#include "labels/translate.h"
#include "store/store.h"

#include <algorithm>

namespace tavix::commands {
namespace {

using core::CalendarId;

// Turns the stored calendars into rows for display and passes changes on to the subscriptions
// service. Listing takes the items and calendars from the store, counts the events of each
// calendar and builds a translated status from its last error or fetch. The commands that change
// something leave the work to `context.subscriptions`, some after a check or a clean-up of their
// own. The last function registers them all by name.
struct CalendarView {
    CalendarId id;
    std::string name;
    std::string url;
    std::string status;
    // Kept apart from `status`, which is translated text and can't be tested for failure.
    bool failed = false;
    std::string color;
    bool listed = true;

    // The quoted names are the JSON keys; a new member stays out of the output until it has a
    // field here.
    static constexpr auto json_form()
    {
        using json::field;
        return json::record("CalendarView", field("id", &CalendarView::id), field("name", &CalendarView::name),
                            field("url", &CalendarView::url), field("status", &CalendarView::status),
                            field("failed", &CalendarView::failed), field("color", &CalendarView::color),
                            field("listed", &CalendarView::listed));
    }
};

// Gives nothing for a stamp that is missing or can't be parsed, so callers need only one check.
std::optional<std::string> fetched_text(const std::optional<std::string>& stamp, Date today)
{
    const auto time = parse_at(stamp.value_or(""));
    return time ? std::optional(labels::day_at_time(*time, today)) : std::nullopt;
}

std::string refresh_text(std::int64_t minutes)
{
    if (minutes == minutes_per_hour)
        return std::string(labels::tr("hourly"));
    // Only whole hours are told in hours: 120 minutes give "every 2 hours", while 90 leave a
    // remainder and give "every 90 minutes".
    if (minutes % minutes_per_hour == 0)
        return labels::trf_count(minutes / minutes_per_hour, "every {0} hours", minutes / minutes_per_hour);
    return labels::trf_count(minutes, "every {0} minutes", minutes);
}

std::string status_text(const store::Calendar& calendar, std::ptrdiff_t event_count, Date today)
{
    // An error comes before all else, so a calendar fetched earlier still shows its failed try,
    // without event count or refresh interval.
    if (calendar.error)
        return labels::trf("Couldn't fetch it {0}: {1}", fetched_text(calendar.tried, today).value_or(""),
                           labels::Reason{*calendar.error});

    const auto fetched = fetched_text(calendar.synced, today);
    if (!fetched)
        return std::string(labels::tr("Not fetched yet"));
    const auto refresh = refresh_text(calendars::refresh_minutes(calendar));
    return event_count == 1
               ? labels::trf("1 event · fetched {0} · {1}", *fetched, refresh)
               : labels::trf_count(event_count, "{0} events · fetched {1} · {2}", event_count, *fetched, refresh);
}

std::vector<CalendarView> list_calendars(Context& context)
{
    const auto today = core::today(context.now());
    const auto items = context.store.lock_items();
    std::vector<CalendarView> views;
    for (const auto& calendar : context.store.lock_calendars()) {
        // Compared as an optional, so that items belonging to no calendar match no id. This goes
        // through all items once for each calendar.
        const auto event_count = std::ranges::count(items, std::optional(calendar.id), &store::ItemEntry::calendar);
        // The address leaves here without its password, and `listed` is the stored `hidden`
        // reversed.
        views.push_back({
            .id = calendar.id,
            .name = calendar.name,
            .url = calendars::without_password(calendar.url),
            .status = status_text(calendar, event_count, today),
            .failed = calendar.error.has_value(),
            .color = calendar.shown_color(),
            .listed = !calendar.hidden,
        });
    }
    return views;
}

Result<void> subscribe(Context& context, const std::string& url)
{
    return context.subscriptions.subscribe(url);
}

// The badge's result is dropped, so that failing to change the settings doesn't stop the
// unsubscribing.
Result<void> unsubscribe(Context& context, CalendarId id)
{
    // The id may be given to another calendar later, which the badge would then count unasked.
    if (const auto badge = context.store.settings().event_badge; badge && std::ranges::count(badge->calendars, id) > 0)
        (void)context.store.change_settings([id](store::Settings& settings) { unselect_badge_id(settings, id); });
    return context.subscriptions.unsubscribe(id);
}

/// Its row tells the failure in its status; the settings' error line, shown with every section, needs a sentence that
/// names the calendar.
Result<void> fetch_calendar(Context& context, CalendarId id)
{
    // A copy, as the lock ends with the `if` below and isn't held during the refresh. It stays
    // empty for an unknown id, whose error is then returned unchanged.
    std::optional<std::string> url;
    if (const auto calendars = context.store.lock_calendars(); const auto* asked = calendars.find(id))
        url = asked->url;
    auto fetched = context.subscriptions.refresh(id);
    if (fetched || !url)
        return fetched;
    const auto calendars = context.store.lock_calendars();
    const auto* calendar = calendars.find(id);
    // The calendar may have been removed during the refresh, or its id given to another; comparing
    // addresses keeps the error from naming the wrong one.
    if (!calendar || calendar->url != url)
        return fetched; // that it is gone says it all
    return fail(
        labels::trf("Couldn't fetch {0}: {1}.", calendar->name, labels::Reason{labels::system_text(fetched.error())}));
}

Result<void> set_calendar_listed(Context& context, CalendarId id, bool listed)
{
    return context.subscriptions.set_listed(id, listed);
}

Result<void> set_calendar_color(Context& context, CalendarId id, const std::string& color)
{
    // A color that fails the check, as an empty one does here, returns its error before the
    // subscription is touched.
    return context.subscriptions.set_color(id, TRY(check_color(color, EmptyColor::Refused)));
}

} // namespace

void bind_subscriptions(Registry& registry)
{
    // The names in braces follow the order of each function's parameters after the context.
    registry.task("calendars", list_calendars);
    registry.task("subscribe", subscribe, {"url"});
    registry.task("unsubscribe", unsubscribe, {"id"});
    registry.task("fetch_calendar", fetch_calendar, {"id"});
    registry.task("set_calendar_listed", set_calendar_listed, {"id", "listed"});
    registry.task("set_calendar_color", set_calendar_color, {"id", "color"});
}

} // namespace tavix::commands
