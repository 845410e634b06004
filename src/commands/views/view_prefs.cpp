/*
 * Takes one reading of the clock, settings, sync state and calendars, and answers from it how an
 * item is marked and how its dates relate to today. The constructor does the costly work once: it
 * finds skipped days, shortens names and settles the home country. The const methods then just
 * look things up in those members. view_prefs builds the object from the store.
 */
#include "commands/views/view_prefs.h"

#include "base/text.h"
#include "commands/editing/label_lists.h"
#include "core/item.h"
#include "store/store.h"
#include "zones/places.h"

#include <algorithm>

namespace tavix::commands {

// Members are initialized in the order the class declares them, so m_settings and m_sync_state
// must stay declared before m_labels, which reads both. The sync state must not be null. The body
// reads m_settings because the parameter has been moved from.
ViewPrefs::ViewPrefs(const core::Now& now, store::Settings settings, std::shared_ptr<const store::State> sync_state,
                     std::span<const store::Calendar> calendars)
    : m_now(now)
    , m_local_now(core::local_now(now))
    , m_settings(std::move(settings))
    , m_sync_state(std::move(sync_state))
    , m_labels(all_labels(m_settings, *m_sync_state))
{
    constexpr std::int64_t days_of_sections = 31;
    // An unset later_days counts as 0, which gives a range up to today + 33; with 90 it goes up to
    // today + 92.
    m_days_skipped =
        zones::days_skipped(now.pc_zone, today(),
                            today() + std::max<std::int64_t>(days_of_sections, m_settings.later_days.value_or(0)) + 2);
    // Each item carries the name of its label or calendar into every view: another member of a shared label names it
    // as they like, and a calendar's record written before names were cut as a calendar is read, or sent by another
    // device, may hold megabytes.
    const auto first_characters = [](std::string_view name) {
        return std::string(text::shortened(name, core::most_line_characters));
    };
    for (auto& label : m_labels)
        label.name = first_characters(label.name);
    for (const auto& calendar : calendars)
        m_calendars.push_back({calendar.id, first_characters(calendar.name), calendar.shown_color(), calendar.hidden});
    // When online settings exist, their country decides and the PC's zone is not consulted.
    if (m_settings.online)
        m_home_country = m_settings.online->country;
    else
        m_home_country = zones::zone_country(now.pc_zone.name());
}

std::int64_t ViewPrefs::days_ahead(Date date) const
{
    // Counts the skipped days strictly before the date, which needs m_days_skipped in ascending
    // order. If today is the 29th and the clock skips the 30th, the 31st is 2 - 1 = 1 day ahead.
    // Today and past dates take no correction.
    const auto skipped = std::ranges::lower_bound(m_days_skipped, date) - m_days_skipped.begin();
    return date - today() - (date > today() ? skipped : 0);
}

DateTime ViewPrefs::now_for(const core::Item& item) const
{
    return item.zone ? core::now_in_zone(item.zone, m_now) : m_local_now;
}

ViewPrefs::Look ViewPrefs::look_of(const store::ItemEntry& entry) const
{
    const auto found = std::ranges::find(m_labels, core::label_id(entry.item), &store::Label::id);
    // An item whose label is not in the list is shown with the first label, so the list must not
    // be empty.
    const auto& label = found == m_labels.end() ? m_labels.front() : *found;

    // A label without a tint choice of its own is tinted exactly when it has a color.
    Look look{.label_id = label.id, .tint = label.tint.value_or(!label.color.empty())};
    if (label.id != core::default_label)
        look.label = label.name;
    if (!entry.calendar) {
        look.color = label.color;
    } else if (const auto* calendar = find_calendar(*entry.calendar)) {
        // The calendar's color replaces the label's, and a calendar with a name switches the tint
        // off. If the entry's calendar is not found, the color stays empty.
        look.calendar = calendar->name;
        look.color = calendar->color;
        look.tint = look.tint && calendar->name.empty();
    }
    return look;
}

bool ViewPrefs::is_hidden(core::CalendarId calendar) const
{
    // A calendar that is not found counts as shown.
    const auto* found = find_calendar(calendar);
    return found != nullptr && found->hidden;
}

const store::ShareKey* ViewPrefs::share_of(const core::Item& item) const
{
    return item.share ? m_sync_state->find_share_key(*item.share) : nullptr;
}

std::string ViewPrefs::flag_text(const core::Item& item) const
{
    // An item that names no place at all is where the PC is.
    const auto& country = item.country || item.zone ? item.country : m_home_country;
    const bool shown = country && (country != m_home_country || m_settings.flags == "Always");
    return shown ? zones::flag_emoji(*country) : std::string();
}

const ViewPrefs::Subscription* ViewPrefs::find_calendar(core::CalendarId id) const
{
    const auto found = std::ranges::find(m_calendars, id, &Subscription::id);
    return found == m_calendars.end() ? nullptr : &*found;
}

ViewPrefs view_prefs(store::Store& store, const core::Now& now)
{
    // This local outlives the construction of the result, so the records stay available while the
    // constructor copies names and colors out of them.
    const auto calendars = store.lock_calendars();
    return {now, store.settings(), store.sync_state(), calendars.records()};
}

} // namespace tavix::commands
