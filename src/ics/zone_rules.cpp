/*
 * Turns the blocks of a VTIMEZONE into changes of offset and answers questions about them in local
 * time. The constructor reads each block into one-time changes and yearly rules, then sorts, trims
 * and writes them into a key; the const queries rely on that finished state. Offset questions go
 * through `latest_change`, which weighs the one-time changes against what each yearly rule gives
 * for the time asked about. Times before the first change fall back on the offset that the
 * earliest onset changes from.
 */
#include "ics/zone_rules.h"

#include "base/text.h"
#include "core/day_rules.h"
#include "ics/stamps.h"
#include "ics/values.h"

#include <fmt/ranges.h>

#include <algorithm>
#include <array>

namespace tavix::ics {
namespace {

// Each time in a zone is held against all of these. A zone's whole history needs a few dozen.
constexpr std::size_t max_yearly_changes = 64;

/// Reads "+0530" or "-013045".
std::optional<int> parse_offset(std::string_view value)
{
    value = text::trim(value);
    // Without a sign to skip past, `find_first_not_of` may return npos, on which `substr` would
    // throw; the minimum turns that into an empty rest, which the length check refuses.
    const auto digits = value.substr(std::min(value.find_first_not_of("+-"), value.size()));
    if (digits.size() < 4 || !text::all_digits(digits))
        return std::nullopt;

    // "+0530" gives 5 * 3,600 + 3 * 600 = 19,800, and "-013045" gives -5,445. Digits after the
    // sixth are ignored.
    constexpr std::array seconds_per_digit{36'000, 3'600, 600, 60, 10, 1};
    int seconds = 0;
    for (std::size_t i = 0; i < std::min(digits.size(), seconds_per_digit.size()); ++i)
        seconds += (digits[i] - '0') * seconds_per_digit[i];
    return value.starts_with('-') ? -seconds : seconds;
}

/// The last date on which a rule may change the clock. UNTIL is in UTC and the changes are local,
/// but they lie a year apart, so a day of slack settles it.
std::optional<Date> last_change_date(const RuleParts& rule)
{
    const auto until = find_part(rule, "UNTIL").value_or("");
    // An UNTIL of 20061029T060000Z gives 30 October 2006: the time is cut off and the day of slack
    // added.
    return parse_date_stamp(until.substr(0, until.find_first_of("Tt"))).transform([](Date date) { return date + 1; });
}

/// BYMONTHDAY's days; none when it has one that does not read.
std::optional<std::vector<std::int32_t>> month_days_of(const RuleParts& rule)
{
    // A rule without BYMONTHDAY gives an empty list, which callers tell apart from the nullopt of
    // one that does not read.
    std::vector<std::int32_t> days;
    for (auto rest = find_part(rule, "BYMONTHDAY").value_or(""); !rest.empty();) {
        const auto day = text::to_number<std::int32_t>(text::trim(text::take_until(rest, ',')));
        if (!day)
            return std::nullopt;
        days.push_back(*day);
    }
    return days;
}

} // namespace

ZoneRules::ZoneRules(const Component& vtimezone)
{
    for (std::size_t position = 0; position < vtimezone.children.size(); ++position)
        read_block(vtimezone.children[position], position);

    // `latest_change` searches this list by halves, so it must be in order. At equal times the
    // order goes by block, which puts the later block last.
    std::ranges::sort(m_one_time);
    if (m_yearly.size() > max_yearly_changes) {
        // Latest onsets come first, so the cut drops the rules that began longest ago.
        std::ranges::sort(m_yearly, std::greater{}, &YearlyChange::onset);
        m_yearly.resize(max_yearly_changes);
    }

    const auto add_change = [this](const Change& change) {
        m_key += fmt::format("{} {} {};", time_stamp(change.time), change.block, change.offset);
    };
    // The key is written after the sort and the cut, so it holds the changes that the queries use.
    m_key += fmt::format("{};", m_before_earliest);
    for (const auto& change : m_one_time)
        add_change(change);
    for (const auto& yearly : m_yearly) {
        add_change(yearly.onset);
        m_key += fmt::format("{} {} {} {} {} {};", yearly.month, yearly.day.ordinal, weekday_code(yearly.day.weekday),
                             fmt::join(yearly.month_days, ","), yearly.until ? date_stamp(*yearly.until) : "",
                             yearly.fixed_day.value_or(0));
    }
}

void ZoneRules::read_block(const Component& block, std::size_t position)
{
    const auto* start = find_property(block, "DTSTART");
    const auto* offset_from = find_property(block, "TZOFFSETFROM");
    const auto* offset_to = find_property(block, "TZOFFSETTO");
    // Onsets are times on the zone's own clock, which some programs mark as UTC all the same.
    const auto time = start ? parse_time_stamp(without_utc_mark(text::trim(start->value))) : std::nullopt;
    const auto offset = offset_to ? parse_offset(offset_to->value) : std::nullopt;
    if (!time || !offset)
        return;

    // The block's RDATEs below share its position and offset and differ in time alone.
    const Change onset{*time, position, *offset};
    if (!m_earliest_onset || onset < *m_earliest_onset) {
        m_earliest_onset = onset;
        // A first block without a readable TZOFFSETFROM counts as changing from its own offset, so
        // `begins_within` does not take it for a change.
        m_before_earliest = (offset_from ? parse_offset(offset_from->value) : std::nullopt).value_or(*offset);
    }

    const auto* rule = find_property(block, "RRULE");
    // A block without an RRULE passes an empty rule, which `add_rule` stores as a single change at
    // the onset.
    add_rule(onset, rule_parts(rule ? rule->value : ""));

    for (const auto& property : block.properties) {
        for (auto dates = property.value; property.name == "RDATE" && !dates.empty();) {
            if (const auto again = parse_time_stamp(without_utc_mark(text::trim(text::take_until(dates, ',')))))
                m_one_time.push_back({*again, position, *offset});
        }
    }
}

void ZoneRules::add_rule(const Change& onset, const RuleParts& rule)
{
    const auto month = find_part(rule, "BYMONTH").and_then(text::to_number<std::int32_t>);
    const auto day = find_part(rule, "BYDAY").and_then(parse_weekday_entry);
    // Some zones change on the same date each year, such as Iran's on 22 March.
    if (const auto days = month_days_of(rule);
        month && *month >= 1 && *month <= months_per_year && !find_part(rule, "BYDAY") && days && days->size() == 1) {
        m_yearly.push_back(
            {.onset = onset, .month = *month, .until = last_change_date(rule), .fixed_day = days->front()});
        return;
    }
    // Without a month and a weekday there is nothing to repeat by, so only the onset itself is
    // kept.
    if (!month || *month < 0 || !day) {
        m_one_time.push_back(onset);
        return;
    }
    // "The Sunday on or after the 8th" is how some write a second Sunday.
    auto month_days =
        day->ordinal == 0 ? month_days_of(rule).value_or(std::vector<std::int32_t>{}) : std::vector<std::int32_t>{};
    // The days of the month count only for a weekday without an ordinal; with "2SU" they stay
    // empty and the ordinal decides.
    if (*month >= 1 && *month <= months_per_year)
        m_yearly.push_back({onset, *month, *day, std::move(month_days), last_change_date(rule)});
}

std::optional<ZoneRules::Change> ZoneRules::latest_change(DateTime local) const
{
    std::optional<Change> latest;
    // `upper_bound` finds the first change after `local`, so the one before it is the last at or
    // before that time.
    if (const auto next = std::ranges::upper_bound(m_one_time, local, {}, &Change::time); next != m_one_time.begin())
        latest = *std::prev(next);
    for (const auto& yearly : m_yearly)
        latest = std::max(latest, yearly.latest(local));
    return latest;
}

std::optional<int> ZoneRules::offset_at(DateTime local) const
{
    const auto latest = latest_change(local);
    if (!latest)
        // Before its first change the zone keeps the offset that the change is from.
        return m_earliest_onset ? std::optional(m_before_earliest) : std::nullopt;
    // A time that the clock skips as it goes forward is read with the offset from before.
    return local < shown_from(*latest) ? offset_before(*latest) : latest->offset;
}

std::optional<DateTime> ZoneRules::skipped_until(DateTime local) const
{
    const auto latest = latest_change(local);
    if (!latest || local >= shown_from(*latest))
        return std::nullopt;
    return shown_from(*latest);
}

int ZoneRules::offset_before(const Change& change) const
{
    // One second earlier, the search can't find the change itself, nor another at the same moment.
    const auto before = latest_change(change.time - 1);
    return before ? before->offset : m_before_earliest;
}

DateTime ZoneRules::shown_from(const Change& change) const
{
    // A change at 02:00 from 3,600 to 7,200 is first shown at 03:00. One that sets the clock back
    // adds nothing, as the maximum with 0 keeps the time of the change.
    return change.time + std::max(0, change.offset - offset_before(change));
}

bool ZoneRules::is_one_set_of_rules() const
{
    if (!m_earliest_onset)
        return true;
    const auto& earliest = m_earliest_onset->time;
    // One-time changes must share the earliest moment, but yearly ones need only begin in its
    // year, since the two halves of a yearly pair start months apart.
    return std::ranges::all_of(m_one_time, [&](const Change& change) { return change.time == earliest; }) &&
           std::ranges::all_of(m_yearly, [&](const YearlyChange& yearly) {
               return !yearly.until && yearly.onset.time.year() == earliest.year();
           });
}

bool ZoneRules::begins_within(Years years) const
{
    if (!m_earliest_onset)
        return false;
    const auto year = m_earliest_onset->time.year();
    return year >= years.first && year <= years.last && m_earliest_onset->offset != m_before_earliest;
}

std::vector<DateTime> ZoneRules::changes_in(std::int64_t year) const
{
    std::vector<DateTime> changes;
    for (const auto& change : m_one_time) {
        if (change.time.year() == year)
            changes.push_back(change.time);
    }
    for (const auto& yearly : m_yearly) {
        const auto change = yearly.in_year(year);
        // `in_year` knows nothing of `until`, so the end is checked here; a change on that date
        // still counts.
        if (change && (!yearly.until || Date(change->time) <= *yearly.until))
            changes.push_back(change->time);
    }
    return changes;
}

std::optional<ZoneRules::Change> ZoneRules::YearlyChange::latest(DateTime local) const
{
    // The limit is the last second of the `until` day, so a time long after a rule's end still
    // finds its final change.
    const auto limit = until ? std::min(local, DateTime(*until + 1) - 1) : local;
    // This year's change may still lie ahead, as one in March does in February, so the year before
    // is tried next.
    for (const auto year : {limit.year(), limit.year() - 1}) {
        if (const auto change = in_year(year); change && change->time <= limit)
            return change;
    }
    return std::nullopt;
}

std::optional<ZoneRules::Change> ZoneRules::YearlyChange::in_year(std::int64_t year) const
{
    constexpr int max_weeks = 5;
    if (year < onset.time.year() || day.ordinal > max_weeks)
        return std::nullopt;

    // A fixed date goes first because its `day` holds only defaults, which `nth_weekday` would
    // read as a rule.
    const auto date = fixed_day            ? fixed_date(year)
                      : month_days.empty() ? nth_weekday(year)
                                           : first_weekday_of_days(year);
    // Counting weeks can leave the month: a fifth Sunday of February 2023 comes out as 5 March and
    // is dropped.
    if (!date || date->month() != month)
        return std::nullopt;
    return Change{at_time(*date, time_of(onset.time)), onset.block, onset.offset};
}

std::optional<Date> ZoneRules::YearlyChange::nth_weekday(std::int64_t year) const
{
    // "-2SU" is the Sunday before the last, and "5SU" a fifth Sunday, which some months lack. A weekday
    // without an ordinal stands for the last.
    const bool from_end = day.ordinal < 1;
    const core::NthDay rule{.n = from_end ? core::NthDay::last : 1, .day = core::as_day(day.weekday)};
    // For March 2024, "2SU" starts from the 3rd and adds one week for the 10th; "-2SU" starts from
    // the 31st and goes back one week to the 24th. Ordinals 0 and -1 both give no weeks, hence the
    // last Sunday.
    const auto weeks = from_end ? std::min(day.ordinal + 1, 0) : day.ordinal - 1;
    return core::resolve_nth_day(rule, Month(year, month)) + days_per_week * weeks;
}

std::optional<Date> ZoneRules::YearlyChange::first_weekday_of_days(std::int64_t year) const
{
    const Month in(year, month);
    const int last_day = core::days_in_month(in);
    std::optional<Date> first;
    for (const auto number : month_days) {
        // In a month of 31 days, -1 gives 31. A 0 gives 32, which the range check skips.
        const auto day_number = number > 0 ? number : last_day + 1 + number;
        if (day_number < 1 || day_number > last_day)
            continue;
        const Date date(year, month, day_number);
        // The days may be listed in any order, so the earliest match is kept: 8 to 14 with Sunday
        // gives 10 March in 2024.
        if (weekday_of(date) == day.weekday && (!first || date < *first))
            first = date;
    }
    return first;
}

std::optional<Date> ZoneRules::YearlyChange::fixed_date(std::int64_t year) const
{
    const int last_day = core::days_in_month(Month(year, month));
    // Needs `fixed_day` to be set, which `in_year` checks before it calls. A -1 in February gives
    // the 28th or 29th by year, while a 30 gives no change there.
    const auto day_number = *fixed_day > 0 ? *fixed_day : last_day + 1 + *fixed_day;
    if (day_number < 1 || day_number > last_day)
        return std::nullopt;
    return Date(year, month, day_number);
}

} // namespace tavix::ics
