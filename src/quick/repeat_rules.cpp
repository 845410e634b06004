#include "quick/readers.h"
#include "quick/rules.h"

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

bool every_listed_day(const Match& match, QuickState& state, const Now&)
{
    static const Pattern day_name("{EN_DAYS}|{TH_DAYS}");
    if (!fill(state.repeat, Repeat::Weekly))
        return false;
    auto& days = state.days.emplace();
    day_name.for_each_match(match.either(1, 2), [&](const Match& name) {
        if (const auto day = weekday_number(name[0]))
            days.push_back(*day);
    });
    return true;
}

bool every_n_periods(const Match& match, QuickState& state, const Now&)
{
    const auto count = group_number(match.either(1, 3));
    return count > 0U && fill(state.repeat, repeat_of(match.either(2, 4))) && fill(state.interval, count);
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
        {R"(\b(?:every|each)\s+weekdays?\b|\bweekdays\b|ทุก\s*(?:วัน)?(?:ทำงาน|ธรรมดา))", every_weekday},
        {R"(\b(?:every|each)\s+((?:{EN_DAYS})(?:\s*(?:,|and|&)\s*(?:{EN_DAYS}))*)\b)"
         R"(|ทุก\s*วัน((?:{TH_DAYS})(?:\s*(?:,|และ|กับ)?\s*(?:วัน)?(?:{TH_DAYS}))*))",
         every_listed_day},
        {R"(\bevery\s+(\d+)\s+(days?|weeks?|months?|years?)\b)"
         R"(|ทุก\s*(\d+)\s*(วัน|สัปดาห์|อาทิตย์|เดือน|ปี))",
         every_n_periods},
        {R"(\b(?:every|each)\s+(day|week|month|year)\b|\b(daily|weekly|monthly|yearly|annually)\b)"
         R"(|ทุก\s*(วัน|สัปดาห์|อาทิตย์|เดือน|ปี))",
         every_period},
    };
}

} // namespace tavix::quick
