#include "ics/zone_writer.h"

#include "core/day_rules.h"
#include "ics/rule_parts.h"
#include "ics/stamps.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <map>

namespace tavix::ics {
namespace {

/// The fewest years of changes that are written as yearly rules: a whole round of weekdays and leap
/// years, in which a rule's change falls on every day that it can. The zone is looked at for as many
/// years past those that a calendar needs, to tell its rules from changes that only look alike.
constexpr int fewest_rule_years = 28;
/// Before the earliest changes of any zone.
constexpr int before_every_change = 1800;

/// One change of a zone's clocks.
struct Change {
    /// The clocks' reading just before it, at which its observance starts.
    DateTime local;
    int from = 0;
    int to = 0;
    bool summer = false;
};

/// What a yearly rule keeps of a change: all but its year and its day of the month.
struct Slot {
    int from = 0;
    int to = 0;
    bool summer = false;
    int month = 0;
    Weekday weekday = Weekday::Sunday;
    TimeOfDay time;

    bool operator==(const Slot&) const = default;
};

Slot slot_of(const Change& change)
{
    const Date day(change.local);
    return {change.from, change.to, change.summer, day.month(), weekday_of(day), time_of(change.local)};
}

int year_of(const Change& change)
{
    return static_cast<int>(change.local.year());
}

/// The fewest days that a month has in any year.
int fewest_days(int month)
{
    return core::days_in_month(Month(2001, month));
}

/// A yearly rule's change: its weekday on or after a day of its month, as the zone data's rules are.
Date rule_date(const Slot& slot, int year, int first_day)
{
    const Date from(year, slot.month, first_day);
    return from + days_until(weekday_of(from), slot.weekday);
}

/// The changes in force from the start of the first year to the end of the last: the one before the
/// first year, or the zone's offset then when it has none, and those in the years.
std::vector<Change> changes_of(zones::Zone zone, ZoneYears years)
{
    const auto start = zones::utc_instant(DateTime(years.first, 1, 1, 0, 0, 0));
    const auto end = zones::utc_instant(DateTime(years.last + 1, 1, 1, 0, 0, 0));
    std::vector<Change> changes;
    for (const auto at : zone.changes(zones::utc_instant(DateTime(before_every_change, 1, 1, 0, 0, 0)), end)) {
        const auto from = zone.offset_at(at - std::chrono::seconds(1));
        const auto to = zone.offset_at(at);
        if (from == to)
            continue;
        if (at < start)
            changes.clear();
        changes.push_back({zones::utc_clock(at) + from, from, to, zone.is_summer_time(at)});
    }
    if (changes.empty() || changes.front().local > DateTime(Date(years.first, 1, 1))) {
        const auto offset = zone.offset_at(start);
        changes.insert(changes.begin(),
                       {DateTime(Date(years.first, 1, 1)), offset, offset, zone.is_summer_time(start)});
    }
    return changes;
}

/// The changes of a zone that it makes by the same yearly rules from some year to the last.
struct YearlyRules {
    /// The place in the changes of the first that the rules give.
    std::size_t begin = 0;
    std::vector<Slot> slots;
    /// Of each slot: the day of the month on or after which its weekday comes.
    std::vector<int> first_days;
};

/// The changes of each year, in order.
std::map<int, std::vector<const Change*>> by_year(const std::vector<Change>& changes)
{
    std::map<int, std::vector<const Change*>> years;
    for (const auto& change : changes)
        years[year_of(change)].push_back(&change);
    return years;
}

/// The rules that the zone keeps in the last years, given by the changes of the very last. The years
/// before them whose changes have the same slots keep them too, as long as each change comes on its
/// slot's weekday within the same seven days of the month every year.
std::optional<YearlyRules> yearly_rules(const std::vector<Change>& changes, int last_year)
{
    const auto years = by_year(changes);
    const auto last = years.find(last_year);
    if (last == years.end())
        return std::nullopt;
    YearlyRules rules;
    for (const auto* change : last->second)
        rules.slots.push_back(slot_of(*change));
    const auto keeps_the_slots = [&](const std::vector<const Change*>& of_year) {
        return std::ranges::equal(of_year, rules.slots, {}, [](const Change* change) { return slot_of(*change); });
    };
    int first_year = last_year;
    for (auto year = years.find(first_year - 1);
         year != years.end() && year->first == first_year - 1 && keeps_the_slots(year->second);
         year = years.find(first_year - 1))
        --first_year;

    // The days of a rule are the earliest that it comes to; a year that breaks them ends the rules there.
    for (;;) {
        if (last_year - first_year + 1 < fewest_rule_years)
            return std::nullopt;
        rules.first_days.assign(rules.slots.size(), days_per_week * 5);
        for (int year = first_year; year <= last_year; ++year) {
            for (std::size_t slot = 0; slot < rules.slots.size(); ++slot)
                rules.first_days[slot] =
                    std::min(rules.first_days[slot], static_cast<int>(years.at(year)[slot]->local.day()));
        }
        // A rule's seven days must lie within its month.
        for (std::size_t slot = 0; slot < rules.slots.size(); ++slot) {
            if (rules.first_days[slot] + days_per_week - 1 > fewest_days(rules.slots[slot].month))
                return std::nullopt;
        }
        const auto breaks = [&](int year) {
            const auto& of_year = years.at(year);
            for (std::size_t slot = 0; slot < rules.slots.size(); ++slot) {
                if (rule_date(rules.slots[slot], year, rules.first_days[slot]) != Date(of_year[slot]->local))
                    return true;
            }
            return false;
        };
        int broken = last_year;
        while (broken >= first_year && !breaks(broken))
            --broken;
        if (broken < first_year)
            break;
        first_year = broken + 1;
    }
    rules.begin = static_cast<std::size_t>(years.at(first_year).front() - changes.data());
    return rules;
}

std::string offset_text(int seconds)
{
    const char sign = seconds < 0 ? '-' : '+';
    seconds = std::abs(seconds);
    auto text = fmt::format("{}{:02}{:02}", sign, seconds / seconds_per_hour, seconds / seconds_per_minute % 60);
    if (seconds % seconds_per_minute != 0)
        text += fmt::format("{:02}", seconds % seconds_per_minute);
    return text;
}

/// The parts of a yearly rule that pick its day: the n-th or last weekday of the month when it is one.
std::string rule_days(const Slot& slot, int first_day)
{
    const auto weekday = weekday_code(slot.weekday);
    if ((first_day - 1) % days_per_week == 0)
        return fmt::format("BYDAY={}{}", (first_day - 1) / days_per_week + 1, weekday);
    if (slot.month != 2 && first_day + days_per_week - 1 == fewest_days(slot.month))
        return fmt::format("BYDAY=-1{}", weekday);
    std::vector<int> days;
    for (int day = first_day; day < first_day + days_per_week; ++day)
        days.push_back(day);
    return fmt::format("BYMONTHDAY={};BYDAY={}", fmt::join(days, ","), weekday);
}

void add_observance(LineWriter& lines, const Change& change, std::string_view rule = "")
{
    const auto* kind = change.summer ? "DAYLIGHT" : "STANDARD";
    lines.add(fmt::format("BEGIN:{}", kind));
    lines.add("DTSTART:" + time_stamp(change.local));
    if (!rule.empty())
        lines.add(fmt::format("RRULE:FREQ=YEARLY;BYMONTH={};{}", Date(change.local).month(), rule));
    lines.add("TZOFFSETFROM:" + offset_text(change.from));
    lines.add("TZOFFSETTO:" + offset_text(change.to));
    lines.add(fmt::format("END:{}", kind));
}

} // namespace

ZoneYears ZoneYears::joined(const ZoneYears& other) const
{
    return {std::min(first, other.first), std::max(last, other.last)};
}

void add_zone(LineWriter& lines, zones::Zone zone, ZoneYears years)
{
    const auto changes = changes_of(zone, {years.first, years.last + fewest_rule_years});
    auto rules = yearly_rules(changes, years.last + fewest_rule_years);
    if (rules && year_of(changes[rules->begin]) > years.last)
        rules.reset();
    const auto single_changes = rules ? rules->begin : changes.size();

    lines.add("BEGIN:VTIMEZONE");
    lines.add("TZID:" + zone.name());
    for (std::size_t index = 0; index < single_changes && year_of(changes[index]) <= years.last; ++index)
        add_observance(lines, changes[index]);
    if (rules) {
        for (std::size_t slot = 0; slot < rules->slots.size(); ++slot)
            add_observance(lines, changes[rules->begin + slot], rule_days(rules->slots[slot], rules->first_days[slot]));
    }
    lines.add("END:VTIMEZONE");
}

} // namespace tavix::ics
