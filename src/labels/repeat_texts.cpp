/*
 * Turns an item's repeat rule into translated wording, as a short tag, a full sentence and a
 * clause for its end. Both the tag and the sentence start from the repeat kind, add the interval
 * through `every_text`, and then name weekdays or day rules where the kind has them. A table of
 * translation keys, one row per kind, supplies the fixed words. Nothing is stored between calls;
 * the wording follows the current language at the time of each call.
 */
#include "labels/repeat_texts.h"

#include "base/civil_text.h"
#include "base/text.h"
#include "core/day_rules.h"
#include "labels/date_texts.h"
#include "labels/day_rule_texts.h"
#include "labels/translate.h"
#include "labels/wording.h"

#include <algorithm>
#include <array>
#include <vector>

namespace tavix::labels {

namespace {

using core::Item;
using core::Repeat;

/// The translation keys of one kind of repeat.
struct KindWords {
    // Stands alone on a tag, when there are neither days to name nor an interval above 1.
    std::string_view tag;
    std::string_view choice;
    // Used for exactly 1; any other count takes a form of `every_many`, with the count in its
    // "{0}".
    std::string_view every_one;
    std::string_view every_many;
    // The note after "|" keeps this key apart from the same word used elsewhere, and English cuts
    // it off.
    std::string_view unit_one;
    std::string_view unit_many;
};

const KindWords& words_of(Repeat kind)
{
    // Rows are found by the numeric value of `Repeat`, without a bounds check, so their order must
    // match the enum and a new kind needs its row here.
    static constexpr auto words = std::to_array<KindWords>({
        {"None", "Does not repeat", "every day", "every {0} days", "day|every", "days|every"},
        {"Hourly", "Every hour", "every hour", "every {0} hours", "hour|every", "hours|every"},
        {"Daily", "Every day", "every day", "every {0} days", "day|every", "days|every"},
        {"Weekdays", "Every weekday", "every day", "every {0} days", "day|every", "days|every"},
        {"Weekly", "Every week", "every week", "every {0} weeks", "week|every", "weeks|every"},
        {"Monthly", "Every month", "every month", "every {0} months", "month|every", "months|every"},
        {"Yearly", "Every year", "every year", "every {0} years", "year|every", "years|every"},
    });
    return words[std::to_underlying(kind)];
}

bool is_among(const std::vector<Weekday>& days, Weekday weekday)
{
    return std::ranges::find(days, weekday) != days.end();
}

/// "Mon–Wed", "Fri": three or more days in a row are told as a range.
std::vector<std::string> weekday_runs(const std::vector<Weekday>& days)
{
    // Runs follow the order of this week and don't wrap past its end. With Mon, Tue, Wed and Fri
    // listed, the first run stops at Thu, three days on, and gives "Mon–Wed"; the search resumes
    // at Thu and gives "Fri".
    const auto week = week_days_in_order();
    const auto is_listed = [&](Weekday weekday) { return is_among(days, weekday); };
    std::vector<std::string> runs;
    for (auto first = week.begin(); (first = std::find_if(first, week.end(), is_listed)) != week.end();) {
        const auto end = std::find_if_not(first, week.end(), is_listed);
        auto& run = runs.emplace_back(weekday_name(*first, Length::Short));
        if (end - first >= 3) {
            run.append("–").append(weekday_name(*(end - 1), Length::Short));
            first = end;
        } else {
            // A run of two moves on by one day only, so its second day gets an entry of its own.
            ++first;
        }
    }
    return runs;
}

std::vector<std::string> rule_texts(const Item& item, Length length)
{
    std::vector<std::string> texts;
    for (const auto& rule : day_rules(item)) {
        texts.push_back(rule_text(rule, item.repeat, length));
    }
    return texts;
}

/// The days that a tag names; none where the kind's name says enough.
std::vector<std::string> tag_days(const Item& item)
{
    if (core::counts_months(item.repeat) && (item.nth || !item.also.empty())) {
        return rule_texts(item, Length::Short);
    }
    const bool has_weekdays = (item.repeat == Repeat::Hourly || item.repeat == Repeat::Weekly) && item.days;
    // One weekday alone, or all seven, adds no names, and the tag falls back on its interval or
    // the kind's word.
    if (has_weekdays && item.days->size() > 1 && item.days->size() < days_per_week) {
        return weekday_runs(*item.days);
    }
    return {};
}

/// Whether a sentence names its weekdays after "every" ("every Monday") or as the days on which a repeat that
/// counts something else comes back ("every 2 weeks on Monday").
enum class DaysPlace : std::uint8_t { AfterEvery, OnWhichItComesBack };

std::string weekdays_text(const Item& item, DaysPlace place)
{
    const auto days = core::rule_weekdays(item);
    std::vector<std::string> names;
    // Walking the week instead of `days` names the weekdays in week order, and each once, however
    // the item lists them.
    for (const auto weekday : week_days_in_order()) {
        if (is_among(days, weekday)) {
            names.emplace_back(place == DaysPlace::AfterEvery ? weekday_name(weekday)
                                                              : repeating_weekday_name(weekday));
        }
    }
    return join_and(names);
}

std::string how_often(const Item& item)
{
    // An interval below 1 reads as 1.
    return every_text(item.repeat, std::max(item.interval, 1));
}

/// How many weekdays a sentence names, which its words may agree with: Arabic names one day, two (its dual) or more
/// ("يوم", "يومي", "أيام").
std::int64_t days_named(const Item& item)
{
    return std::ssize(core::rule_weekdays(item));
}

std::string hourly_sentence(const Item& item)
{
    auto text = how_often(item);
    // The hours join the text before the days do, so that the whole phrase, "every 2 hours from …
    // to …", becomes "{0}" of the form with days.
    if (item.hours) {
        text = trf("{0} from {1} to {2}", text, hour_minute_text(item.hours->from), hour_minute_text(item.hours->to));
    }
    // Some languages name the days of an hourly repeat first, where a weekly one names them after its weeks.
    return item.days ? trf_count(days_named(item), "{0} on {1}|days of the week, hourly", text,
                                 weekdays_text(item, DaysPlace::OnWhichItComesBack))
                     : text;
}

std::string_view weekend_clause(const Item& item)
{
    // A rule that counts weekdays or working days gets no clause; only a date or a plain day count
    // can be moved off a weekend.
    if (item.weekend == core::Weekend::Keep || (item.nth && item.nth->day != core::Day::Day)) {
        return {};
    }
    return tr(item.weekend == core::Weekend::Before ? ", or the Friday before when that's a weekend"
                                                    : ", or the Monday after when that's a weekend");
}

} // namespace

std::string repeat_tag(const Item& item)
{
    auto parts = tag_days(item);
    if (item.interval > 1) {
        // The interval goes ahead of the days: every 2 weeks with Mon and Wed gives "Every 2
        // weeks, Mon, Wed".
        parts.insert(parts.begin(), capitalize_first(how_often(item)));
    }
    return parts.empty() ? std::string(tr(words_of(item.repeat).tag)) : text::join(parts, tr(", "));
}

std::string repeat_sentence(const Item& item)
{
    switch (item.repeat) {
    case Repeat::Hourly: return hourly_sentence(item);
    case Repeat::Daily: return how_often(item);
    case Repeat::Weekly:
        // The number of weekdays picks the plural form, not the interval, which `how_often` has
        // already written. At an interval of 1 the weekdays take the place of "week": "every
        // Monday".
        return item.interval > 1 ? trf_count(days_named(item), "{0} on {1}|days of the week", how_often(item),
                                             weekdays_text(item, DaysPlace::OnWhichItComesBack))
                                 : trf_count(days_named(item), "every {0}", weekdays_text(item, DaysPlace::AfterEvery));
    case Repeat::Monthly:
    case Repeat::Yearly:
        return trf("{0} on {1}", how_often(item), join_and(rule_texts(item, Length::Long)))
            .append(weekend_clause(item));
    case Repeat::None:
    case Repeat::Weekdays: break;
    }
    // Kinds without details of their own reuse the wording of the choice, begun in lower case:
    // "every weekday".
    return lowercase_first(std::string(repeat_kind_text(item.repeat)));
}

std::string repeat_end_text(const Item& item, Count count)
{
    // An end date takes precedence over a number of times.
    if (item.end_date) {
        return trf(", until {0}", format_date_in_sentence(*item.end_date, "%-d %b %Y"));
    }
    if (!item.times) {
        return {};
    }
    if (count == Count::Total) {
        return tr_count(*item.times, ", 1 time", ", {0} times");
    }
    // The occurrence being shown is taken off: 3 times gives ", 2 more times", and 1 gives no
    // clause.
    return *item.times < 2 ? std::string() : tr_count(*item.times - 1, ", 1 more time", ", {0} more times");
}

std::string_view repeat_kind_text(Repeat kind)
{
    return tr(words_of(kind).choice);
}

std::string every_text(Repeat kind, int interval)
{
    return tr_count(interval, words_of(kind).every_one, words_of(kind).every_many);
}

std::string_view unit_word(Repeat kind, int interval)
{
    return tr_count_form(interval, words_of(kind).unit_one, words_of(kind).unit_many);
}

} // namespace tavix::labels
