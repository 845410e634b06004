#include "ics/rule_writer.h"

#include "core/day_rules.h"
#include "ics/rule_parts.h"

#include <fmt/format.h>

namespace tavix::ics {
namespace {

using core::Day;
using core::Repeat;

constexpr std::string_view work_days = "BYDAY=MO,TU,WE,TH,FR";

std::string weekly_days(const core::Item& item)
{
    std::vector<std::string_view> codes;
    for (const auto weekday : core::rule_weekdays(item))
        codes.push_back(weekday_code(weekday));
    return fmt::format("BYDAY={};WKST={}", fmt::join(codes, ","), weekday_code(core::weeks_begin(item)));
}

/// The parts that pick a monthly or yearly repeat's one day in its month.
std::optional<std::string> day_in_month(const core::Item& item)
{
    const auto month_day = static_cast<std::int32_t>(item.month_day.value_or(item.due.day()));
    const auto day = item.nth.value_or(core::NthDay{.n = month_day, .day = Day::Day});
    if (!item.also.empty() || item.weekend != core::Weekend::Keep || day.offset != 0 ||
        core::main_month_day(item, Month(item.due)) != Date(item.due) ||
        (day.month && std::cmp_not_equal(*day.month, item.due.month())))
        return std::nullopt;

    if (day.day == Day::WorkDay)
        return fmt::format("{};BYSETPOS={}", work_days, day.n);
    if (const auto weekday = core::as_weekday(day.day))
        return fmt::format("BYDAY={}{}", day.n, weekday_code(*weekday));

    // We take the last day of a month that is too short; iCalendar skips that month.
    const auto shortest = core::days_in_month(Month(2001, item.repeat == Repeat::Yearly ? item.due.month() : 2));
    if (day.n <= shortest)
        return fmt::format("BYMONTHDAY={}", day.n);
    return day.n == 31 || item.repeat == Repeat::Yearly ? std::optional<std::string>("BYMONTHDAY=-1") : std::nullopt;
}

} // namespace

std::optional<std::string> write_rule(const core::Item& item)
{
    // Our series start at `due` even when the rule does not; readers disagree about such a start.
    if (!core::is_rule_day(item, Date(item.due)))
        return std::nullopt;

    const auto every = [&](std::string_view frequency) {
        return fmt::format("FREQ={};INTERVAL={}", frequency, item.interval);
    };
    switch (item.repeat) {
    case Repeat::Daily: return every("DAILY");
    case Repeat::Weekdays: return fmt::format("FREQ=DAILY;{}", work_days);
    case Repeat::Weekly: return every("WEEKLY") + ';' + weekly_days(item);
    case Repeat::Monthly:
        return day_in_month(item).transform([&](const auto& day) { return every("MONTHLY") + ';' + day; });
    case Repeat::Yearly:
        return day_in_month(item).transform(
            [&](const auto& day) { return fmt::format("{};BYMONTH={};{}", every("YEARLY"), item.due.month(), day); });
    // Readers disagree on whether hours are counted on the clock across a change to summer time.
    case Repeat::Hourly:
    case Repeat::None: break;
    }
    return std::nullopt;
}

} // namespace tavix::ics
