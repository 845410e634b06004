#pragma once

#include "base/result.h"
#include "calendars/fetch.h"
#include "core/clocks.h"
#include "core/ids.h"
#include "store/item_entry.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace tavix::desktop {
class Events;
}

namespace tavix::store {
class CalendarList;
class ItemList;
} // namespace tavix::store

namespace tavix::calendars {

/// The subscribed calendars: their records, their cached copies and their events in the item list.
///
/// Any thread may call it, holding none of the store's locks. Fetching blocks the caller, but holds no
/// lock while it waits. A change whose save fails is answered as an error, and stays in memory.
class Subscriptions {
public:
    /// `close_alert` closes an event's alert window. It is called under the item lock, so it may only post its work.
    Subscriptions(store::Store& store, const desktop::Events& events, std::function<core::Now()> now,
                  std::function<void(ItemNumber)> close_alert);

    /// Puts the events of the cached copies into the item list, once, at start.
    void load_cached();

    /// Adds a calendar and fetches it. It is kept only when that works.
    Result<void> subscribe(std::string_view typed_url);
    Result<void> unsubscribe(core::CalendarId id);

    /// Fetches a calendar now and records how that went. After a failure its events stay as they were.
    Result<void> refresh(core::CalendarId id);
    void refresh_due();
    /// The way to the network has changed, as when the proxy in Settings does: the next `refresh_due` tries again the
    /// calendars whose last fetch failed, without waiting for their time.
    void retry_failed();

    Result<void> set_listed(core::CalendarId id, bool listed);
    Result<void> set_color(core::CalendarId id, const std::string& color);

    /// Tells the pages that the calendars and their events may have changed.
    void announce() const;

private:
    Result<core::CalendarId> add_record(std::string_view typed_url);
    /// Whether the calendar's address sent its first fetch on for good to a calendar subscribed to already.
    bool moved_to_another(core::CalendarId id);
    Result<void> remove(core::CalendarId id);
    Result<void> change_record(core::CalendarId id, const std::function<void(store::Calendar&)>& change);
    Result<void> save(store::CalendarList& calendars);
    Result<void> take_in(const store::Calendar& asked, Result<std::optional<Fetched>> outcome);
    /// An alert of an event that its feed no longer gives, or whose calendar is gone, has nothing left to answer.
    void close_gone_alerts(const store::ItemList& items, core::CalendarId id,
                           const std::vector<ItemNumber>& alerting_before) const;

    store::Store& m_store;
    const desktop::Events& m_events;
    const std::function<core::Now()> m_now;
    const std::function<void(ItemNumber)> m_close_alert;

    std::atomic<bool> m_retry_failed = false;
    /// The calendars being fetched right now, once for each fetch: the timed round leaves them to it, as a slow server
    /// would otherwise be asked twice.
    std::mutex m_fetching_mutex;
    std::multiset<core::CalendarId> m_fetching;
    /// Keeps a cached copy, its validators and its events in step. Taken before the store's locks.
    std::mutex m_copies_mutex;
};

} // namespace tavix::calendars
