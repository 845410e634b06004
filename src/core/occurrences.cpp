/*
 * Works out when an item's occurrences start and end by stepping its rule on from `due`.
 * `step_occurrence` gives the raw starts, from which skipped dates are dropped and which the count
 * and end date cut short. `Occurrences` keeps the state of such a walk for `next_occurrence` and
 * `last_start`, while `starts_between` and `is_last_occurrence` step with `next_unskipped` and
 * apply the limits themselves.
 */
#include "core/occurrences.h"

#include "core/stepping.h"

#include <algorithm>
#include <limits>

namespace tavix::core {

namespace {

constexpr std::int64_t unlimited = std::numeric_limits<std::int64_t>::max();

std::int64_t allowed_count(const Item& item)
{
    return item.times ? *item.times : unlimited;
}

/// An item's skipped dates during one search. A scan is fastest for the usual one or two questions, but a
/// subscribed calendar can skip a hundred thousand days in a row.
class SkippedDates {
public:
    explicit SkippedDates(const Item& item)
        : m_dates(item.skip)
    {}

    bool contain(DateTime start)
    {
        // The first 16 questions scan the list as it is; later ones search a copy sorted once.
        constexpr int most_scans = 16;
        if (m_scans < most_scans) {
            ++m_scans;
            return std::ranges::find(m_dates, Date(start)) != m_dates.end();
        }
        if (m_sorted.empty()) {
            m_sorted = m_dates;
            std::ranges::sort(m_sorted);
        }
        return std::ranges::binary_search(m_sorted, Date(start));
    }

private:
    const std::vector<Date>& m_dates;
    std::vector<Date> m_sorted;
    int m_scans = 0;
};

bool is_past_end(const Item& item, DateTime start)
{
    // Only dates are compared, so a start late on `end_date` itself still belongs to the series.
    return item.end_date && Date(start) > *item.end_date;
}

/// How many starts lie before `time` when `end_date` and `skip` are ignored; at most `times`.
std::int64_t starts_before(const Item& item, DateTime time)
{
    // The 1 is `due` itself. Steps are counted up to `time - 1`, so a start exactly at `time` is
    // left out.
    return time > item.due ? 1 + count_steps(item, time - 1, allowed_count(item) - 1) : 0;
}

/// The last occurrence of a series that has none from `end` on, found by halving.
DateTime last_start(const Item& item, DateTime end)
{
    auto last = Occurrences(item, item.due).next().value_or(item.due);
    // `last` stays a real start and nothing starts from `end` on. For daily midnights on the 1st
    // to 10th with `end` on the 11th, `last` goes from the 1st to the 7th, then the 10th, where no
    // later start is found.
    while (const auto later = Occurrences(item, last + 1).next()) {
        const auto middle = *later + (end - *later) / 2;
        const auto found = Occurrences(item, middle).next();
        last = found.value_or(*later);
        if (!found) {
            end = middle;
        }
    }
    return last;
}

} // namespace

Span first_span(const Item& item)
{
    // An end before the start is raised to it, so a span is never negative.
    const auto end = std::max(item.due, item.event ? item.event->end.value_or(item.due) : item.due);
    if (item.is_all_day()) {
        return {Date(item.due), Date(end) + 1};
    }
    return {item.due, end};
}

Span occurrence_span(const Item& item, DateTime start)
{
    if (start == item.due) {
        return first_span(item);
    }
    if (item.is_all_day()) {
        start = Date(start);
    }
    // Later occurrences take the first one's length in clock seconds.
    return {start, start + first_span(item).seconds()};
}

std::optional<DateTime> next_unskipped(const Item& item, DateTime after)
{
    SkippedDates skipped(item);
    auto start = step_occurrence(item, after);
    while (start && skipped.contain(*start)) {
        start = step_occurrence(item, *start);
    }
    return start;
}

Occurrences::Occurrences(const Item& item, DateTime from)
    : m_item(&item)
    , m_after(from - 1)
    , m_left(item.times ? *item.times - starts_before(item, from) : unlimited)
{}

std::optional<DateTime> Occurrences::next()
{
    SkippedDates skipped(*m_item);
    while (m_left > 0) {
        // Stepping only gives starts after `due`, so a walk from before it must hand out `due`
        // first.
        const auto start = m_after < m_item->due ? m_item->due : step_occurrence(*m_item, m_after);
        if (!start || is_past_end(*m_item, *start)) {
            break;
        }
        m_after = *start;
        --m_left;
        if (!skipped.contain(*start)) {
            return start;
        }
    }
    // Once ended, the walk stays ended on further calls.
    m_left = 0;
    return std::nullopt;
}

std::optional<Span> next_occurrence(const Item& item, DateTime time)
{
    const auto own = first_span(item);
    if (!item.repeats() && own.end <= time)
        return std::nullopt;
    // Going back by one length catches an occurrence still running. For a two-hour event at 10:00
    // the walk begins at 8:00; one starting then ends at 10:00 and is passed over, one from 9:00
    // is returned.
    Occurrences walk(item, own.start > time ? item.due : time - own.seconds());
    while (const auto start = walk.next()) {
        if (const auto span = occurrence_span(item, *start); span.end > time) {
            return span;
        }
    }
    return std::nullopt;
}

DateTime occurrence_start(const Item& item, DateTime now)
{
    if (!item.is_event()) {
        return item.due;
    }
    if (const auto span = next_occurrence(item, now)) {
        return span->start;
    }
    // The extra second keeps an event without length that starts exactly at `now` within the
    // search.
    return item.repeats() ? last_start(item, now + 1) : item.due;
}

std::vector<DateTime> starts_between(const Item& item, DateTime from, DateTime to, DateTime now)
{
    std::vector<DateTime> starts;
    if (from <= item.due && item.due < to) {
        starts.push_back(item.due);
    }
    if (!item.repeats() || item.status == Status::Done) {
        return starts;
    }
    // What is left of a count is spent from now on, whether or not the range shows it.
    auto after = item.times ? now : std::max(now, from - 1);
    // `due` has used one of the count: with `times` 3, at most two more follow.
    for (auto left = allowed_count(item) - 1; left > 0; --left) {
        const auto start = next_unskipped(item, after);
        if (!start || *start >= to || is_past_end(item, *start)) {
            break;
        }
        if (*start >= from) {
            starts.push_back(*start);
        }
        after = *start;
    }
    return starts;
}

std::int64_t count_before(const Item& item, DateTime time)
{
    // The limit is the midnight after `end_date`, so starts on that day count.
    return starts_before(item, item.end_date ? std::min<DateTime>(time, *item.end_date + 1) : time);
}

bool is_last_occurrence(const Item& item, DateTime time)
{
    if (allowed_count(item) < 2) {
        return true;
    }
    const auto next = next_unskipped(item, time);
    return !next || is_past_end(item, *next);
}

} // namespace tavix::core
