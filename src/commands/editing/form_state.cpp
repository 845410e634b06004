/*
 * Builds the state that the item form starts from, and checks at save time that the chosen label
 * is still on offer. `item_to_form` reads the settings and the sync state once, then branches on
 * whether the request has an item number: with one it opens the stored item for an edit or a copy,
 * without one it fills a fresh draft. The alert menus and quiet hours are then added the same way
 * for both. Nothing is stored here; a request that can't be met comes back as a failed `Result`.
 */
#include "commands/editing/form_state.h"

#include "base/civil_text.h"
#include "base/text.h"
#include "commands/editing/alert_defaults.h"
#include "commands/editing/item_access.h"
#include "commands/editing/item_draft.h"
#include "commands/editing/label_lists.h"
#include "here/here.h"
#include "labels/alert_texts.h"
#include "labels/translate.h"
#include "zones/places.h"

#include <algorithm>
#include <set>

namespace tavix::commands {
namespace {

using core::AlertOffset;
using core::ItemKind;

constexpr std::size_t longest_shared_title = 200;
/// A new item starts this many seconds from now.
constexpr std::int64_t soon = 5 * seconds_per_minute;

/// Where an item without a zone of its own is taken to be.
std::optional<store::Spot> default_place(Context& context, const store::Settings& settings)
{
    // The online place comes first. The picked one replaces it only while offline, and then only
    // if the settings ask for that or there is no online place.
    auto place = settings.online;
    if (!context.here.is_online() && settings.picked && (settings.offline == "Picked" || !place))
        place = settings.picked;
    if (!place) {
        // With neither place set, the PC's zone stands in, with the country it belongs to. A zone
        // without a known country ends as no place at all.
        const auto& zone = context.now().pc_zone.name();
        place = store::Spot{.country = std::string(zones::zone_country(zone).value_or("")), .zone = zone};
    }
    return place->country.empty() ? std::nullopt : place;
}

void set_place(Draft& draft, const std::optional<store::Spot>& place)
{
    // Zone and country are set or cleared together, because `place_text` in the form's view needs
    // both to name a place.
    draft.zone = place ? std::optional(place->zone) : std::nullopt;
    draft.country = place ? std::optional(place->country) : std::nullopt;
}

Result<DateTime> new_start(const FormRequest& request, DateTime now)
{
    // Without a day the start is five minutes from now. A day alone keeps that time of day: at
    // 14:10, another day starts at 14:15. At 23:58 today rolls over to 00:03 tomorrow, while
    // another day gets 00:03 on that day itself.
    if (!request.day)
        return now + soon;
    const auto day = TRY(parse_date(*request.day));
    if (request.hour) {
        const auto hour = *request.hour;
        return at_time(day, TimeOfDay(hour < 0 || hour > 23 ? 23 : hour, 0));
    }
    return day == Date(now) ? now + soon : at_time(day, time_of(now + soon));
}

/// An all-day alert counts from the day's midnight; the settings count from the time of all-day alerts.
AlertOffset all_day_alert(std::int64_t minutes_before, const store::Settings& settings)
{
    // With all-day alerts at 9:00, which is minute 540, zero days before gives -540, nine hours
    // after midnight. One day before gives 1440 - 540 = 900, which is 9:00 on the previous day.
    return AlertOffset::minutes_before(static_cast<std::int32_t>(minutes_before - all_day_alert_at(settings)));
}

Result<void> start_new_item(FormState& form, Context& context, const FormRequest& request,
                            const store::Settings& settings)
{
    // A new item has no occurrence to open, so the value is dropped, but a malformed one still
    // fails the request.
    if (request.at)
        TRY(parse_at(*request.at));
    const auto place = default_place(context, settings);
    // The clock is read in the default place's zone, so "today" and the start time match the zone
    // the draft is given below.
    const auto now = core::now_in_zone(place ? zones::Zone::find(place->zone) : std::nullopt, context.now());
    const bool event = request.event.value_or(settings.add.has_value());
    form.draft = new_draft(TRY(new_start(request, now)), event ? ItemKind::TimedEvent : ItemKind::Reminder, settings);
    set_place(form.draft, place);

    // The first line becomes the title and the rest the notes. Without a line break the whole text
    // is the title, and blank text leaves the draft as it was.
    if (const auto typed = request.text ? text::trim(*request.text) : ""; !typed.empty()) {
        const auto [title, notes] = text::split_once(typed, '\n').value_or(std::pair(typed, std::string_view()));
        form.draft.title = text::shortened(text::trim(title), longest_shared_title);
        form.draft.description = text::trim(notes);
        form.shared = true;
    }

    form.event_alerts = event_alerts(settings);
    form.reminder_alerts = reminder_alerts(settings);
    // The list has to exist before anything is pushed, and it stays present, though empty, when
    // the settings hold no all-day alerts.
    form.all_day_alerts.emplace();
    for (const auto minutes : all_day_alerts(settings))
        form.all_day_alerts->push_back(all_day_alert(minutes, settings));
    form.again = {default_again(settings, ItemKind::Reminder), default_again(settings, ItemKind::TimedEvent)};
    return {};
}

bool takes_new_items(const store::ShareKey& share)
{
    return share.mode == "add";
}

// Needs `request.number` to be set. An edit must pass `find_editable`, while a copy needs only an
// item that can be found.
Result<void> start_from_item(FormState& form, Context& context, const FormRequest& request,
                             const store::Settings& settings, const store::State& state)
{
    // Held to the end, since `item` refers into the list. `form_open` already has the form
    // session's lock, which keeps the order that the session asks for.
    auto items = context.store.lock_items();
    const auto& item =
        TRY(request.copy ? find_item(items, *request.number) : find_editable(context.store, items, *request.number))
            ->item;
    const auto at = request.at ? std::optional(TRY(parse_at(*request.at))) : std::nullopt;
    auto opened = open_item(item, request.scope, at, settings, context.now());
    form.draft = std::move(opened.draft);
    form.scope = opened.scope;
    form.at = opened.at.transform(iso_date_time);
    // A copy leaves `id` unset, so saving it adds an item instead of changing the one it came
    // from.
    if (!request.copy)
        form.id = request.number;
    if (!item.zone)
        set_place(form.draft, default_place(context, settings));

    if (const auto* const share = item.share ? state.find_share_key(*item.share) : nullptr) {
        const auto label = shared_label_entry(*share);
        // A copy is a new item, so it falls back to the default label when the share takes no
        // additions. An edit keeps the shared label.
        form.draft.label = request.copy && !takes_new_items(*share) ? core::default_label : label.id;
        // An item cannot be moved out of another account's label.
        if (!request.copy)
            form.labels = {label};
    }
    return {};
}

std::vector<store::Label> label_choices(const store::Settings& settings, const store::State& state)
{
    auto labels = labels_for_view(settings);
    for (const auto& share : state.received_shares()) {
        if (takes_new_items(share))
            labels.push_back(shared_label_entry(share));
    }
    return labels;
}

std::vector<AlertChoice> timed_choices(const std::optional<core::AlertList>& own_choices, ItemKind kind)
{
    // `normalize_alerts` wants a due time, but the menu belongs to no particular item, so a fixed
    // noon serves.
    constexpr DateTime any_noon(2000, 1, 1, 12, 0, 0);
    std::vector<AlertOffset> alerts;
    std::ranges::transform(store::built_in_alert_choices, std::back_inserter(alerts), AlertOffset::minutes_before);
    if (own_choices)
        std::ranges::copy(*own_choices, std::back_inserter(alerts));

    std::vector<AlertChoice> choices;
    for (const auto alert : core::normalize_alerts(std::move(alerts), kind, any_noon))
        choices.emplace_back(alert, labels::alert_text(alert, kind));
    return choices;
}

std::vector<AlertChoice> all_day_choices(const store::Settings& settings)
{
    // The set sorts the day counts and drops repeats, and zero makes the day itself a choice.
    // Division cuts to whole days, so 1440 and 2000 minutes both count as one day.
    std::set<std::int64_t> day_counts{0};
    for (const auto minutes : store::built_in_all_day_choices)
        day_counts.insert(minutes / minutes_per_day);
    for (const auto minutes : settings.all_day_alert_choices.value_or(std::vector<std::int32_t>{}))
        day_counts.insert(minutes / minutes_per_day);

    std::vector<AlertChoice> choices;
    for (const auto days : day_counts) {
        const auto alert = all_day_alert(days * minutes_per_day, settings);
        choices.emplace_back(alert, labels::alert_text(alert, ItemKind::AllDayEvent));
    }
    return choices;
}

} // namespace

Result<void> check_label_offered(Context& context, core::LabelId label, bool edit)
{
    if (label == core::default_label ||
        std::ranges::count(context.store.settings().labels, label, &store::Label::id) > 0)
        return {};
    const auto shares = context.store.sync_state()->received_shares();
    const auto share =
        std::ranges::find_if(shares, [&](const auto& share) { return core::share_label_id(share.id) == label; });
    // No received share matches, so the label is gone. The kind of id tells which message fits, an
    // ended share or a deleted label.
    if (share == shares.end()) {
        return fail(labels::tr(core::is_share_label(label) ? "That label isn't shared any more."
                                                           : "That label has been deleted."));
    }
    if (!edit && !takes_new_items(*share))
        return fail(labels::trf("{0} no longer lets you add to that label.", share->owner.value_or("")));
    return {};
}

Result<FormState> item_to_form(Context& context, const FormRequest& request)
{
    const auto settings = context.store.settings();
    const auto state = context.store.sync_state();

    FormState form;
    // Must come before the item is opened, as an edit of a shared item replaces this list with its
    // one label.
    form.labels = label_choices(settings, *state);
    form.account = state->email.value_or("");
    TRY(request.number ? start_from_item(form, context, request, settings, *state)
                       : start_new_item(form, context, request, settings));
    form.event_choices = timed_choices(settings.event_alert_choices, ItemKind::TimedEvent);
    form.reminder_choices = timed_choices(settings.reminder_alert_choices, ItemKind::Reminder);
    form.all_day_choices = all_day_choices(settings);
    if (settings.quiet_on) {
        const auto quiet = quiet_hours(settings);
        form.quiet = hour_minute_text(quiet.from) + " – " + hour_minute_text(quiet.to);
    }
    return form;
}

} // namespace tavix::commands
