#pragma once

#include "core/clocks.h"
#include "store/calendar.h"
#include "store/item_entry.h"
#include "store/label.h"
#include "store/settings.h"
#include "store/sync_state.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::store {
class Store;
}

namespace tavix::commands {

using Entries = std::span<const store::ItemEntry>;

/// All that a view depends on beside the items, read once so that its parts agree. What a view builds
/// borrows texts from this and from the items, and must be written out while both are there.
class ViewPrefs {
public:
    /// How an item is marked: by its subscribed calendar, or else by its label.
    struct Look {
        std::string_view calendar;
        std::string_view color;
        /// Empty for the built-in label.
        std::string_view label;
        core::LabelId label_id;
        bool tint = false;
    };

    ViewPrefs(const core::Now& now, store::Settings settings, std::shared_ptr<const store::State> sync_state,
              std::span<const store::Calendar> calendars);

    const core::Now& now() const { return m_now; }
    DateTime local_now() const { return m_local_now; }
    Date today() const { return Date(m_local_now); }

    /// How many days after today the PC's clock shows that date: a day that it skips whole is not counted.
    std::int64_t days_ahead(Date date) const;

    /// Now on the item's clock.
    DateTime now_for(const core::Item& item) const;

    /// A time of the item on the PC's clock.
    DateTime local_time(const core::Item& item, DateTime time) const { return core::to_local_time(item, time, m_now); }

    const store::Settings& settings() const { return m_settings; }
    const store::State& sync_state() const { return *m_sync_state; }
    const std::vector<store::Label>& labels() const { return m_labels; }

    Look look_of(const store::ItemEntry& entry) const;

    /// Whether the user has taken that calendar's events out of the List.
    bool is_hidden(core::CalendarId calendar) const;

    /// The received share that the item came from, or null.
    const store::ShareKey* share_of(const core::Item& item) const;

    /// The flag of the item's country; empty for the country that the PC is in, unless flags always show.
    std::string flag_text(const core::Item& item) const;

private:
    struct Subscription {
        core::CalendarId id;
        std::string name;
        std::string color;
        bool hidden = false;
    };

    const Subscription* find_calendar(core::CalendarId id) const;

    core::Now m_now;
    DateTime m_local_now;
    /// The days that the PC's clock skips whole, from today on as far as the List's sections reach.
    std::vector<Date> m_days_skipped;
    store::Settings m_settings;
    std::shared_ptr<const store::State> m_sync_state;
    std::vector<store::Label> m_labels;
    std::vector<Subscription> m_calendars;
    std::optional<std::string> m_home_country;
};

/// Reads the settings, the sync state and the subscribed calendars as they are now.
ViewPrefs view_prefs(store::Store& store, const core::Now& now);

} // namespace tavix::commands
