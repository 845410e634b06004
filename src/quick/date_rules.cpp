#include "core/day_rules.h"
#include "quick/readers.h"
#include "quick/rules.h"

#include <cmath>

namespace tavix::quick {
namespace {

constexpr std::int64_t last_year = 9999;

/// The seconds in a unit shorter than a day.
std::optional<std::int64_t> seconds_in(std::string_view unit)
{
    if (unit.starts_with("min") || unit == "นาที")
        return seconds_per_minute;
    if (unit.starts_with('h') || unit.starts_with("ชั่ว") || unit.starts_with("ชม"))
        return seconds_per_hour;
    return std::nullopt;
}

std::optional<Date> days_ahead(Date today, std::int64_t count, std::string_view unit)
{
    const bool weeks = unit.starts_with("week") || unit == "สัปดาห์" || unit == "อาทิตย์";
    if (weeks || unit.starts_with("day") || unit == "วัน") {
        const Date date = today + count * (weeks ? 7 : 1);
        return date.year() <= last_year ? std::optional(date) : std::nullopt;
    }
    const bool in_reach = (Month(today) + count).year() <= last_year;
    return in_reach ? core::add_months(today, count) : today;
}

/// The time and day that many seconds from now. Counted in real time, so that "in 2 hours" over a change of
/// clocks is two hours away.
bool seconds_from_now(std::int64_t span, QuickState& state, const Now& now)
{
    if (state.date || (now.clock + span).year() > last_year)
        return false;
    const DateTime moment = now.later(span);
    return fill(state.time, TimeOfDay(moment.hour(), moment.minute())) && fill(state.date, Date(moment));
}

bool in_n_units(const Match& match, QuickState& state, const Now& now)
{
    const auto count = group_number(match.either(1, 3));
    if (!count || state.date)
        return false;
    const auto unit = match.either(2, 4);
    const auto seconds = seconds_in(unit);
    if (!seconds)
        return fill(state.date, days_ahead(now.today(), *count, unit));
    return seconds_from_now(*count * *seconds, state, now);
}

/// "in 1 hour 30 minutes", "in 1.5 hours", "อีก 1 ชั่วโมงครึ่ง": which the rule for whole units would read
/// only in part.
bool in_hours_and_minutes(const Match& match, QuickState& state, const Now& now)
{
    constexpr std::uint32_t half_hour = minutes_per_hour / 2;
    if (const auto hours = group_float(match[3]))
        return *hours < 1e9 && seconds_from_now(std::llround(*hours * seconds_per_hour), state, now);
    const auto hours = group_number(match.either(1, 4));
    const auto minutes = match[4].empty() ? group_number(match[2]) : std::optional(half_hour);
    return hours && minutes && seconds_from_now(*hours * seconds_per_hour + *minutes * seconds_per_minute, state, now);
}

bool day_after_tomorrow(const Match&, QuickState& state, const Now& now)
{
    return fill(state.date, now.today() + 2);
}

bool today_or_tomorrow(const Match& match, QuickState& state, const Now& now)
{
    const auto word = match[3].empty() ? match.either(1, 2) : match[3];
    // "Tomorrow tonight" still means the evening, though its day is refused.
    if (word == "tonight" || word == "คืนนี้") {
        fill(state.part_of_day, TimeOfDay(20, 0));
        state.night = true;
    }
    // "เที่ยงคืนนี้" is midnight tonight, whose "คืนนี้" the rule for midnight would find taken.
    if (!match[3].empty())
        fill(state.time, TimeOfDay(0, 0));
    const bool tomorrow = word.starts_with("tom") || word.starts_with("tm") || word == "พรุ่งนี้";
    return fill(state.date, now.today() + (tomorrow ? 1 : 0));
}

bool named_weekday(const Match& match, QuickState& state, const Now& now)
{
    // On their own these two are ordinary English words: "Buy sun cream 3/1".
    if (match[0] == "sun" || match[0] == "sat")
        return false;
    const auto weekday = weekday_number(match[3].empty() ? match.either(4, 6) : match[3]);
    if (!weekday)
        return false;
    // Beside a date written out, as pages and invitations write it ("Tue, 5 Jan 2027"), the name goes with
    // that date when it is its weekday, and stays in the title when it is not.
    if (state.date)
        return weekday_of(*state.date) == *weekday;
    const bool next = match[2] == "next" || match[5] == "หน้า" || !match[6].empty();
    const Date from = now.today() + (next ? 1 : 0);
    return fill(state.date, from + days_until(weekday_of(from), *weekday));
}

bool year_month_day(const Match& match, QuickState& state, const Now& now)
{
    const std::size_t first = match[1].empty() ? 4 : 1;
    return fill(state.date, make_date(group_number(match[first + 2]), group_number(match[first + 1]),
                                      group_number(match[first]), now.today()));
}

bool day_and_month_name(const Match& match, QuickState& state, const Now& now)
{
    return fill(state.date, make_date(group_number(match.either(1, 4)), month_number(match.either(2, 5)),
                                      group_number(match.either(3, 6)), now.today()));
}

bool month_name_and_day(const Match& match, QuickState& state, const Now& now)
{
    return fill(state.date,
                make_date(group_number(match[2]), month_number(match[1]), group_number(match[3]), now.today()));
}

bool day_month_year(const Match& match, QuickState& state, const Now& now)
{
    const std::size_t first = match[1].empty() ? 4 : 1;
    return fill(state.date, make_date(group_number(match[first]), group_number(match[first + 1]),
                                      group_number(match[first + 2]), now.today()));
}

} // namespace

std::vector<Rule> date_rules()
{
    return {
        {R"(\bin\s+(\d+)\s*(?:hours?|hrs?|h)\s*(?:and\s+)?(\d+)\s*(?:minutes?|mins?|m)\b)"
         R"(|\bin\s+(\d+\.\d+)\s*(?:hours?|hrs?|h)\b|อีก\s*(\d+)\s*(?:ชั่วโมง|ชม\.?)\s*ครึ่ง)",
         in_hours_and_minutes},
        {R"(\bin\s+(\d+)\s*(minutes?|mins?|hours?|hrs?|h|days?|weeks?|months?)\b)"
         R"(|อีก\s*(\d+)\s*(นาที|ชั่วโมง|ชม\.?|วัน|สัปดาห์|อาทิตย์|เดือน))",
         in_n_units},
        {R"(\b(?:the\s+)?day\s+after\s+tomorrow\b|มะรืน(?:นี้)?)", day_after_tomorrow},
        {R"(\b(today|tonight|tomorrow|tmrw|tmr)\b|(วันนี้|คืนนี้|พรุ่งนี้)|เที่ยง(คืนนี้))", today_or_tomorrow},
        // "2027/01/11" as Japan and China write it, one separator throughout.
        {R"(\b(\d{4})-(\d{1,2})-(\d{1,2})\b|\b(\d{4})[/.](\d{1,2})[/.](\d{1,2})\b)", year_month_day},
        {R"(\b(?:on\s+)?(\d{1,2})(?:st|nd|rd|th)?\s+({EN_MONTHS})\b\.?(?:,?\s+(\d{4}))?)"
         R"(|(?:(?:วัน)?ที่\s*)?(\d{1,2})\s*({TH_MONTHS})(?:\s*(\d{4}))?)",
         day_and_month_name},
        {R"(\b(?:on\s+)?({EN_MONTHS})\.?\s+(\d{1,2})(?:st|nd|rd|th)?\b(?:,?\s+(\d{4}))?)", month_name_and_day},
        // "10.01.2027" as much of Europe writes it; with its year, so that it is no time or version number.
        {R"(\b(?:on\s+)?(\d{1,2})/(\d{1,2})(?:/(\d{2,4}))?\b|\b(?:on\s+)?(\d{1,2})\.(\d{1,2})\.(\d{4})\b)",
         day_month_year},
        // After the dates written out, which it may name the weekday of.
        {R"(\b(on\s+)?(?:(next|this)\s+)?({EN_DAYS})\b|(?:วัน)({TH_DAYS})(หน้า|นี้)?|({TH_DAYS})หน้า)", named_weekday},
    };
}

} // namespace tavix::quick
