/*
 * Builds menu entries and captions from a day rule. Each builder copies the rule, changes the part
 * that its menu is about and stores the complete result beside the label, so a picked entry can
 * replace the old rule as it is. The rule holds a shift as a signed number of days, while the
 * menus speak of a weekday before or after; offset_to and landing_day convert between the two.
 */
#include "commands/editing/repeat_choices.h"

#include "labels/calendar_names.h"
#include "labels/day_rule_texts.h"
#include "labels/translate.h"
#include "labels/wording.h"

namespace tavix::commands {
namespace {

using core::Day;
using core::NthDay;

enum class Side { Before, After };

/// The offset from one weekday to the nearest other day that is a `to`.
std::int32_t offset_to(Weekday from, Weekday to, Side side)
{
    const auto days = side == Side::After ? days_until(from, to) : days_until(to, from);
    // The same weekday counts as a full week away, since an offset of 0 means no shift. From
    // Tuesday, the Monday before is -1, the Monday after is 6, and the other Tuesdays are -7 and
    // 7.
    return (side == Side::After ? 1 : -1) * (days == 0 ? days_per_week : days);
}

Side side_of(const NthDay& rule)
{
    return rule.offset > 0 ? Side::After : Side::Before;
}

/// The weekday on which a shifted rule lands.
std::optional<Weekday> landing_day(const NthDay& rule)
{
    // None for an unshifted rule or one whose day is no weekday; Tuesday with an offset of -1
    // lands on Monday.
    const auto counted = core::as_weekday(rule.day);
    return counted && rule.offset != 0 ? std::optional(*counted + rule.offset) : std::nullopt;
}

std::string shift_words(Weekday weekday, Side side, labels::Length length)
{
    return labels::trf(side == Side::After ? "{0} after|shift" : "{0} before|shift",
                       labels::weekday_name(weekday, length));
}

RepeatChoices each_kind(NthDay rule)
{
    RepeatChoices choices;
    const auto add = [&](Day day) {
        rule.day = day;
        choices.push_back({kind_text(rule), rule});
    };
    for (const auto weekday : labels::week_days_in_order())
        add(core::as_day(weekday));
    add(Day::Day);
    add(Day::WorkDay);
    return choices;
}

} // namespace

RepeatChoices which_choices(RepeatChoice by_date, NthDay rule)
{
    RepeatChoices choices{std::move(by_date)};
    for (const auto n : {1, 2, 3, 4, 5, NthDay::last}) {
        rule.n = n;
        choices.push_back({which_text(rule), rule});
    }
    return choices;
}

RepeatChoices kind_choices(const NthDay& rule)
{
    const auto landing = landing_day(rule);
    auto choices = each_kind(rule);
    for (auto& [label, nth, name] : choices) {
        // The landing weekday and the side stay while the offset changes: if Tuesday with -1 lands
        // on Monday, the Thursday entry gets -3. An entry that counts no weekday loses the shift.
        const auto counted = core::as_weekday(nth->day);
        nth->offset = landing && counted ? offset_to(*counted, *landing, side_of(rule)) : 0;
    }
    return choices;
}

RepeatChoices shift_choices(NthDay rule)
{
    // The day's number is taken as steps from Sunday, so the offsets hold for a rule that counts a
    // weekday.
    const auto counted = Weekday::Sunday + std::to_underlying(rule.day);
    RepeatChoices choices;
    for (const auto weekday : labels::week_days_in_order()) {
        for (const auto side : {Side::Before, Side::After}) {
            rule.offset = offset_to(counted, weekday, side);
            choices.push_back({shift_words(weekday, side, labels::Length::Short), rule,
                               shift_words(weekday, side, labels::Length::Long)});
        }
    }
    rule.offset = 0;
    choices.push_back({shift_text(rule), rule});
    return choices;
}

RepeatChoices month_choices(NthDay rule)
{
    RepeatChoices choices;
    for (int month = 1; month <= months_per_year; ++month) {
        rule.month = month;
        choices.push_back({std::string(labels::month_name(month)), rule});
    }
    return choices;
}

std::string which_text(const NthDay& rule)
{
    return labels::capitalize_first(labels::ordinal(rule.n, labels::day_gender(rule.day)));
}

std::string kind_text(const NthDay& rule)
{
    return labels::capitalize_first(std::string(labels::day_word(rule.day, labels::Length::Long)));
}

std::string shift_text(const NthDay& rule)
{
    const auto landing = landing_day(rule);
    return landing ? shift_words(*landing, side_of(rule), labels::Length::Long) : std::string(labels::tr("That day"));
}

std::string month_text(const NthDay& rule)
{
    // An empty optional compares less than a value, so this also returns for a rule without a
    // month, before the dereference below.
    if (rule.month < 1U || rule.month > static_cast<std::uint32_t>(months_per_year))
        return {};
    return labels::trf("of {0}|month", labels::month_name(static_cast<int>(*rule.month)));
}

AlsoChoices also_choices(const NthDay& rule, Date first, core::Repeat repeat)
{
    // A positive count of plain days is a date: 15 is the 15th.
    AlsoChoices also{.by_date = rule.n > 0 && rule.day == Day::Day};
    const std::string date_label(labels::tr("Day|date"));

    auto dated = rule;
    auto counted = rule;
    if (also.by_date) {
        // The counted entries need a weekday here, because "2nd" with Day::Day would read as a
        // date again.
        counted.day = core::as_day(weekday_of(first));
    } else {
        dated.n = 1;
        dated.day = Day::Day;
    }
    also.which = which_choices({date_label, dated}, counted);
    also.which_text = also.by_date ? date_label : which_text(rule);
    also.kinds = each_kind(rule);
    also.kind_text = kind_text(rule);
    if (repeat == core::Repeat::Yearly) {
        also.months = month_choices(rule);
        also.month_text = month_text(rule);
    }
    return also;
}

} // namespace tavix::commands
