#include "quick/readers.h"
#include "quick/rules.h"

#include <cmath>
#include <limits>

namespace tavix::quick {
namespace {

/// Bare numbers are not times: "3-5" may be anything, "3-5pm" and "3:00-5" may not.
bool looks_like_time(std::string_view text)
{
    return text.find_first_of(":m") != std::string_view::npos;
}

/// An hour said without morning or evening: one to six is the afternoon.
std::uint32_t waking_hour(std::uint32_t hour)
{
    return hour >= 1 && hour <= 6 ? hour + 12 : hour;
}

/// The minutes that the Thai word for "half" adds.
std::uint32_t half_past(std::string_view word)
{
    return word.empty() ? 0 : 30;
}

/// An end said without morning or evening is the one of its two readings that comes first after the start:
/// "11am-1" ends at 13:00, "10pm-2" at 02:00.
TimeOfDay nearer_end(TimeOfDay start, TimeOfDay end)
{
    if (end.hour() < 1 || end.hour() > 12)
        return end;
    const auto other = TimeOfDay::from_minutes(end.minute_of_day() + 12 * minutes_per_hour);
    const auto length = [&](TimeOfDay time) {
        const auto minutes = TimeOfDay::from_minutes(time.minute_of_day() - start.minute_of_day()).minute_of_day();
        return minutes == 0 ? minutes_per_day : minutes;
    };
    return length(other) < length(end) ? other : end;
}

bool time_range(const Match& match, QuickState& state, const Now&)
{
    auto end = read_time(match[2]);
    // Thai writes "14.00-15.00 น.", the word for o'clock once, after the end.
    const bool thai_clock = !match[3].empty();
    if (!end || !(looks_like_time(match[1]) || looks_like_time(match[2]) || thai_clock))
        return false;
    // "1-3pm" starts in the afternoon too, "9-5pm" cannot.
    auto start = read_time(match[1], meridiem_of(match[2]));
    if (!start || *start >= *end)
        start = read_time(match[1]);
    if (!fill(state.time, start))
        return false;
    state.end = meridiem_of(match[2]) == Meridiem::None ? nearer_end(*start, *end) : *end;
    return true;
}

bool until_time(const Match& match, QuickState& state, const Now&)
{
    return looks_like_time(match[1]) && fill(state.end, read_time(match[1]));
}

bool twelve_hour_time(const Match& match, QuickState& state, const Now&)
{
    return fill(state.time, read_time(match[1]));
}

/// One to twelve, without a leading zero: "9:30" may be either half of the day, "09:30" and "21:30" may not.
bool is_plain_hour(std::string_view hour)
{
    const auto number = group_number(hour);
    return !hour.starts_with('0') && number >= 1U && number <= 12U;
}

bool twenty_four_hour_time(const Match& match, QuickState& state, const Now&)
{
    if (!fill(state.time, make_time(group_number(match.either(1, 3)), group_number(match.either(2, 4)))))
        return false;
    // The Thai form with "น." is always of the 24-hour clock.
    state.plain_hour = !match[1].empty() && match[0].find("น") == std::string_view::npos && is_plain_hour(match[1]);
    return true;
}

bool at_hour(const Match& match, QuickState& state, const Now&)
{
    const auto hour = group_number(match[1]);
    if (!hour || !fill(state.time, make_time(waking_hour(*hour))))
        return false;
    state.plain_hour = is_plain_hour(match[1]);
    return true;
}

bool noon_or_midnight(const Match& match, QuickState& state, const Now&)
{
    const auto word = match.either(1, 2);
    const bool midnight = word == "midnight" || word == "เที่ยงคืน";
    return fill(state.time, make_time(midnight ? 0 : 12, half_past(match[3])));
}

bool thai_afternoon(const Match& match, QuickState& state, const Now&)
{
    const auto count = match[1].empty() ? 1 : thai_number(match[1]);
    return count && *count < 7 && fill(state.time, make_time(12 + *count, half_past(match[2])));
}

bool thai_daytime(const Match& match, QuickState& state, const Now&)
{
    const auto count = thai_number(match[1]);
    if (count < 1U || count > 12U)
        return false;
    auto hour = waking_hour(*count);
    if (!match[2].empty())
        hour = match[2] == "เช้า" ? *count : (*count + 12) % 24;
    return fill(state.time, make_time(hour, half_past(match[3])));
}

/// Thai counts the five hours after 18:00, and those after midnight, from one.
template <std::uint32_t After>
bool thai_night(const Match& match, QuickState& state, const Now&)
{
    const auto count = thai_number(match[1]);
    return count >= 1U && count <= 5U && fill(state.time, make_time(After + *count, half_past(match[2])));
}

bool thai_o_clock(const Match& match, QuickState& state, const Now&)
{
    return fill(state.time, make_time(group_number(match[1])));
}

bool part_of_day(const Match& match, QuickState& state, const Now& now)
{
    // "This evening" is today's; without a day the word belongs to the title: "Morning run".
    if (!match[1].empty() && !fill(state.date, now.today()))
        return false;
    if (!state.date)
        return false;
    state.set_part_of_day(part_of_day_time(match.either(2, 3)));
    return true;
}

double minutes_in(const Match& match)
{
    if (const auto amount = group_float(match[1]))
        return match[2].starts_with('h') ? *amount * 60 : *amount;
    if (const auto hours = group_float(match[6].empty() ? match.either(3, 8) : match[6]))
        return *hours * 60 + group_number(match.either(4, 9)).value_or(0);
    if (!match[7].empty())
        return 30;
    return group_float(match.either(5, 10)).value_or(0);
}

/// "1 hour 30 minutes" and "1 ชั่วโมงครึ่ง", which the length rule would read as their first part alone.
bool hours_and_minutes(const Match& match, QuickState& state, const Now&)
{
    const auto hours = group_number(match.either(1, 3));
    const auto minutes = match[3].empty() ? group_number(match[2]) : std::optional(half_past("ครึ่ง"));
    return hours && minutes && fill(state.minutes, std::int64_t{*hours} * minutes_per_hour + *minutes);
}

bool length(const Match& match, QuickState& state, const Now&)
{
    constexpr auto most = std::numeric_limits<std::int64_t>::max();
    const double minutes = minutes_in(match);
    return minutes > 0 && fill(state.minutes, minutes < static_cast<double>(most) ? std::llround(minutes) : most);
}

} // namespace

std::vector<Rule> time_rules()
{
    return {
        // The end is whole: the "-05" of a mail's "08:00:00 -0500" is no end.
        {R"((?:\b(?:from|at)\s+|ตั้งแต่\s*)?\b({TIME})\s*(?:-|–|—|\bto\b|\buntil\b|\btill\b|ถึง)\s*({TIME})\b)"
         R"((?:\s*(นาฬิกา|น\.?))?)",
         time_range},
        {R"(\b(?:until|till)\s+({TIME}))", until_time},
        {R"((?:\bat\s+|เวลา\s*|ตอน\s*)?\b(\d{1,2}(?:[:.]\d{2})?\s*(?:am|pm|a\.m\.|p\.m\.)))", twelve_hour_time},
        // Seconds, as a mail's date or a spreadsheet writes them, are no part of a time of day here.
        {R"((?:\bat\s+|เวลา\s*|ตอน\s*)?\b(\d{1,2}):(\d{2})(?::\d{2})?\b(?:\s*(?:นาฬิกา|น\.?))?)"
         R"(|(?:เวลา\s*|ตอน\s*)?(\d{1,2})\.(\d{2})\s*(?:นาฬิกา|น\.?))",
         twenty_four_hour_time},
        // Before the bare hour, so that "at 12 noon" is read whole.
        {R"((?:\bat\s+)?\b(?:12\s*)?(noon|midday|midnight)\b|(?:เวลา\s*|ตอน\s*)?(เที่ยงคืน|เที่ยง(?:วัน)?)\s*(ครึ่ง)?)",
         noon_or_midnight},
        {R"(\bat\s+(\d{1,2})\b)", at_hour},
        {R"((?:เวลา\s*|ตอน\s*)?บ่าย\s*(?:({TH_N})\s*(?:โมง)?|โมง)\s*(ครึ่ง)?)", thai_afternoon},
        {R"((?:เวลา\s*|ตอน\s*)?({TH_N})\s*โมง\s*(เช้า|เย็น|ค่ำ)?\s*(ครึ่ง)?)", thai_daytime},
        {R"((?:เวลา\s*|ตอน\s*)?({TH_N})\s*ทุ่ม\s*(ครึ่ง)?)", thai_night<18>},
        {R"((?:เวลา\s*|ตอน\s*)?ตี\s*({TH_N})\s*(ครึ่ง)?)", thai_night<0>},
        {R"((\d{1,2})\s*นาฬิกา)", thai_o_clock},
        {R"(\b(?:(this)\s+)?(morning|afternoon|evening|night)\b|ตอน(เช้า|บ่าย|เย็น|ค่ำ))", part_of_day},
        {R"(\b(?:for\s+)?(\d+)\s*(?:hours?|hrs?|h)\s*(?:and\s+)?(\d+)\s*(?:minutes?|mins?|m)\b)"
         R"(|(\d+)\s*(?:ชั่วโมง|ชม\.?)\s*ครึ่ง)",
         hours_and_minutes},
        {R"(\bfor\s+(\d+(?:\.\d+)?)\s*(minutes?|mins?|m|hours?|hrs?|h)\b)"
         R"(|\b(\d+)h(?:(\d+)m?)?\b)"
         R"(|\b(\d+)\s*(?:minutes|mins?|min)\b)"
         R"(|\b(\d+(?:\.\d+)?)\s*(?:hours?|hrs?)\b)"
         R"(|(ครึ่ง)ชั่วโมง)"
         R"(|(\d+(?:\.\d+)?)\s*(?:ชั่วโมง|ชม\.?)(?:\s*(\d+)\s*นาที)?)"
         R"(|(\d+)\s*นาที)",
         length},
    };
}

} // namespace tavix::quick
