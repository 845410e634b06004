/*
 * Keeps the list of subscribed calendars and the events they bring in step with the feeds, the
 * copies on disk and the alert windows. A new address gets its record first and is then fetched by
 * the same path as a later refresh, and the record is taken out again if that fails. A refresh
 * downloads with no lock held, then puts the result in under the locks. Where several locks are
 * held at once, the order is the copies mutex, the item list, then the calendar list; another
 * order could deadlock. Changes are saved while the calendar list is still locked, and the emitted
 * events follow once it is released.
 */
#include "calendars/subscriptions.h"

#include "base/civil_text.h"
#include "base/files.h"
#include "base/log.h"
#include "base/text.h"
#include "calendars/address.h"
#include "calendars/merge.h"
#include "calendars/schedule.h"
#include "desktop/events.h"
#include "labels/system_texts.h"
#include "labels/translate.h"
#include "store/store.h"

#include <algorithm>

namespace tavix::calendars {
namespace {

using core::CalendarId;
using store::Calendar;

std::string next_color(const std::vector<Calendar>& calendars)
{
    std::vector<std::string> shown;
    for (const auto& calendar : calendars)
        shown.push_back(calendar.shown_color());
    return store::next_color(shown);
}

// One above the highest id in use, so ids 1 and 4 give 5, and an empty list gives 1. Once the
// highest is removed its id is given out again, which is why take_in compares the address as well.
CalendarId next_id(const std::vector<Calendar>& calendars)
{
    return CalendarId(calendars.empty() ? 1 : std::ranges::max_element(calendars, {}, &Calendar::id)->id.value + 1);
}

/// Whether a calendar is the one at that address: its own, or the one it has moved to for good.
bool is_at(const Calendar& calendar, std::string_view address)
{
    return same_calendar(calendar.url, address) || (calendar.moved_to && same_calendar(*calendar.moved_to, address));
}

// The error's text may hold the full address, so where the address can be parsed the log gets just
// its host instead.
void log_failure(const Calendar& calendar, const Error& error)
{
    const auto host = address_host(calendar.url);
    const auto url = check_address(calendar.url);
    log::commands.error("calendar {} ({}): {}", calendar.id, host,
                        url ? text::replace_all(error.text, without_password(*url), host) : error.text);
}

// Needs both lists locked, and keep_copy to have run before it: a copy that couldn't be written
// has had its validators dropped, and the record must not get them back.
void adopt(store::ItemList& items, Calendar& calendar, Fetched fetched, const core::Now& now)
{
    calendar.etag = fetched.download.validators.etag;
    calendar.last_modified = fetched.download.validators.last_modified;
    calendar.copy_digest =
        calendar.etag || calendar.last_modified ? std::optional(copy_digest(fetched.download.text)) : std::nullopt;
    calendar.every = fetched.parsed.refresh_minutes;
    calendar.moved_to = fetched.download.moved_to;
    // Only an empty name is filled, so a name once set outlasts a later change of the feed's own.
    if (calendar.name.empty())
        calendar.name = fetched.parsed.calendar_name.value_or(address_host(calendar.url));

    auto& events = fetched.parsed.event_items;
    // With the same events, the entries and the record's alert maps stay as they are.
    if (holds_events(items, calendar.id, events))
        return;
    log::commands.info("calendar {} ({}): {} events", calendar.id, address_host(calendar.url), events.size());
    apply_events(items, calendar, std::move(events), now);
}

} // namespace

Subscriptions::Subscriptions(store::Store& store, const desktop::Events& events, std::function<core::Now()> now,
                             std::function<void(ItemNumber)> close_alert)
    : m_store(store)
    , m_events(events)
    , m_now(std::move(now))
    , m_close_alert(std::move(close_alert))
{}

void Subscriptions::load_cached()
{
    const auto now = m_now();
    auto items = m_store.lock_items();
    auto calendars = m_store.lock_calendars();
    // apply_events rewrites the alert maps in the records, so the list is compared with this
    // snapshot and saved only if something differs.
    const auto before = calendars.records();
    for (auto& calendar : calendars) {
        const auto copy = cached_copy(m_store, calendar.id);
        if (!copy)
            continue;
        if (auto parsed = ics::parse_calendar(*copy, now)) {
            log::commands.info("calendar {}: {} events", calendar.name, parsed->event_items.size());
            apply_events(items, calendar, std::move(parsed->event_items), now);
        }
    }
    if (calendars.records() != before)
        (void)save(calendars);
}

Result<void> Subscriptions::subscribe(std::string_view typed_url)
{
    const auto id = TRY(add_record(text::trim(typed_url)));
    if (const auto fetched = refresh(id); !fetched) {
        // Only a fetch that failed at its save has shown events.
        const bool had_events = !holds_events(m_store.lock_items(), id, {});
        (void)remove(id);
        if (had_events)
            m_events.emit("changed");
        m_events.emit("calendars");
        return fail(labels::trf("Couldn't subscribe: {0}.", labels::Reason{fetched.error().text}));
    }
    // The permanent move is known only after the fetch, so add_record can't catch this: a typed
    // address B may turn out to lead to A, which is already in the list.
    if (moved_to_another(id)) {
        (void)remove(id);
        announce();
        return fail(labels::tr("You're subscribed to that calendar already."));
    }
    log::commands.info("subscribe: {} at {}", m_store.lock_calendars().name_of(id), address_host(typed_url));
    return {};
}

Result<void> Subscriptions::unsubscribe(CalendarId id)
{
    // Read before the removal, since the record that holds the name goes with it.
    const auto name = m_store.lock_calendars().name_of(id);
    auto removed = remove(id);
    log::commands.info("unsubscribe: {}", name);
    announce();
    return removed;
}

Result<void> Subscriptions::refresh(CalendarId id)
{
    // A copy, so that no list stays locked during the download.
    std::optional<Calendar> calendar;
    if (const auto calendars = m_store.lock_calendars(); const auto* found = calendars.find(id))
        calendar = *found;
    if (!calendar)
        return fail(labels::tr("That calendar has been removed."));

    std::unique_lock fetching(m_fetching_mutex);
    // The same id may be in here more than once when refreshes overlap; erasing by this iterator
    // takes out just this call's mark.
    const auto mark = m_fetching.insert(id);
    fetching.unlock();
    auto outcome = take_in(*calendar, fetch(m_store, *calendar, m_now()));
    fetching.lock();
    m_fetching.erase(mark);
    fetching.unlock();
    announce();
    return outcome;
}

void Subscriptions::refresh_due()
{
    const auto now = core::local_now(m_now());
    // Read and cleared in one step before the list is gone through, so a request that comes in
    // during this pass is kept for the next.
    const bool retry_failed = m_retry_failed.exchange(false);
    // The ids are gathered first because refresh locks the calendar list itself.
    std::vector<CalendarId> due;
    for (const auto& calendar : m_store.lock_calendars()) {
        if (calendar_is_due(calendar, now) || (retry_failed && calendar.error))
            due.push_back(calendar.id);
    }
    for (const auto id : due) {
        // The lock ends with this if statement, before refresh takes the same mutex.
        if (const std::scoped_lock fetching(m_fetching_mutex); m_fetching.contains(id))
            continue;
        (void)refresh(id); // Its record holds the failure.
    }
}

void Subscriptions::retry_failed()
{
    // Set before the signal is raised, so that a pass it starts finds the flag.
    m_retry_failed = true;
    m_store.wake_calendars().raise();
}

Result<void> Subscriptions::set_listed(CalendarId id, bool listed)
{
    auto saved = change_record(id, [&](Calendar& calendar) { calendar.hidden = !listed; });
    m_events.emit("changed");
    return saved;
}

Result<void> Subscriptions::set_color(CalendarId id, const std::string& color)
{
    auto saved = change_record(id, [&](Calendar& calendar) { calendar.color = color; });
    announce();
    return saved;
}

void Subscriptions::announce() const
{
    m_events.emit("changed");
    m_events.emit("calendars");
}

Result<CalendarId> Subscriptions::add_record(std::string_view typed_url)
{
    TRY(check_address(typed_url));
    auto calendars = m_store.lock_calendars();
    auto& records = calendars.records();
    if (std::ranges::any_of(records, [&](const Calendar& calendar) { return is_at(calendar, typed_url); }))
        return fail(labels::tr("You're subscribed to that calendar already."));

    const auto id = next_id(records);
    records.push_back({.id = id, .url = std::string(typed_url), .color = next_color(records)});
    if (const auto saved = save(calendars); !saved) {
        // The list has been locked since the push, so the last record is still the one added here.
        records.pop_back();
        return fail(labels::trf("Couldn't subscribe: {0}.", labels::Reason{labels::system_text(saved.error())}));
    }
    return id;
}

bool Subscriptions::moved_to_another(CalendarId id)
{
    const auto calendars = m_store.lock_calendars();
    const auto* calendar = calendars.find(id);
    return calendar && calendar->moved_to && std::ranges::any_of(calendars, [&](const Calendar& other) {
               // The calendar itself matches its own moved_to, so it has to be left out.
               return other.id != id && is_at(other, *calendar->moved_to);
           });
}

namespace {

/// A change of the list that couldn't be saved, in a sentence with what the person can do about it.
Result<void> told(Result<void> saved)
{
    if (saved)
        return {};
    const auto reason = labels::system_text(saved.error());
    return fail(files::is_out_of_room(saved.error())
                    ? labels::trf("The subscribed calendars couldn't be saved ({0}). Check that the disk isn't full, "
                                  "then try again.",
                                  reason)
                    : labels::trf("The subscribed calendars couldn't be saved ({0}). Check that Tavix may write to "
                                  "its data folder, then try again.",
                                  reason));
}

} // namespace

Result<void> Subscriptions::remove(CalendarId id)
{
    // Held across the record and the file, so that take_in can't find the record present and then
    // write a copy after this has deleted it.
    const std::scoped_lock lock(m_copies_mutex);
    auto items = m_store.lock_items();
    auto calendars = m_store.lock_calendars();
    // Checked before anything is changed: on failure the events and the copy stay.
    TRY(calendars.readable());
    std::erase_if(calendars.records(), [id](const Calendar& calendar) { return calendar.id == id; });
    // Must be read before the events go, as their numbers can't be found afterwards.
    const auto alerting = alerting_events(items, id);
    remove_events(items, id);
    close_gone_alerts(items, id, alerting);
    (void)files::remove(m_store.cache_path(id));
    return told(save(calendars));
}

// An id that isn't in the list changes nothing, and the result is still that of the save.
Result<void> Subscriptions::change_record(CalendarId id, const std::function<void(Calendar&)>& change)
{
    auto calendars = m_store.lock_calendars();
    for (auto& calendar : calendars) {
        if (calendar.id == id)
            change(calendar);
    }
    return told(save(calendars));
}

Result<void> Subscriptions::save(store::CalendarList& calendars)
{
    auto saved = calendars.save();
    if (!saved)
        log::calendars.error("calendars: {}", saved.error().text);
    m_store.local_changes().raise();
    return saved;
}

Result<void> Subscriptions::take_in(const Calendar& asked, Result<std::optional<Fetched>> outcome)
{
    // During the download the calendar may have been removed, and its id given to another.
    const auto find_asked = [&](const store::CalendarList& calendars) {
        auto* const found = calendars.find(asked.id);
        return found && found->url == asked.url ? found : nullptr;
    };
    // Null both for a failed fetch and for a calendar that hasn't changed; `outcome` tells the two
    // apart below. It points into `outcome`, so keep_copy's dropping of the validators reaches
    // adopt.
    auto* const fetched = outcome && *outcome ? &**outcome : nullptr;

    const std::scoped_lock lock(m_copies_mutex);
    if (fetched && find_asked(m_store.lock_calendars()))
        keep_copy(m_store, asked.id, *fetched);

    const auto now = m_now();
    auto items = m_store.lock_items();
    auto calendars = m_store.lock_calendars();
    // Looked up again because the lock of the first check was released at once, and that check is
    // skipped when nothing was fetched.
    auto* const calendar = find_asked(calendars);
    if (!calendar)
        return fail(labels::tr("That calendar has been removed."));

    // Set for failures too, as calendar_is_due counts its wait from here: 15 minutes after an
    // error, otherwise the calendar's own interval.
    calendar->tried = iso_date_time(core::local_now(now));
    // A failure leaves the events, validators and `synced` alone, so what the last good fetch
    // brought stays listed.
    if (!outcome) {
        log_failure(asked, outcome.error());
        calendar->error = outcome.error().text;
        (void)save(calendars);
        return std::unexpected(outcome.error());
    }

    calendar->error.reset();
    calendar->synced = calendar->tried;
    if (fetched) {
        const auto alerting = alerting_events(items, asked.id);
        adopt(items, *calendar, std::move(*fetched), now);
        close_gone_alerts(items, asked.id, alerting);
    }
    // If this fails, the events are in the item list already; subscribe looks for that case when
    // it undoes its record.
    return save(calendars);
}

// Closes the windows of alerts that were up before a change and no longer are: with 3 and 7 before
// and 7 after, it closes 3. This works because apply_events carries an event's number over to its
// new entry. The callback runs while the caller holds its locks on both lists.
void Subscriptions::close_gone_alerts(const store::ItemList& items, CalendarId id,
                                      const std::vector<ItemNumber>& alerting_before) const
{
    const auto alerting = alerting_events(items, id);
    for (const auto number : alerting_before) {
        if (std::ranges::count(alerting, number) == 0)
            m_close_alert(number);
    }
}

} // namespace tavix::calendars
