// The arithmetic must give what a plain walk from `due` gives, whatever the rule.

#include "core/day_rules.h"
#include "core/occurrences.h"
#include "support/items.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

namespace tavix::core {
namespace {

// Draws whole items at random from one generator, which starts from its default seed, so a failing
// rule comes back on the next run of the same build.
class RandomRules {
public:
    // Gives 0 to limit - 1. The limit must be above zero, since a remainder by zero is undefined.
    int below(std::int64_t limit) { return static_cast<int>(m_random() % limit); }

    Item next()
    {
        Item item;
        item.event.emplace();
        // The first start lies on a quarter of an hour, within 1000 days from the start of 2023.
        item.due = at_time(Date(2023, 1, 1) + below(1000), TimeOfDay(below(24), 15 * below(4)));
        // The draw gives 1 to 6, so the repeat whose value is 0 never comes up.
        item.repeat = static_cast<Repeat>(1 + below(6));
        item.interval = 1 + below(item.repeat == Repeat::Hourly ? 23 : 4);
        // The three draws may coincide, so the rule then names one to three different weekdays.
        if (below(3) > 0)
            item.days = {Weekday::Sunday + below(7), Weekday::Sunday + below(7), Weekday::Sunday + below(7)};
        // The window opens at 11:59 at the latest and closes at 12:00 at the earliest, so it is
        // never reversed.
        if (below(2) > 0)
            item.hours = {TimeOfDay(below(12), below(60)), TimeOfDay(12 + below(12), 0)};
        item.weekend = static_cast<Weekend>(below(3));
        item.month_day = 1 + below(31);
        if (below(3) > 0)
            item.nth = day_rule();
        while (below(2) > 0)
            item.also.push_back(day_rule());
        if (below(2) > 0)
            item.times = 1 + below(60);
        // The end date may be the day of `due` itself but never lies before it, which keeps at
        // least one start in the walk.
        if (below(3) == 0)
            item.end_date = Date(item.due) + below(200);
        // Skipped dates may repeat, and may fall on days that have no start at all.
        while (below(3) > 0)
            item.skip.push_back(Date(item.due) + below(30));
        return item;
    }

private:
    NthDay day_rule()
    {
        NthDay rule{.day = static_cast<Day>(below(9)), .month = 1 + below(12)};
        // Numbers that some months lack are wanted here, such as a 31st or a fifth Monday.
        rule.n = below(4) == 0 ? NthDay::last : 1 + below(rule.day == Day::Day ? 31 : 5);
        // Only rules on a weekday get an offset, from -7 to 7 days, which can carry the result
        // into a neighbouring month.
        rule.offset = as_weekday(rule.day) ? below(15) - 7 : 0;
        return rule;
    }

