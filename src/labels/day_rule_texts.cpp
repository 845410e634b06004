#include "labels/day_rule_texts.h"

#include "core/day_rules.h"
#include "labels/date_texts.h"
#include "labels/translate.h"
#include "labels/wording.h"

#include <algorithm>
#include <array>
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

bool is_feminine(Day day)
{
    return day_gender(day) == Gender::Feminine;
}

/// The day on which a rule lands: the counted day, or the weekday it is moved to.
Day landing_day(const NthDay& rule)
{
    return rule.offset == 0 ? rule.day : core::as_day(Weekday::Sunday + std::to_underlying(rule.day) + rule.offset);
}

/// "2nd Tuesday", "last Friday". In a sentence (the long form) it follows "the" or "after the", whose case it takes
/// ("am letzten Freitag", "दूसरे मंगलवार को"); a tag that names it alone has it as a subject ("Letzter Fr.").
std::string counted_day_text(const NthDay& rule, Length length, bool alone)
{
    const auto word = day_word(rule.day, length);
    if (rule.n != NthDay::last) {
        const auto place =
            length == Length::Long ? OrdinalPlace::BeforeItsWordInASentence : OrdinalPlace::BeforeItsWord;
        return trf("{0} {1}|nth", ordinal(rule.n, day_gender(rule.day), place), word);
    }
    if (rule.day == Day::Day) {
        return std::string(tr(alone ? "last day|alone" : "last day"));
    }
    if (is_feminine(rule.day)) {
        return trf(alone ? "last {0}|feminine, alone" : "last {0}|feminine", word);
    }
    return trf(alone ? "last {0}|alone" : "last {0}", word);
}

std::string offset_text(const NthDay& rule, std::string_view counted_day, Length length)
{
    const auto name = weekday_name(Weekday::Sunday + std::to_underlying(rule.day) + rule.offset, length);
    if (length == Length::Short) {
        return trf(rule.offset > 0 ? "{0} after {1}" : "{0} before {1}", name, counted_day);
    }
    // The article before the counted day agrees with it: "sábado após a última sexta-feira".
    if (is_feminine(rule.day)) {
        return trf(rule.offset > 0 ? "{0} after the {1}|feminine" : "{0} before the {1}|feminine", name, counted_day);
    }
    return trf(rule.offset > 0 ? "{0} after the {1}" : "{0} before the {1}", name, counted_day);
}

std::string day_of_year_text(int day, int month, Length length)
{
    // A day that no year has ("31 April") is still written where the language writes the day of a date.
    return format_day_of_month(day, month, length == Length::Long ? "%-d %B" : "%-d %b");
}

} // namespace

Gender day_gender(Day day)
{
    static constexpr std::array<std::string_view, 9> keys{
        "masculine|gender of Sunday",    "masculine|gender of Monday",   "masculine|gender of Tuesday",
        "masculine|gender of Wednesday", "masculine|gender of Thursday", "masculine|gender of Friday",
        "masculine|gender of Saturday",  "masculine|gender of day",      "masculine|gender of working day",
    };
    const auto index = std::to_underlying(day);
    return index < keys.size() && tr(keys[index]) == "feminine" ? Gender::Feminine : Gender::Masculine;
}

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
    auto text = counted_day_text(rule, length, length == Length::Short && rule.offset == 0);
    if (rule.offset != 0) {
        text = offset_text(rule, text, length);
    }
    if (rule.month) {
        const auto month = month_name(static_cast<int>(*rule.month), length);
        text = length == Length::Long ? trf("{0} of {1}|in a sentence", text, month) : trf("{0} of {1}", text, month);
    }
    return length == Length::Short ? capitalize_first(std::move(text)) : text;
}

std::string rule_text(const NthDay& rule, core::Repeat kind, Length length)
{
    if (rule.day != Day::Day || rule.n < 1) {
        if (length == Length::Short) {
            return nth_text(rule, length);
        }
        return trf(is_feminine(landing_day(rule)) ? "the {0}|feminine" : "the {0}", nth_text(rule, length));
    }
    if (kind == core::Repeat::Yearly && rule.month) {
        return day_of_year_text(rule.n, static_cast<int>(*rule.month), length);
    }
    if (length == Length::Short)
        return current_language() == Language::English ? ordinal(rule.n) : trf("day {0}", month_day_number(rule.n));
    // A sentence may give each day of its list an article of its own ("el día 1 y el día 15").
    return trf("day {0}|in a sentence", month_day_number(rule.n));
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
