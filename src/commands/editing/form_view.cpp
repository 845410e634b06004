/*
 * Turns a draft that is still being edited into the texts, menus and calendar shown beside its
 * fields. `form_view` first has `rule_from_draft` read the draft as a repeat rule, then passes
 * that rule through helpers that each fill their own part of one `FormView`. The draft is only
 * read and nothing is stored, so the view can be asked for again after any change.
 */
#include "base/civil_text.h"
#include "commands/context.h"
#include "commands/editing/bindings.h"
#include "commands/editing/draft_rule.h"
#include "commands/editing/month_picker.h"
#include "commands/editing/repeat_choices.h"
#include "commands/registry.h"
#include "core/day_rules.h"
#include "labels/alert_texts.h"
#include "labels/calendar_names.h"
#include "labels/date_texts.h"
#include "labels/repeat_texts.h"
#include "labels/translate.h"
#include "labels/wording.h"
#include "store/store.h"
#include "zones/places.h"

#include <algorithm>

namespace tavix::commands {
namespace {

using json::field;
using labels::tr;

// A weekday button, switched on when the repeat rule includes that day.
struct WeekEntry {
    Weekday day = Weekday::Sunday;
    std::string abbr;
    std::string name; ///< The whole name, by which a screen reader reads the day's button.
    bool on = false;

    static constexpr auto json_form()
    {
        return json::record("WeekEntry", field("day", &WeekEntry::day), field("abbr", &WeekEntry::abbr),
                            field("name", &WeekEntry::name), field("on", &WeekEntry::on));
    }
};

/// The texts and menus that the form shows beside a draft's fields.
struct FormView {
    // Whether just the next occurrence is shown. When `next_only_fixed` is set this is true
    // whatever the draft says.
    bool next_only = false;
    bool next_only_fixed = false;
    /// The series' first date.
    std::string shown;
    std::string date_text;
    std::string repeat_text;
    std::string unit_text;
    std::string ends_text;
    std::string end_text;
    std::string times_unit;
    std::vector<WeekEntry> week;
    std::string which_text;
    std::string kind_text;
    std::string shift_text;
    std::string month_text;
    std::string weekend_text;
    RepeatChoices which;
    RepeatChoices kinds;
    RepeatChoices shifts;
    RepeatChoices months;
    // These four defaults fit a repeat without a day rule; `describe_day_rule` changes them when
    // there is one.
    bool show_kind = false;
    bool show_shift = false;
    bool show_month = false;
    bool show_weekend = true;
    std::string rule_text;
    std::string to_text;
    std::vector<std::string> alert_texts;
    // Set only when the caller names a month to show.
    std::optional<MonthPicker> calendar;
    // One set of menus for each extra day rule, in the draft's order.
    std::vector<AlsoChoices> also;
    std::string place_text;

