/*
 * Sets the bounds that a repeat's day rules and interval must keep.
 */
#include "core/repeat.h"

namespace tavix::core {

bool is_valid_day_rule(const NthDay& rule)
{
    const int highest = rule.day == Day::Day ? 31 : 5;
    // Only a rule for a weekday may be shifted, by up to a week either way; any other needs offset
    // 0.
    const int furthest = as_weekday(rule.day) ? days_per_week : 0;
    return (rule.n == NthDay::last || (rule.n >= 1 && rule.n <= highest)) &&
           (!rule.month || (*rule.month >= 1 && *rule.month <= months_per_year)) && rule.offset >= -furthest &&
           rule.offset <= furthest;
}

std::int32_t max_interval(Repeat kind)
{
    switch (kind) {
    case Repeat::Hourly: return 23;
    case Repeat::Daily: return 9999;
    default: return 99;
    }
}

} // namespace tavix::core
