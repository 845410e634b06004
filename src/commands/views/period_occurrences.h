#pragma once

#include "commands/views/period.h"
#include "commands/views/view_prefs.h"
#include "core/occurrences.h"

#include <vector>

namespace tavix::commands {

/// One occurrence that the calendar shows.
struct Occurrence {
    const store::ItemEntry* entry = nullptr;
    /// Its start on the item's clock.
    DateTime at;
    /// Its start and end on the PC's clock.
    core::Span local;

    const core::Item& item() const { return entry->item; }
    Date first_day() const { return Date(local.start); }
    /// An occurrence that ends at midnight does not touch the day that begins then.
    Date last_day() const { return local.end > local.start ? Date(local.end - 1) : first_day(); }
};

/// The occurrences that touch one day.
struct DayOccurrences {
    /// The all-day ones first, then by start.
    std::vector<const Occurrence*> events;
    /// By time.
    std::vector<const Occurrence*> reminders;
};

/// The occurrences of all items in one period, for which each item is expanded once. Occurrences that tie
/// keep the order of their items.
class PeriodOccurrences {
public:
    PeriodOccurrences(Entries entries, const Period& period, const ViewPrefs& prefs);

    // The days point into the lists of the whole period.
    PeriodOccurrences(const PeriodOccurrences&) = delete;
    PeriodOccurrences& operator=(const PeriodOccurrences&) = delete;

    /// The all-day ones first, then by start.
    const std::vector<Occurrence>& events() const { return m_events; }

    const DayOccurrences& day(std::size_t index) const { return m_days[index]; }

private:
    std::vector<Occurrence> m_events;
    std::vector<Occurrence> m_reminders;
    std::vector<DayOccurrences> m_days;
};

} // namespace tavix::commands
