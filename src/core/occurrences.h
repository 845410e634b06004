#pragma once

#include "core/item.h"

#include <cstdint>
#include <optional>
#include <vector>

// An item's occurrences: its rule's starts, cut by `times` and `end_date`, without the `skip` dates.
// `due` is always the first. Every time here is on the item's own clock.
namespace tavix::core {

/// When one occurrence starts and ends. A reminder ends as it starts.
struct Span {
    DateTime start;
    DateTime end;

    std::int64_t seconds() const { return end - start; }
    bool operator==(const Span&) const = default;
};

/// The item's own span. An all-day event runs from midnight to the midnight after its last day.
Span first_span(const Item& item);

/// The span of the occurrence that starts at `start`.
Span occurrence_span(const Item& item, DateTime start);

/// The rule's first start after both `after` and `due` whose date is not skipped. Heeds neither
/// `times` nor `end_date`.
std::optional<DateTime> next_unskipped(const Item& item, DateTime after);

/// Walks the starts of an item's occurrences, from the first at or after a time. The item must
/// outlive the walk.
///
///     Occurrences walk(item, from);
///     while (const auto start = walk.next()) { ... }
class Occurrences {
public:
    Occurrences(const Item& item, DateTime from);
    Occurrences(Item&&, DateTime) = delete;

    std::optional<DateTime> next();

private:
    const Item* m_item;
    /// The next start is the first after this time.
    DateTime m_after;
    /// How many more starts the count allows; skipped dates use it up too.
    std::int64_t m_left;
};

/// The first occurrence that has not ended at `time`; it may have begun.
std::optional<Span> next_occurrence(const Item& item, DateTime time);

/// The start of the current or next occurrence of an event by its clock's readings, or of its last when it is
/// over; a reminder's `due`. The List shows `listed_start`, which also reads times that the clock skips.
DateTime occurrence_start(const Item& item, DateTime now);

/// The starts in [from, to) that are still to be done: `due`, then the rule's starts after `now`.
std::vector<DateTime> starts_between(const Item& item, DateTime from, DateTime to, DateTime now);

/// How many occurrences start before `time`, those on skipped dates included.
std::int64_t count_before(const Item& item, DateTime time);

/// Whether the series has nothing after `time`: it does not repeat, its count is down to one, or its
/// next start would lie past `end_date`.
bool is_last_occurrence(const Item& item, DateTime time);

} // namespace tavix::core
