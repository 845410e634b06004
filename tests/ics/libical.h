/*
 * Lists the first starts of a repeating item twice, once from libical's iterator and once from
 * ours, as clock times of one type and up to the same count, so that a test can compare the two
 * lists directly.
 */
#pragma once

#include "base/civil_time.h"
#include "core/occurrences.h"
#include "ics/stamps.h"

#include <libical/ical.h>

#include <memory>
#include <vector>

// libical is the independent reader that ours is held against.

namespace tavix::test {

// Bounds both lists, as a rule without an end would never stop.
inline constexpr std::size_t compared_starts = 40;

inline DateTime from_libical(const icaltimetype& time)
{
    // The zone is dropped, so only clock times are compared.
    return DateTime(time.year, time.month, time.day, time.hour, time.minute, time.second);
}

/// The first starts that libical finds for a rule.
inline std::vector<DateTime> libical_starts(const icalrecurrencetype& rule, const icaltimetype& start)
{
    const std::unique_ptr<icalrecur_iterator, decltype(&icalrecur_iterator_free)> walk(
        icalrecur_iterator_new(rule, start), icalrecur_iterator_free);
    std::vector<DateTime> starts;
    // A null iterator leaves the list empty.
    while (walk && starts.size() < compared_starts) {
        const auto next = icalrecur_iterator_next(walk.get());
        if (icaltime_is_null_time(next))
            break;
        starts.push_back(from_libical(next));
    }
    return starts;
}

inline std::vector<DateTime> our_starts(const core::Item& item)
{
    core::Occurrences walk(item, item.due);
    std::vector<DateTime> starts;
    for (auto next = walk.next(); next && starts.size() < compared_starts; next = walk.next())
        starts.push_back(*next);
    return starts;
}

} // namespace tavix::test
