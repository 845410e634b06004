/*
 * Turns the text of a recurrence rule into a Rule and answers questions about the days it picks.
 * parse_rule splits the text into a map of parts, turns down the whole rule if a key is not
 * expected, then reads the parts one by one. The frequency and the end stay views into the text
 * passed in, so that text must outlive the Rule.
 */
#include "ics/rule.h"

#include "base/text.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <utility>

namespace tavix::ics {
namespace {

constexpr std::array<std::string_view, 9> known_keys{
    "FREQ", "INTERVAL", "COUNT", "UNTIL", "BYDAY", "BYMONTHDAY", "BYMONTH", "BYSETPOS", "WKST",
};

constexpr std::array<std::string_view, 3> time_of_day_keys{"BYHOUR", "BYMINUTE", "BYSECOND"};

bool is_known(std::string_view key)
{
    return std::ranges::find(known_keys, key) != known_keys.end();
}

/// Reads a part's comma-separated items into `list`. Gives false when one does not read.
template <typename T>
bool read_list(std::optional<std::string_view> part, std::optional<T> (*parse)(std::string_view), std::vector<T>& list)
{
    if (!part)
        return true;
    for (const auto piece : text::split(*part, ',')) {
        const auto item = parse(piece);
        if (!item)
            return false;
        list.push_back(*item);
    }
    return true;
}

} // namespace

bool Rule::on_work_days() const
{
    std::bitset<days_per_week> weekdays;
    for (const auto entry : by_day) {
        if (entry.ordinal != 0 || is_weekend(entry.weekday))
            return false;
        weekdays.set(std::to_underlying(entry.weekday));
    }
    // Both tests are needed: MO,MO,TU,WE,TH has five entries but sets four bits, and
    // MO,TU,WE,TH,FR,FR sets five bits but has six entries.
    return by_day.size() == 5 && weekdays.count() == 5;
}

bool Rule::picks_days() const
{
    return !by_day.empty() || !by_month_day.empty() || by_set_position;
}

std::optional<Rule> parse_rule(std::string_view value, TimesOfDay times_of_day)
{
    const auto parts = rule_parts(value);
    const auto is_read = [&](std::string_view key) {
        return is_known(key) || (times_of_day == TimesOfDay::Ignored &&
                                 std::ranges::find(time_of_day_keys, key) != time_of_day_keys.end());
    };
    if (!std::ranges::all_of(parts, is_read, &RuleParts::value_type::first))
        return std::nullopt;

    Rule rule;
    if (!read_list(find_part(parts, "BYDAY"), parse_weekday_entry, rule.by_day) ||
        !read_list(find_part(parts, "BYMONTHDAY"), text::to_number<std::int32_t>, rule.by_month_day) ||
        !read_list(find_part(parts, "BYMONTH"), text::to_number<std::int32_t>, rule.by_month))
        return std::nullopt;

    const auto position = find_part(parts, "BYSETPOS");
    rule.by_set_position = position.and_then(text::to_number<std::int32_t>);
    // A missing INTERVAL reads as 1, while one that is not a number becomes 0 and fails the check
    // below, as a written 0 does.
    rule.interval = text::to_number<std::int32_t>(find_part(parts, "INTERVAL").value_or("1")).value_or(0);
    if ((position && !rule.by_set_position) || rule.interval < 1)
        return std::nullopt;

    rule.frequency = find_part(parts, "FREQ").value_or("");
    rule.until = find_part(parts, "UNTIL");
    if (const auto first_day = find_part(parts, "WKST")) {
        const auto entry = parse_weekday_entry(*first_day);
        // An unreadable day, or one with an ordinal such as 2MO, clears the Monday default instead
        // of failing the rule.
        rule.week_start = entry && entry->ordinal == 0 ? std::optional(entry->weekday) : std::nullopt;
    }
    // An empty optional compares as less than 1, so an unreadable COUNT and COUNT=0 both leave the
    // count unset.
    if (const auto count = find_part(parts, "COUNT").and_then(text::to_number<std::int32_t>); count >= 1)
        rule.count = count;
    return rule;
}

} // namespace tavix::ics