    std::mt19937 m_random;
};

/// The starts that the rule gives one day, or one period of months that begins with that day.
std::vector<DateTime> starts_of_day(const Item& item, Date day)
{
    const Date first(item.due);
    const auto at_due_time = [&](Date date) { return at_time(date, time_of(item.due)); };
    std::vector<DateTime> starts;
    if (counts_months(item.repeat)) {
        const auto months = item.interval * (item.repeat == Repeat::Yearly ? months_per_year : 1);
        // All starts of a period are credited to its first day. A yearly rule with interval 2 has
        // periods of 24 months, so 23 of every 24 months give nothing.
        if (day.day() == 1 && (Month(day) - anchor_month(item)) % months == 0)
            std::ranges::transform(month_days(item, Month(day)), std::back_inserter(starts), at_due_time);
    } else if (!is_rule_day(item, day)) {
        return {};
    } else if (item.repeat == Repeat::Hourly && item.hours) {
        // With a window the steps begin afresh each day, and both ends count: from 8:30 to 17:00
        // every 4 hours gives 8:30, 12:30 and 16:30.
        for (auto time = at_time(day, item.hours->from); time <= at_time(day, item.hours->to);
             time += item.interval * seconds_per_hour)
            starts.push_back(time);
    } else if (item.repeat == Repeat::Hourly) {
        // Without a window the steps run on across midnight. Every 5 hours from 22:15 gives 3:15,
        // 8:15, 13:15, 18:15 and 23:15 on the next day.
        for (int hour = 0; hour < hours_per_day; ++hour) {
            const auto time = at_time(day, TimeOfDay(hour, item.due.minute()));
            if ((time - item.due) % (item.interval * seconds_per_hour) == 0)
                starts.push_back(time);
        }
    } else {
        // Weeks are counted between week starts, not in spans of seven days from `due`, so the
        // first day of the week decides which days share a week.
        const auto units = item.repeat == Repeat::Daily ? day - first : (week_start(day) - week_start(first)) / 7;
        if (item.repeat == Repeat::Weekdays || units % item.interval == 0)
            starts.push_back(at_due_time(day));
    }
    return starts;
}

/// Every start before `end` that the count and the end date allow, skipped ones included.
std::vector<DateTime> walked_starts(const Item& item, Date end)
{
    // Starts of a period of months can lie well away from the day that they are credited to, so
    // the walk goes 400 days, more than a year, beyond both ends. What is too early or too late is
    // cut off below.
    const int margin = counts_months(item.repeat) ? 400 : 0;
    // `due` counts as a start even where the rule would not give it. The set also sorts the starts
    // and merges those that two day rules share.
    std::set<DateTime> all{item.due};
    for (auto day = Date(item.due) - margin; day < end + margin; ++day) {
        for (const auto start : starts_of_day(item, day))
            all.insert(start);
    }
    // The end date is inclusive, so the limit is the midnight after it.
    const auto limit = item.end_date ? std::min(end, *item.end_date + 1) : end;
    std::vector starts(all.find(item.due), all.lower_bound(limit));
    // The count applies from `due` on and includes skipped starts. Since it is at least 1, the
    // result is never empty, and the test relies on that when it picks a start.
    starts.resize(std::min<std::size_t>(starts.size(), item.times.value_or(starts.size())));
    return starts;
}

void compare_at(const Item& item, const std::vector<DateTime>& walked, DateTime time, Date end)
{
    SCOPED_TRACE(time);
    // Counts the starts strictly before `time`, with the skipped ones among them.
    EXPECT_EQ(count_before(item, time), std::ranges::lower_bound(walked, time) - walked.begin());

    auto happening = walked;
    // A skipped date takes away all starts of that day, which can be several for an hourly rule.
    std::erase_if(happening, [&](DateTime start) { return std::ranges::count(item.skip, Date(start)) > 0; });
    const auto found = Occurrences(item, time).next();
    // The walk knows nothing from `end` on. If it has no start left, one that was found must lie
    // at or after `end`; if none was found, the last start that happens is expected, or `due` when
    // all are skipped.
    if (const auto expected = std::ranges::lower_bound(happening, time); expected != happening.end())
        EXPECT_EQ(found, *expected);
    else if (found)
        EXPECT_GE(*found, end);
    else
        EXPECT_EQ(occurrence_start(item, time), happening.empty() ? item.due : happening.back());
}

TEST(Stepping, EqualsAPlainWalkOnRandomRules)
{
    RandomRules random;
    // Stops after the first round that fails, so the output shows a single rule.
    for (int round = 0; round < 600 && !HasFailure(); ++round) {
        set_first_day_of_week(Weekday::Sunday + random.below(7));
        const auto item = random.next();
        SCOPED_TRACE(json::to_text(item));
        // Yearly rules reach an interval of 4, and 1500 days are a little more than four years, so
        // the span goes past one whole period.
        const auto end = Date(item.due) + (counts_months(item.repeat) ? 1500 : 250);
        const auto walked = walked_starts(item, end);
        for (int probe = 0; probe < 5; ++probe) {
            compare_at(item, walked, item.due + random.below(DateTime(end) - item.due), end);
            // Probes a start exactly and one second to either side, where a wrong comparison would
            // show.
            compare_at(item, walked, walked[random.below(std::ssize(walked))] + (random.below(3) - 1), end);
        }
    }
    // The setting outlives the test, so later tests get Sunday back.
    set_first_day_of_week(Weekday::Sunday);
}

} // namespace
} // namespace tavix::core
