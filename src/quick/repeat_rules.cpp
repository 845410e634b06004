#include "core/day_rules.h"
#include "quick/readers.h"
#include "quick/rules.h"

#include <utility>

namespace tavix::quick {
namespace {

using core::Repeat;

Repeat repeat_of(std::string_view unit)
{
    if (unit.starts_with("da") || unit == "วัน")
        return Repeat::Daily;
    if (unit.starts_with("week") || unit == "สัปดาห์" || unit == "อาทิตย์")
        return Repeat::Weekly;
    if (unit.starts_with("month") || unit == "เดือน")
        return Repeat::Monthly;
    return Repeat::Yearly;
}

bool all_day(const Match&, QuickState& state, const Now&)
{
    state.all_day = true;
    return true;
}

bool every_weekday(const Match&, QuickState& state, const Now&)
{
    return fill(state.repeat, Repeat::Weekdays);
}

/// The weekdays named in a list such as "mon, wed & fri", in the order written.
std::vector<Weekday> listed_days(std::string_view list)
{
    static const Pattern day_name("{EN_DAYS}|{TH_DAYS}");
    std::vector<Weekday> days;
    day_name.for_each_match(list, [&](const Match& name) {
        if (const auto day = weekday_number(name[0]))
            days.push_back(*day);
    });
    return days;
}

/// "every mon and wed", "every sunday evening", "ทุกวันจันทร์": their weekdays, at the part of the day named.
bool every_listed_day(const Match& match, QuickState& state, const Now&)
{
    if (!fill(state.repeat, Repeat::Weekly))
        return false;
    state.days = listed_days(match.either(1, 3));
    if (!match[2].empty())
        state.set_part_of_day(part_of_day_time(match[2]));
    return true;
}

/// The first day from today on that is that day of its month.
std::optional<Date> next_day_of_month(std::uint32_t day, Date today)
{
    for (auto month = Month(today); month <= Month(today) + months_per_year; ++month) {
        if (std::cmp_less_equal(day, core::days_in_month(month)) && Date(month) + (day - 1) >= today)
            return Date(month) + (day - 1);
    }
    return std::nullopt;
}

/// The days that a repeat named without them falls on: "every 2 weeks on tue and thu", "monthly on the 31st",
/// "every month on the first".
/// A single weekday is left to the day rules, which make it the date as well.
bool repeat_days(const Match& match, QuickState& state, const Now& now)
{
    if (state.repeat == Repeat::Weekly && !match.either(1, 2).empty())
        return fill(state.days, listed_days(match.either(1, 2)));
    // "on 15th March" is a date, which the date rules read; "on the first Monday" is no day of the month.
    const auto day =
        !match[4].empty() ? ordinal_number(match[4]) : group_number(match[3].empty() ? match.either(5, 7) : match[3]);
    if (state.repeat != Repeat::Monthly || !match[6].empty() || !match[8].empty() || day < 1U || day > 31U)
        return false;
    // Today is the form's own day, which a time already past moves on to the next month.
    const auto date = next_day_of_month(*day, now.today());
    if (date == now.today())
        return !state.date;
    return fill(state.date, date);
}

/// "first" to "fifth", "1st" to "5th" or "last" before a day of the month; none for any other word.
std::optional<std::int32_t> nth_of(std::string_view word)
{
    constexpr std::uint32_t most = 5;
    if (word == "last" || word == "สุดท้าย")
        return core::NthDay::last;
    if (word == "แรก")
        return 1;
    const auto n = word.front() >= '0' && word.front() <= '9' ? group_number(word.substr(0, 1)) : ordinal_number(word);
    return n && *n <= most ? std::optional(static_cast<std::int32_t>(*n)) : std::nullopt;
}

/// The kind of day that "Monday", "day" or "working day" names.
std::optional<core::Day> day_of(std::string_view word)
{
    if (word == "day")
        return core::Day::Day;
    if (const auto weekday = weekday_number(word))
        return core::as_day(*weekday);
    return core::Day::WorkDay;
}

/// The first day from today on that the rule names in its month.
std::optional<Date> next_nth_day(const core::NthDay& rule, Date today)
{
    for (auto month = Month(today); month <= Month(today) + months_per_year; ++month) {
        if (core::nth_day_in_month(rule, month) && core::resolve_nth_day(rule, month) >= today)
            return core::resolve_nth_day(rule, month);
    }
    return std::nullopt;
}

/// "the first Monday", "the last working day", "วันศุกร์สุดท้าย": the day of each month of a monthly repeat,
/// and its next return the date, as for a day of the month. A day of the month (a "Day" but the last) stays
/// with the rule for days of the month.
bool read_nth(std::string_view count, std::string_view day, QuickState& state, Date today)
{
    const auto n = nth_of(count);
    const auto kind = day_of(day);
    if (!n || (kind == core::Day::Day && n != core::NthDay::last))
        return false;
    state.nth = core::NthDay{.n = *n, .day = *kind};
    // Today is the form's own day, which a time already past moves on to the next month.
    if (const auto date = next_nth_day(*state.nth, today); date != today)
        fill(state.date, date);
    return true;
}

/// "every first Monday", "each last Friday of the month", "ทุกวันจันทร์แรกของเดือน": a monthly repeat of its own.
/// "every second Tuesday" may mean every other week, so only the first and the last stand without "of the month".
bool every_nth_day(const Match& match, QuickState& state, const Now& now)
{
    const auto count = match.either(1, 5).empty() ? match[6] : match.either(1, 5);
    const bool of_month = !match[3].empty() || !match[7].empty();
    const auto n = nth_of(count);
    if (state.nth || state.repeat || !n || (!of_month && *n != 1 && *n != core::NthDay::last))
        return false;
    if (!read_nth(count, match.either(2, 4), state, now.today()))
        return false;
    state.repeat = Repeat::Monthly;
    return true;
}

/// "monthly on the first Monday", "every month on the last Friday": the day under a monthly repeat.
bool monthly_nth_day(const Match& match, QuickState& state, const Now& now)
{
    const auto count = match.either(1, 4).empty() ? match[5] : match.either(1, 4);
    return state.repeat == Repeat::Monthly && !state.nth && read_nth(count, match.either(2, 3), state, now.today());
}

bool every_n_periods(const Match& match, QuickState& state, const Now&)
{
    const auto count = group_number(match.either(1, 3));
    return count > 0U && fill(state.repeat, repeat_of(match.either(2, 4))) && fill(state.interval, count);
}

/// "every other week", "fortnightly", "every other Tuesday": every second period.
bool every_other_period(const Match& match, QuickState& state, const Now&)
{
    constexpr std::uint32_t other = 2;
    const auto day = weekday_number(match[2]);
    const auto kind = day || !match[3].empty() ? Repeat::Weekly : repeat_of(match[1]);
    if (!fill(state.repeat, kind) || !fill(state.interval, other))
        return false;
    if (day)
        state.days = std::vector{*day};
    return true;
}

/// "every morning", "every night": each day at that part of it.
bool every_part_of_day(const Match& match, QuickState& state, const Now&)
{
    if (!fill(state.repeat, Repeat::Daily))
        return false;
    state.set_part_of_day(part_of_day_time(match[1]));
    return true;
}

bool every_period(const Match& match, QuickState& state, const Now&)
{
    return fill(state.repeat, repeat_of(match[1].empty() ? match.either(2, 3) : match[1]));
}

} // namespace

std::vector<Rule> repeat_rules()
{
    return {
        {R"(\ball[- ]day\b|ทั้งวัน)", all_day},
        {R"(\b(?:every|each)\s+(?:the\s+)?({NTH})\s+({NTH_DAYS})\b(\s+(?:of|in)\s+(?:the|each|every)\s+month\b)?)"
         R"(|ทุก\s*วัน({TH_DAYS})\s*(?:(แรก|สุดท้าย)|ที่\s*([1-5])\b)(\s*ของ\s*(?:ทุก\s*)?เดือน)?)",
         every_nth_day},
        {R"(\b(?:every|each)\s+weekdays?\b|\bweekdays\b|ทุก\s*(?:วัน)?(?:ทำงาน|ธรรมดา))", every_weekday},
        {R"(\b(?:every|each)\s+((?:{EN_DAYS})(?:\s*(?:,|/|and|&)\s*(?:{EN_DAYS}))*)\b)"
         R"((?:\s+(morning|afternoon|evening|night)\b)?)"
         R"(|ทุก\s*วัน((?:{TH_DAYS})(?:\s*(?:,|/|และ|กับ)?\s*(?:วัน)?(?:{TH_DAYS}))*))",
         every_listed_day},
        {R"(\bevery\s+(\d+)\s+(days?|weeks?|months?|years?)\b)"
         R"(|ทุก\s*(\d+)\s*(วัน|สัปดาห์|อาทิตย์|เดือน|ปี))",
         every_n_periods},
        {R"(\bevery\s+other\s+(?:(day|week|month|year)|({EN_DAYS}))\b|\b(fortnightly)\b)", every_other_period},
        {R"(\b(?:every|each)\s+(morning|afternoon|evening|night)\b)", every_part_of_day},
        {R"(\b(?:every|each)\s+(day|week|month|year)\b|\b(daily|weekly|monthly|yearly|annually)\b)"
         R"(|ทุก\s*(วัน|สัปดาห์|อาทิตย์|เดือน|ปี))",
         every_period},
        {R"(\b(?:on\s+)?(?:the\s+)?({NTH})\s+({NTH_DAYS})\b(?:\s+(?:of|in)\s+the\s+month\b)?)"
         R"(|(?:วัน)?({TH_DAYS})\s*(?:(แรก|สุดท้าย)|ที่\s*([1-5])\b)(?:\s*ของเดือน)?)",
         monthly_nth_day},
        {R"(\bon\s+((?:{EN_DAYS})(?:\s*(?:,|/|and|&)\s*(?:{EN_DAYS}))+)\b)"
         R"(|(?:วัน)((?:{TH_DAYS})(?:\s*(?:,|/|และ|กับ)?\s*(?:วัน)?(?:{TH_DAYS}))+))"
         R"(|\bon\s+(?:the\s+(?:(\d{1,2})(?:st|nd|rd|th)?|({EN_ORDINALS}))|(\d{1,2})(?:st|nd|rd|th))\b)"
         // A weekday after the day, other than a bare "sat" or "sun" that the date rules leave alone, refuses it.
         R"((?:\s+({EN_MONTHS}|mon(?:day)?|tue(?:s|sday)?|wed(?:s|nesday)?|thu(?:r|rs|rsday)?|fri(?:day)?)"
         R"(|saturday|sunday)\b|(?:\s+day\b)?\s+of\s+the\s+month\b|\s+day\b)?)"
         R"(|วันที่\s*(\d{1,2})(?:\s*({TH_MONTHS}))?)",
         repeat_days},
    };
}

} // namespace tavix::quick
