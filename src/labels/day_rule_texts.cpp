#include "labels/day_rule_texts.h"

#include "core/day_rules.h"
#include "labels/date_texts.h"
#include "labels/translate.h"
#include "labels/wording.h"

#include <algorithm>
#include <tuple>

namespace tavix::labels {

namespace {

using core::Day;
using core::NthDay;

/// In these languages a short weekday name cannot follow an ordinal.
bool needs_full_weekday_names()
{
    const auto language = current_language();
    return joins_without_space() || language == Language::Korean || language == Language::Hindi ||
           language == Language::Arabic;
}

std::string counted_day_text(const NthDay& rule, Length length)
{
    const auto word = day_word(rule.day, length);
    if (rule.n != NthDay::last) {
        return trf("{0} {1}|nth", ordinal(rule.n), word);
    }
    return rule.day == Day::Day ? std::string(tr("last day")) : trf("last {0}", word);
}

std::string offset_text(const NthDay& rule, std::string_view counted_day, Length length)
{
    const auto name = weekday_name(Weekday::Sunday + std::to_underlying(rule.day) + rule.offset, length);
    if (length == Length::Long) {
        return trf(rule.offset > 0 ? "{0} after the {1}" : "{0} before the {1}", name, counted_day);
    }
    return trf(rule.offset > 0 ? "{0} after {1}" : "{0} before {1}", name, counted_day);
}

std::string day_of_year_text(int day, int month, Length length)
{
    constexpr int leap_year = 2000;
    const Date date(leap_year, month, day);
    if (date.month() != month || date.day() != day) {
        return std::to_string(day).append(" ").append(month_name(month));
    }
    return format_date(date, length == Length::Long ? "%-d %B" : "%-d %b");
}

} // namespace

std::string_view day_word(Day day, Length length)
{
    if (const auto weekday = core::as_weekday(day)) {
        return weekday_name(*weekday, needs_full_weekday_names() ? Length::Long : length);
    }
    if (day == Day::Day) {
        return tr("day");
    }
    return tr(length == Length::Long ? "working day" : "work day");
}

std::string nth_text(const NthDay& rule, Length length)
{
    auto text = counted_day_text(rule, length);
    if (rule.offset != 0) {
        text = offset_text(rule, text, length);
    }
    if (rule.month) {
        text = trf("{0} of {1}", text, month_name(static_cast<int>(*rule.month), length));
    }
    return length == Length::Short ? capitalize_first(std::move(text)) : text;
}

std::string rule_text(const NthDay& rule, core::Repeat kind, Length length)
{
    if (rule.day != Day::Day || rule.n < 1) {
        return length == Length::Long ? trf("the {0}", nth_text(rule, length)) : nth_text(rule, length);
    }
    if (kind == core::Repeat::Yearly && rule.month) {
        return day_of_year_text(rule.n, static_cast<int>(*rule.month), length);
    }
    return length == Length::Short && current_language() == Language::English ? ordinal(rule.n)
                                                                              : trf("day {0}", rule.n);
}

std::vector<NthDay> day_rules(const core::Item& item)
{
    auto main = item.nth ? *item.nth : core::day_rule_of(core::anchor_date(item), item.repeat);
    // In a month too short for it the series comes on the last day, but its rule still names its own day.
    if (!item.nth && item.month_day && core::counts_months(item.repeat))
        main.n = *item.month_day;
    std::vector<NthDay> rules{main};
    rules.insert(rules.end(), item.also.begin(), item.also.end());
    if (rules.size() > 1 && std::ranges::all_of(rules, [](const NthDay& rule) { return rule.day == Day::Day; })) {
        std::ranges::stable_sort(
            rules, {}, [](const NthDay& rule) { return std::tuple(rule.month.value_or(0), rule.n < 0, rule.n); });
    }
    return rules;
}

} // namespace tavix::labels