    static constexpr auto json_form()
    {
        using V = FormView;
        return json::record(
            "FormView", field("nextOnly", &V::next_only), field("nextOnlyFixed", &V::next_only_fixed),
            field("shown", &V::shown), field("dateText", &V::date_text), field("repeatText", &V::repeat_text),
            field("unitText", &V::unit_text), field("endsText", &V::ends_text), field("endText", &V::end_text),
            field("timesUnit", &V::times_unit), field("week", &V::week), field("whichText", &V::which_text),
            field("kindText", &V::kind_text), field("shiftText", &V::shift_text), field("monthText", &V::month_text),
            field("weekendText", &V::weekend_text), field("which", &V::which), field("kinds", &V::kinds),
            field("shifts", &V::shifts), field("months", &V::months), field("showKind", &V::show_kind),
            field("showShift", &V::show_shift), field("showMonth", &V::show_month),
            field("showWeekend", &V::show_weekend), field("ruleText", &V::rule_text), field("toText", &V::to_text),
            field("alertTexts", &V::alert_texts), field("calendar", &V::calendar), field("also", &V::also),
            field("placeText", &V::place_text));
    }
};

void describe_repeat(FormView& view, const core::Item& rule, RepeatEnd end)
{
    // Both arrays are indexed by the enum's underlying value, so their order must follow the
    // enumerators. A new enumerator needs an entry here, or the lookup runs past the end.
    constexpr std::array end_texts{"Never|ends", "On|ends", "After|ends"};
    constexpr std::array weekend_texts{"Weekend: keep", "Weekend: Fri before", "Weekend: Mon after"};

    view.repeat_text = labels::repeat_kind_text(rule.repeat);
    view.unit_text = labels::unit_word(rule.repeat, rule.interval);
    view.ends_text = tr(end_texts[std::to_underlying(end)]);
    // An unset number of times is worded as zero.
    view.times_unit = labels::tr_count_form(rule.times.value_or(0), "time|ends", "times|ends");
    view.weekend_text = tr(weekend_texts[std::to_underlying(rule.weekend)]);
    view.rule_text =
        labels::capitalize_first(labels::repeat_sentence(rule)) + labels::repeat_end_text(rule, labels::Count::Total);

    // Days are listed in the order that `week_days_in_order` gives, while the rule alone decides
    // which are on.
    const auto weekdays = core::rule_weekdays(rule);
    for (const auto day : labels::week_days_in_order()) {
        view.week.push_back({day, std::string(labels::weekday_name(day, labels::Length::Short)),
                             std::string(labels::weekday_name(day)), std::ranges::count(weekdays, day) > 0});
    }
}

void describe_day_rule(FormView& view, const core::Item& rule, Date picked)
{
    const Date first(rule.due);
    // The by-date choice names the day that was picked, while the weekday choice below comes from
    // the rule's first date; the two can differ once a rule moves the start. In English, the 5th
    // of March reads like "5 Mar" for a yearly repeat and "Day 5" otherwise.
    const auto by_date = rule.repeat == core::Repeat::Yearly
                             ? labels::format_date_in_sentence(picked, "%-d %b")
                             : labels::trf("Day {0}", labels::month_day_number(picked.day()));
    // The day is overwritten with the first date's weekday, so a draft without a day rule is
    // offered a weekday one. The rest stays as `day_rule_of` worked it out.
    auto by_weekday = core::day_rule_of(first, rule.repeat);
    by_weekday.day = core::as_day(weekday_of(first));
    view.which = which_choices({by_date}, rule.nth.value_or(by_weekday));
    view.which_text = by_date;
    // Without a day rule the by-date text stands and the finer menus stay empty and hidden.
    if (!rule.nth)
        return;

    const auto& nth = *rule.nth;
    view.which_text = which_text(nth);
    view.kind_text = kind_text(nth);
    view.shift_text = shift_text(nth);
    view.month_text = month_text(nth);
    view.kinds = kind_choices(nth);
    view.shifts = shift_choices(nth);
    view.months = month_choices(nth);
    view.show_kind = true;
    // A shift is offered only for a rule about one particular weekday.
    view.show_shift = core::as_weekday(nth.day).has_value();
    view.show_month = nth.month.has_value();
    // A rule that counts plain days can land on any day of the week, so this is where the weekend
    // choice matters.
    view.show_weekend = nth.day == core::Day::Day;
}

void describe_next_only(FormView& view, const Draft& draft, store::Store& store)
{
    // Where the next time depends on when this one is done, no later one is known.
    view.next_only_fixed = !draft.event && draft.next_from != core::NextFrom::Due;
    // The fixed case wins, then the draft's own choice, then the settings for its kind. The short
    // circuit below also keeps an unset `next_only` from being read.
    if (view.next_only_fixed || draft.next_only) {
        view.next_only = view.next_only_fixed || *draft.next_only;
        return;
    }
    const auto settings = store.settings();
    view.next_only = draft.event ? settings.events_next_only : settings.reminders_next_only;
}

std::string place_text(const Draft& draft, const core::Now& now)
{
    const auto language = labels::current_language();
    // Both parts are needed to name the place; with either one unset, the text falls back to
    // naming whose time zone it is.
    if (draft.zone && draft.country)
        return zones::zone_text({.country = *draft.country, .zone = *draft.zone}, language, now.instant);
    const auto zone = draft.known_zone();
    // A zone that is unknown or equal to the PC's gives "The PC's time zone" in English. Another
    // zone is named by its city.
    const auto whose =
        zone && zone != now.pc_zone ? zones::city_name(zone->name(), language) : std::string(tr("the PC"));
    return labels::capitalize_first(labels::trf("{0}'s time zone", whose));
}

/// `picker` names the date that is being picked: "to" the event's end, "end" the series', else the start.
Result<FormView> form_view(Context& context, const Draft& draft, const std::optional<std::string>& month,
                           const std::string& picker)
{
    // Every date is parsed before anything is described, so one unreadable date fails the whole
    // view, even an end date that the chosen kind of ending doesn't use.
    const auto rule = TRY(rule_from_draft(draft));
    const auto picked = TRY(parse_date(draft.picked));
    const auto to_day = TRY(parse_date(draft.to_day));
    const auto shown_month = month ? std::optional(Month(TRY(parse_date(*month)))) : std::nullopt;
    const auto end_date = TRY(parse_date(draft.end_date));
    const auto now = context.now();
    // Today is taken on the draft's clock, which near midnight can be a different date from the
    // PC's.
    const Date today(core::now_in_zone(draft.known_zone(), now));
    const Date first(rule.due);

    // Picked on the 3rd and ending on the 4th, an event whose rule first falls on the 5th shows
    // its end as the 6th: 4 + (5 - 3). The initializers must keep the order in which the fields
    // are declared.
    FormView view{.shown = iso_date(first),
                  .date_text = labels::day_text(first, today),
                  .end_text = labels::day_text(end_date, today),
                  // The end moves with the start when the repeat moves that on to its first day, as saving does.
                  .to_text = labels::day_text(to_day + (first - picked), today),
                  .place_text = place_text(draft, now)};
    describe_next_only(view, draft, context.store);
    describe_repeat(view, rule, draft.end);
    describe_day_rule(view, rule, picked);
    // The draft's kind goes along because an all-day alert counts from midnight and is worded
    // accordingly.
    for (const auto alert : draft.alerts)
        view.alert_texts.push_back(labels::alert_text(alert, draft.kind()));
    for (const auto& also : draft.also)
        view.also.push_back(also_choices(also, first, draft.repeat));

    if (!shown_month)
        return view;
    // The event's end is tested against the picked day, not the first one, because the draft keeps
    // `to_day` relative to `picked`. The series' end is tested against the first date, and a start
    // must be a day that the rule allows.
    if (picker == "to")
        view.calendar = month_picker(*shown_month, to_day, today, [&](Date day) { return day >= picked; });
    else if (picker == "end")
        view.calendar = month_picker(*shown_month, end_date, today, [&](Date day) { return day >= first; });
    else
        view.calendar =
            month_picker(*shown_month, first, today, [&](Date day) { return core::is_rule_day(rule, day); });
    return view;
}

} // namespace

void bind_form_view(Registry& registry)
{
    // The names match the parameters after `context` by position, so "calFor" arrives as `picker`.
    registry.task("form_view", form_view, {"draft", "month", "calFor"});
}

} // namespace tavix::commands
